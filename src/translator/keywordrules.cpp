// Run at build time, before flex: writes the scanner source with its keyword
// rules, one a line of the keyword table in the table's order, in place of
// the line KEYWORDRULES of fill.l, so that a spelling is written only in its
// table line.
//
// It also writes the keyword table as data (JSON) for scripts/docs, with the
// words of the scanner's own rules for definitions, names and units:
//
//   keywordrules FILL_L OUT [WORDS_JSON]
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "words.h"

namespace {

constexpr std::string_view KEYWORDRULES = " /* KEYWORDRULES */";

// A spelling as a flex string: quotes and backslashes escaped, bytes from
// 0x80 and layout characters as escapes.
std::string flexstring(const char *spelling) {
    std::string s = "\"";
    for (const char *c = spelling; *c; c++) {
        const auto b = static_cast<unsigned char>(*c);
        if (b == '"' || b == '\\') {
            s += '\\';
            s += *c;
        } else if (b == '\n') {
            s += "\\n";
        } else if (b == '\t') {
            s += "\\t";
        } else if (b >= 0x80 || b < 0x20) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", b);
            s += hex;
        } else {
            s += *c;
        }
    }
    return s + "\"";
}

std::string rule(int line, const wordrule &w) {
    std::string text = "<INITIAL>";
    if (w.pattern) {
        text += w.pattern;
    } else {
        char open = '(';
        for (const char *spelling : w.spellings)
            if (spelling) {
                text += open;
                text += flexstring(spelling);
                open = '|';
            }
        text += ')';
    }
    if (w.ending == Ending::NONWORD)
        text += "/{NW}";
    text += "\t{ keyword(";
    text += std::to_string(line);
    text += ", yytext); ";
    if (w.kind == Wordkind::WRAPPING) // the MASK it waits for
        text += "BEGIN(MASKWAIT); ";
    text += "}\n";
    return text;
}

// ---- the table as data ------------------------------------------------------

// A JSON string of bytes: those from 0x80 and the layout characters as
// \u00NN, so that a reader takes each byte as the Latin-1 character it is.
std::string jsonbytes(std::string_view bytes) {
    std::string s = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\') {
            s += '\\';
            s += c;
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\u%04X", b);
            s += hex;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

const char *kindname(Wordkind kind) {
    switch (kind) {
    case Wordkind::PLAIN:
        return "PLAIN";
    case Wordkind::OPENFILE:
        return "OPENFILE";
    case Wordkind::FIXED:
        return "FIXED";
    case Wordkind::MERGE:
        return "MERGE";
    case Wordkind::YESNO:
        return "YESNO";
    case Wordkind::ASSIGNING:
        return "ASSIGNING";
    case Wordkind::WRAPPING:
        return "WRAPPING";
    case Wordkind::RUNWORD:
        return "RUNWORD";
    case Wordkind::BREAKWORD:
        return "BREAKWORD";
    }
    return "";
}

// The body of a flex string as bytes (\xNN takes two digits).
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char n = text[++i];
        if (n == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        }
    }
    return out;
}

// The quoted texts of the pattern of a top-level rule whose action opens or
// closes a definition, a name, a label, a local or a unit: the syntax words
// the reference must show. A flex rule stands on one line, its pattern up to
// the blank before its action.
constexpr std::array<std::string_view, 7> SYNTAXACTIONS = {
    "definition(", "closedefinition(", "forcebuiltin(", "endunit(", "BEGIN(AFTERAT)", "labeldefinition(", "local("};

void syntaxwords(const std::string &line, std::vector<std::string> &words) {
    constexpr std::string_view TOP = "<INITIAL>";
    if (!line.starts_with(TOP))
        return;
    bool syntax = false;
    for (std::string_view action : SYNTAXACTIONS)
        syntax = syntax || line.find(action) != std::string::npos;
    if (!syntax)
        return;
    std::string_view pattern(line);
    pattern.remove_prefix(TOP.size());
    for (size_t i = 0; i < pattern.size(); i++)
        if ((pattern[i] == ' ' || pattern[i] == '\t') && pattern.find_first_not_of(" \t", i) != std::string::npos &&
            pattern[pattern.find_first_not_of(" \t", i)] == '{') {
            pattern = pattern.substr(0, i);
            break;
        }
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] != '"')
            continue;
        size_t j = i + 1;
        while (j < pattern.size() && pattern[j] != '"')
            j += pattern[j] == '\\' ? 2 : 1;
        const std::string word = unescape(pattern.substr(i + 1, j - i - 1));
        if (word.find_first_not_of(" \t\r\n") != std::string::npos)
            words.push_back(word);
        i = j;
    }
}

std::string tabledata(const std::vector<std::string> &syntax) {
    std::ostringstream out;
    out << "{\"keywords\": [";
    const char *comma = "\n";
    for (const wordrule &w : wordrules) {
        out << comma << "  {\"spellings\": [";
        const char *between = "";
        for (const char *spelling : w.spellings)
            if (spelling) {
                out << between << jsonbytes(spelling);
                between = ", ";
            }
        out << "], \"opcode\": " << w.opcode << ", \"modifier\": " << w.modifier << ", \"kind\": \"" << kindname(w.kind)
            << "\", \"pattern\": " << (w.pattern ? jsonbytes(w.pattern) : "null") << "}";
        comma = ",\n";
    }
    out << "\n],\n\"syntax\": [";
    comma = "";
    for (const std::string &word : syntax) {
        out << comma << jsonbytes(word);
        comma = ", ";
    }
    out << "]}\n";
    return out.str();
}

// Written whole, so that a failed run leaves no half file behind.
bool writewhole(const char *path, const std::string &text) {
    const std::string tmp = std::string(path) + ".tmp";
    std::ofstream file(tmp, std::ios::binary);
    file << text;
    file.close();
    if (!file || std::rename(tmp.c_str(), path) != 0) {
        std::cerr << "keywordrules: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: keywordrules FILL_L OUT [WORDS_JSON]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "keywordrules: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream out;
    std::vector<std::string> syntax;
    int markers = 0;
    for (std::string line; std::getline(in, line);) {
        if (line != KEYWORDRULES) {
            syntaxwords(line, syntax);
            out << line << '\n';
            continue;
        }
        markers++;
        for (size_t i = 0; i < std::size(wordrules); i++)
            out << rule(static_cast<int>(i), wordrules[i]);
    }
    if (markers != 1) {
        std::cerr << "keywordrules: " << argv[1] << " holds " << markers << " lines \"" << KEYWORDRULES
                  << "\", not one\n";
        return 1;
    }
    // The scanner for flex is written last: the data is never older than it.
    if (argc == 4 && !writewhole(argv[3], tabledata(syntax)))
        return 1;
    return writewhole(argv[2], out.str()) ? 0 : 1;
}
