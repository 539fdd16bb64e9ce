#pragma once
// The number of the VB run-time error that `fn` raises, 0 when it raises none:
// tests compare error numbers in tables of cases.
#include "platform/vb/vb_error.h"

namespace tds::testing {

template <class Fn>
int vbErrorNumber(Fn fn) {
    try {
        fn();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace tds::testing
