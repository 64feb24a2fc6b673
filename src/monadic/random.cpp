// The random members: ROLL, a random whole number between 1 and the element
// (a character between the blank and it), and RANDOM, a random real between
// 0 and the element; each gives its element rules, the monadic pattern does
// the rest.
#include <cmath>

#include "mathroutines.h"
#include "monadic.h"

namespace {

constexpr double CHARACTERSCALE = 4.656612805856859e-10; // keeps a character's draw below 1

double next(monadicstate &s) { return static_cast<double>(PRNGS(s.seed)); }

// x times a draw: (x × s) × the scale, or, where x × s would overflow a finite
// x, x × (s × the scale), which stays finite.
double drawn(double x, monadicstate &s) {
    double d = next(s), product = x * d;
    return std::isinf(product) && std::isfinite(x) ? x * (d * PRNGSCALE) : product * PRNGSCALE;
}

int randomised(element &out, uint16_t form, monadicstate &s) {
    out.form = form;
    out.attributes = RANDOMISED;
    s.marks |= ISPROBABLE;
    return 0;
}

// A character between the blank and the element, each about equally likely.
// Below 0x1f there is no such range: the blank.
int rollascii(element &out, const element &in, monadicstate &s) {
    unsigned c = static_cast<unsigned char>(in.value.ascii);
    double span = c >= 0x1f ? static_cast<double>(c - 0x1f) : 0.0;
    auto t = static_cast<int32_t>(span * next(s) * CHARACTERSCALE);
    out.value.ascii = static_cast<char>(0x20 + (t & 0xff));
    *s.opflops += 3;
    return randomised(out, 0, s);
}

// 1 to x for x above 0, x to -1 below 0, NaN for 0 (a real's result stays a real).
double rolled(double x, monadicstate &s) {
    if (x == 0)
        return NaN();
    double t = std::trunc(drawn(x, s));
    return x < 0 ? t - 1 : 1 + t;
}

int rollinteger(element &out, const element &in, monadicstate &s) {
    if (in.value.integer == 0) {
        storereal(out, NaN());
        return randomised(out, Form::NUMBER, s);
    }
    out.value.integer = static_cast<int64_t>(rolled(static_cast<double>(in.value.integer), s));
    *s.opflops += 3;
    return randomised(out, Form::NUMBER, s);
}

int rollnumber(element &out, const element &in, monadicstate &s) {
    int code = mapcomponents(out, in, [&s](double x) {
        *s.opflops += 5;
        return rolled(x, s);
    });
    return code ? code : randomised(out, Form::NUMBER, s);
}

int randomnumber(element &out, const element &in, monadicstate &s) {
    int code;
    if (in.element_type == ET::INTEGER) {
        storereal(out, drawn(static_cast<double>(in.value.integer), s));
        *s.opflops += 3;
        code = 0;
    } else {
        code = mapcomponents(out, in, [&s](double x) {
            *s.opflops += 3;
            return drawn(x, s);
        });
    }
    return code ? code : randomised(out, Form::NUMBER, s);
}

constexpr monadictable rollrules = numbertable(rollinteger, rollnumber, rollnumber, rollascii);
constexpr monadictable randomrules = numbertable(randomnumber, randomnumber, randomnumber, rollascii);

} // namespace

constexpr monadicmember rollmember = memberof<rollrules>({.word = Op::ROLL, .marksprobable = true});
constexpr monadicmember randommember = memberof<randomrules>({.word = Op::RANDOM, .marksprobable = true});
