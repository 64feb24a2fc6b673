// The type predicates: ISBOOLEAN, ISLOGICAL, ISBINARY, ISNUMBER, ISCARTESIAN
// and ISPOLAR; each gives its test of one element, the monadic pattern does
// the rest.
#include "monadic.h"

namespace {

// Reads the element's components through loadnumber into a buffer of eight and answers true only
// when each one passes the test, so a value whose load yields no components passes.
bool eachcomponent(const element &e, bool (*test)(double)) {
    double c[8];
    int n = loadnumber(e, c);
    for (int k = 0; k < n; k++)
        if (!test(c[k]))
            return false;
    return true;
}

bool zeroorone(double c) { return c == 0.0 || c == 1.0; }
bool unitinterval(double c) { return c >= 0.0 && c <= 1.0; } // NaN is not

// A character is Boolean only in BINARY form with code 0 or 1; any other type passes by BOOLEAN
// form or by every component being exactly 0 or 1, so a real 1.0 in NUMBER form passes.
bool isbooleanelement(const element &e) {
    if (e.element_type == ET::ASCII)
        return e.form == Form::BINARY && (e.value.ascii == 0 || e.value.ascii == 1);
    return e.form == Form::BOOLEAN || eachcomponent(e, zeroorone);
}

bool islogicalelement(const element &e) {
    switch (e.element_type) {
    case ET::ASCII:
        return false;
    case ET::INTEGER:
        return e.form == Form::BOOLEAN || eachcomponent(e, zeroorone);
    default:
        // Reals and hypercomplex values pass on either truth form bit or when every component lies
        // in [0, 1]; for example, a real 0.3 passes.
        return (e.form & (Form::BOOLEAN | Form::LOGICAL)) || eachcomponent(e, unitinterval);
    }
}

// Compares element types by their order: only types at or below REAL can pass, and only in BINARY
// form.
bool isbinaryelement(const element &e) { return e.element_type <= ET::REAL && e.form == Form::BINARY; }
bool isnumberelement(const element &e) { return e.form == Form::NUMBER; }
bool iscartesianelement(const element &e) { return e.element_type >= ET::COMPLEX && e.form == Form::CARTESIAN; }
bool ispolarelement(const element &e) { return e.element_type >= ET::COMPLEX && e.form == Form::POLAR; }

// The answer as a Boolean integer; an octonion's answer carries OCTONIONFORM.
template <bool (*TEST)(const element &), uint16_t OCTONIONFORM>
int predicate(element &out, const element &in, monadicstate &) {
    // Attributes are cleared, so the answer carries none of the argument's. An octonion argument's
    // answer takes the form its table gives: BOOLEAN for ISBOOLEAN and ISLOGICAL, NUMBER for the
    // others.
    storeinteger(out, TEST(in) ? 1 : 0);
    out.form = in.element_type == ET::OCTONION ? OCTONIONFORM : Form::BOOLEAN;
    out.attributes = 0;
    return 0;
}

// The predicates on forms refuse characters; the two on values answer them.
template <bool (*TEST)(const element &), uint16_t OCTONIONFORM, bool CHARACTERS> constexpr monadictable table() {
    monadicrule rule = predicate<TEST, OCTONIONFORM>;
    // The same rule fills the integer, real and hypercomplex slots; a null character slot leaves
    // characters with no rule.
    return numbertable(rule, rule, rule, CHARACTERS ? rule : nullptr);
}

constexpr monadictable isbooleanrules = table<isbooleanelement, Form::BOOLEAN, true>();
constexpr monadictable islogicalrules = table<islogicalelement, Form::BOOLEAN, true>();
constexpr monadictable isbinaryrules = table<isbinaryelement, Form::NUMBER, false>();
constexpr monadictable isnumberrules = table<isnumberelement, Form::NUMBER, false>();
constexpr monadictable iscartesianrules = table<iscartesianelement, Form::NUMBER, false>();
constexpr monadictable ispolarrules = table<ispolarelement, Form::NUMBER, false>();

} // namespace

constexpr monadicmember isbooleanmember = memberof<isbooleanrules>({.word = Op::ISBOOLEAN});
constexpr monadicmember islogicalmember = memberof<islogicalrules>({.word = Op::ISLOGICAL});
constexpr monadicmember isbinarymember = memberof<isbinaryrules>({.word = Op::ISBINARY});
constexpr monadicmember isnumbermember = memberof<isnumberrules>({.word = Op::ISNUMBER});
constexpr monadicmember iscartesianmember = memberof<iscartesianrules>({.word = Op::ISCARTESIAN});
constexpr monadicmember ispolarmember = memberof<ispolarrules>({.word = Op::ISPOLAR});
