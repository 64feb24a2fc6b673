// The representation tags: BINARY, NUMBER, POLAR, CARTESIAN, DEG and RAD
// change how an element is shown rather than what it is; each gives its
// element rules, the monadic pattern does the rest.
#include "mathroutines.h"
#include "monadic.h"

namespace {

int tagbinary(element &out, const element &, monadicstate &) {
    out.form = Form::BINARY;
    return 0;
}

int numberascii(element &out, const element &in, monadicstate &) {
    if (in.form != Form::BINARY)
        return 811;
    storeinteger(out, static_cast<unsigned char>(in.value.ascii));
    out.form = Form::NUMBER;
    out.attributes = 0;
    return 0;
}

int tagnumber(element &out, const element &, monadicstate &) {
    out.form = Form::NUMBER;
    out.attributes = 0;
    return 0;
}

// A NUMBER is converted (and tagged with the conversion's form joined to
// NUMBER); any other form is only retagged. The conversions count nothing.
template <uint16_t TAG, bool TOPOLAR> int convert(element &out, const element &in, monadicstate &s) {
    if (in.form != Form::NUMBER) {
        out.form = TAG;
        return 0;
    }
    double c[8], d[8] = {};
    int n = loadnumber(in, c);
    double counted = *s.opflops;
    if (n == 2)
        (TOPOLAR ? polarcomplex : cartesiancomplex)(d, c);
    else if (n == 4)
        (TOPOLAR ? polarquat : cartesianquat)(d, c);
    else
        (TOPOLAR ? polarocto : cartesianocto)(d, c);
    *s.opflops = counted;
    out.form = TAG | Form::NUMBER;
    return storenumber(out, in.element_type, d);
}

// DEG and RAD of a number: a real angle in the other unit, in two steps.
template <bool TODEGREES> int angle(element &out, const element &in, monadicstate &s) {
    double c[8];
    loadnumber(in, c);
    storereal(out, TODEGREES ? degreesof(c[0]) : radiansof(c[0]));
    out.form = Form::NUMBER;
    out.attributes = in.attributes & WITHOUTNAMED; // a named constant's value no longer
    *s.opflops += 2;
    return 0;
}

// Of a hypercomplex value: shown in degrees, or no longer.
template <bool TODEGREES> int degreesmark(element &out, const element &, monadicstate &) {
    out.attributes = TODEGREES ? out.attributes | DEGREES : out.attributes & ~DEGREES;
    return 0;
}

constexpr monadictable binaryrules = numbertable(tagbinary, tagbinary, nullptr, tagbinary);
constexpr monadictable numberrules = numbertable(tagnumber, tagnumber, tagnumber, numberascii);
constexpr monadictable polarrules = numbertable(keep, keep, convert<Form::POLAR, true>);
constexpr monadictable cartesianrules = numbertable(keep, keep, convert<Form::CARTESIAN, false>);
constexpr monadictable degrules = numbertable(angle<true>, angle<true>, degreesmark<true>);
constexpr monadictable radrules = numbertable(angle<false>, angle<false>, degreesmark<false>);

} // namespace

constexpr monadicmember binarymember = memberof<binaryrules>({.word = Op::BINARY});
constexpr monadicmember numbermember = memberof<numberrules>({.word = Op::NUMBER});
constexpr monadicmember polarmember = memberof<polarrules>({.word = Op::POLAR});
constexpr monadicmember cartesianmember = memberof<cartesianrules>({.word = Op::CARTESIAN});
constexpr monadicmember degmember = memberof<degrules>({.word = Op::DEG});
constexpr monadicmember radmember = memberof<radrules>({.word = Op::RAD});
