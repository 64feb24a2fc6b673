// Run at build time: writes a header of what most units read of the opcode
// list, its names, so that they need not include the list itself:
//
//   opcodenames names OUT      the opcodes by name (Op::ADD) and OPCODES
//   opcodenames routines OUT   the routines and functions the list names
//   opcodenames infallible OUT the infallible column of the scalar words, for
//                              their members' compile-time check
//   opcodenames words OUT      the list as data (JSON) for scripts/docs
//
// A header is written only when its text changes: an edit of the list that
// leaves the names as they were rebuilds only the units that read the list.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "opcodes.h"

namespace {

constexpr const char *MADE = "// Made by the build from the opcode list (include/opcodes.h, include/scalarlist.h)\n"
                             "// by src/core/opcodenames.cpp: edit the list, not this file.\n"
                             "#pragma once\n";

std::string names() {
    std::ostringstream out;
    out << MADE << "\n#include <cstdint>\n\n"
        << "// The opcodes, by name: Op::ADD. Their own namespace keeps them apart from\n"
        << "// the forms and ranks of the same names (Form::BOOLEAN, Rank::OPERATOR).\n"
        << "namespace Op {\nenum opcode : uint16_t {\n";
    int top = -1;
#define X(num, name, ...) \
    out << "    " #name " = " << num << ",\n"; \
    top = num > top ? num : top;
    OSTREL_OPCODES(X)
#undef X
    out << "};\n} // namespace Op\n\n"
        << "// One past the highest number of the list: a row may leave a gap below it.\n"
        << "constexpr int OPCODES = " << top + 1 << ";\n";
    return out.str();
}

// A handler column that names a routine rather than a mark.
bool routine(std::string_view handler) { return handler != "NOTHING" && handler != "NOTPROVIDED"; }

std::string routines() {
    std::ostringstream out;
    out << MADE << "\n// The routines of the machine's own words that the handler column names: X(routine).\n"
        << "#define OSTREL_LISTEDROUTINES(X)";
    std::set<std::string_view> named; // a routine may run several words
#define X(num, name, cls, a, b, h) \
    if (routine(#h) && named.insert(#h).second) \
        out << " \\\n    X(" #h ")";
    OSTREL_MACHINEWORDS(X)
#undef X
    out << "\n\n// The member records, whole-array functions and slice kernels of the scalar\n"
        << "// words of each family, and whether they draw: X(draws, member, whole, kernel).\n";
    for (std::string_view family : {"MONADIC", "DYADIC"}) {
        out << "#define OSTREL_LISTED" << family << "(X)";
#define X(num, op, cls, a, b, kind, member, whole, kernel, draws, infallible) \
    if (family == #kind) \
        out << " \\\n    X(" #draws ", " #member ", " #whole ", " #kernel ")";
        OSTREL_SCALARS(X)
#undef X
        out << "\n";
    }
    return out.str();
}

std::string infallible() {
    std::ostringstream out;
    out << MADE << "\n#include <cstdint>\n\n#include \"opcodenames.h\"\n#include \"ostrel.h\"\n\n"
        << "// The HAS bits of the element types a scalar word cannot fail on, by its\n"
        << "// opcode: its line's last column. A member checks its rules against it.\n"
        << "constexpr uint32_t listedinfallible(uint16_t word) {\n    switch (word) {\n";
#define X(num, op, cls, a, b, kind, member, whole, kernel, draws, infallible) \
    out << "    case Op::" #op ":\n        return " #infallible ";\n";
    OSTREL_SCALARS(X)
#undef X
    out << "    default:\n        return 0;\n    }\n}\n";
    return out.str();
}

// A JSON string: the list's texts are plain ASCII names.
std::string quoted(std::string_view text) {
    std::string s(1, '"');
    s.append(text);
    s += '"';
    return s;
}

// The list as scripts/docs reads it: every opcode with its number, type class
// and what runs it (a machine word's handler column; a scalar word's family
// and whether it draws), and what each type class needs on the stack.
std::string words() {
    std::ostringstream out;
    out << "{\"opcodes\": [";
    const char *comma = "\n";
#define X(num, name, cls, a, b, h) \
    out << comma << "  {\"number\": " << num << ", \"name\": " << quoted(#name) << ", \"class\": " << quoted(#cls) \
        << ", \"handler\": " << quoted(#h) << "}"; \
    comma = ",\n";
    OSTREL_MACHINEWORDS(X)
#undef X
#define X(num, op, cls, a, b, kind, member, whole, kernel, draws, infallible) \
    out << comma << "  {\"number\": " << num << ", \"name\": " << quoted(#op) << ", \"class\": " << quoted(#cls) \
        << ", \"family\": " << quoted(#kind) << ", \"draws\": " << (#draws == std::string_view("DRAWS")) << "}"; \
    comma = ",\n";
    OSTREL_SCALARS(X)
#undef X
    out << "\n],\n\"classes\": {";
    comma = "\n";
#define X(num, name, needs, checks) \
    out << comma << "  " << quoted(#name) << ": " << needs; \
    comma = ",\n";
    OSTREL_TYPECLASSES(X)
#undef X
    out << "\n}}\n";
    return out.str();
}

} // namespace

int main(int argc, char **argv) {
    const std::string_view what = argc == 3 ? argv[1] : "";
    std::string (*const make)() = what == "names"        ? names
                                  : what == "routines"   ? routines
                                  : what == "infallible" ? infallible
                                  : what == "words"      ? words
                                                         : nullptr;
    if (!make) {
        std::cerr << "usage: opcodenames names|routines|infallible|words OUT\n";
        return 2;
    }
    const std::string text = make();
    std::ifstream old(argv[2], std::ios::binary);
    if (old && std::string(std::istreambuf_iterator<char>(old), {}) == text)
        return 0;
    old.close();
    // Written whole, so that a failed run leaves no half header.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream file(tmp, std::ios::binary);
    file << text;
    file.close();
    if (!file || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << "opcodenames: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
