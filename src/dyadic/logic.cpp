// AND, OR, NAND and NOR: the weak conjunction and disjunction of truth
// degrees and their complements. A NaN degree gives NaN, on either side and
// whatever the shapes: an unknown truth stays unknown.
#include "logic.h"

namespace {

constexpr double least(double p, double q) { return p != p ? p : q != q ? q : p > q ? q : p; }
constexpr double most(double p, double q) { return p != p ? p : q != q ? q : p > q ? p : q; }

struct andword : logic::weakword {
    static constexpr double combine(double p, double q) { return least(p, q); }
    static constexpr double realflops = 4, integerflops = 3;
    // two integers give the truth value of both being 1 or more, whatever their forms
    template <class Rules> static constexpr std::array<foldloop, RULETYPES> sharedfolds() {
        return sharedfoldsof<Rules, everyelement, ET::INTEGER>();
    }
};

// Integers 0 and 1 that are BOOLEAN or neither BOOLEAN nor BINARY: two of
// them give their truth value of either, BOOLEAN without attributes, by
// whichever rule.
struct truthvalue {
    template <int32_t T> static bool admits(const element &e) {
        const uint16_t bits = e.form & (Form::BOOLEAN | Form::BINARY);
        return (e.value.integer == 0 || e.value.integer == 1) && (bits == 0 || e.form == Form::BOOLEAN);
    }
};

struct orword : logic::weakword {
    static constexpr double combine(double p, double q) { return most(p, q); }
    template <class Rules> static constexpr std::array<foldloop, RULETYPES> sharedfolds() {
        return sharedfoldsof<Rules, truthvalue, ET::INTEGER>();
    }

    // Two characters or integers that are both BINARY (or both BOOLEAN) are
    // joined bit by bit; an integer compared first with a real second keeps
    // the real's LOGICAL reading unclamped, or gives a Boolean for two
    // BOOLEAN operands.
    template <int32_t L, int32_t R> static bool own(element &r, const element &l, const element &rt, pairstate &s) {
        if constexpr (L == R && (L == ET::ASCII || L == ET::INTEGER)) {
            uint16_t c = l.form & rt.form;
            if (!(c & (Form::BOOLEAN | Form::BINARY)))
                return false;
            if constexpr (L == ET::ASCII)
                r.value.ascii = static_cast<char>(l.value.ascii | rt.value.ascii);
            else
                r.value.integer = l.value.integer | rt.value.integer;
            r.element_type = L;
            r.form = c;
            r.attributes = 0;
            return true;
        } else if constexpr ((L == ET::INTEGER && R == ET::REAL) || (L == ET::REAL && R == ET::INTEGER)) {
            const element &p = logic::firstof(l, rt, s), &q = logic::secondof(l, rt, s);
            if (p.element_type != ET::INTEGER)
                return false;
            double whole = static_cast<double>(p.value.integer);
            if (q.form & Form::LOGICAL) {
                r.element_type = ET::REAL;
                r.value.real = most(whole, q.value.real);
                *s.opflops += 1;
            } else if (p.form & q.form & Form::BOOLEAN) {
                booleanresult(r, p.value.integer != 0 || q.value.real != 0);
                return true;
            } else {
                return false;
            }
            r.form = Form::LOGICAL;
            r.attributes = 0;
            return true;
        } else {
            return false;
        }
    }
};

struct nandword : logic::weakword {
    static constexpr double combine(double p, double q) { return 1 - least(p, q); }
};

struct norword : logic::weakword {
    static constexpr double combine(double p, double q) { return 1 - most(p, q); }
};

} // namespace

constexpr dyadicmember andmember = logic::member<andword>(Op::AND);
constexpr dyadicmember ormember = logic::member<orword>(Op::OR);
constexpr dyadicmember nandmember = logic::member<nandword>(Op::NAND, reducefold::refused);
constexpr dyadicmember normember = logic::member<norword>(Op::NOR, reducefold::refused);
