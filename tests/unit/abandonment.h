// Whether a call abandoned the input, as the recovery points see it.
#pragma once

#include "exception.h"

// The abandonment's code (-1, or a signal's), 0 when the call returned.
template <class Call> int abandonment(Call call) {
    return recoverypoint(
        [&] {
            call();
            return 0;
        },
        [](const abandonedinput &given) { return given.code; });
}

template <class Call> bool abandons(Call call) { return abandonment(call) != 0; }
