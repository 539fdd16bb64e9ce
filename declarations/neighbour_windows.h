#pragma once
// The TDS refunds list of the challans, which the declaration employee list
// opens for one employee. The challans register how it opens (the
// component's entry does it once); until then asking for it says that the
// window is not available.
#include <functional>
#include <string>

namespace tds {

struct NeighbourWindows {
    // Employee id.
    std::function<void(const std::string&)> tdsAdjustments;
};

NeighbourWindows& neighbourWindows();

}  // namespace tds
