/*
 * Shares one state object; a reset overwrites it in place, so references already taken stay valid.
 */
#include "projection/engine_state.h"

namespace tds {

namespace {
ProjectionEngineState state;
}

ProjectionEngineState& engineState() {
    return state;
}

void resetEngineState() {
    state = ProjectionEngineState{};
}

}  // namespace tds
