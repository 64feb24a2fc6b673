// Run at build time, before flex: writes the scanner source with its keyword
// rules, one a line of the keyword table in the table's order, in place of
// the line KEYWORDRULES of fill.l, so that a spelling is written only in its
// table line.
//
//   keywordrules FILL_L OUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: keywordrules FILL_L OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "keywordrules: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream out;
    int markers = 0;
    for (std::string line; std::getline(in, line);) {
        if (line != KEYWORDRULES) {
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
    // Written whole, so that a failed run leaves no half scanner for flex.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream file(tmp, std::ios::binary);
    file << out.str();
    file.close();
    if (!file || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << "keywordrules: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
