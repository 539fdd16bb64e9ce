/*
 * Polls the condition on the caller's thread, asking before looking at the clock, so one that
 * already holds returns without sleeping.
 */
#include "testing/eventually.h"

#include <chrono>
#include <thread>

namespace tds::testing {

bool eventually(const std::function<bool()>& state) {
    using namespace std::chrono_literals;
    const auto bound = std::chrono::steady_clock::now() + 120s;
    while (!state()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace tds::testing
