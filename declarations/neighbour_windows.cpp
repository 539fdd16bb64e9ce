/*
 * Keeps one shared NeighbourWindows, created on the first call.
 */
#include "declarations/neighbour_windows.h"

namespace tds {

NeighbourWindows& neighbourWindows() {
    static NeighbourWindows windows;
    return windows;
}

}  // namespace tds
