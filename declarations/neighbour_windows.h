#pragma once
// The windows of other subsystems that the declaration employee list opens
// for one employee: the projection settings and rent-free accommodation of
// the projection windows, and the TDS refunds list of the challans. Their
// owners register how each opens (the component's entry does it once); until
// one is registered, asking for it says that the window is not available.
#include <functional>
#include <string>

namespace tds {

struct NeighbourWindows {
    // Employee id, PAN ("" when none).
    std::function<void(const std::string&, const std::string&)> projectionSettings;
    std::function<void(const std::string&)> rentFreeAccommodation;
    std::function<void(const std::string&)> tdsAdjustments;
};

NeighbourWindows& neighbourWindows();

}  // namespace tds
