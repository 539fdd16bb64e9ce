#pragma once
// Waiting on a state another process or thread brings about (a program a test
// started writes its file, a peer answers). The wait is bounded only to end a
// test that is stuck: the bound lies far past what a loaded machine needs, so
// no test fails because the machine is slow.
#include <functional>

namespace tds::testing {

// True as soon as `state` holds (it is asked every few milliseconds); false
// once two minutes passed without it.
bool eventually(const std::function<bool()>& state);

}  // namespace tds::testing
