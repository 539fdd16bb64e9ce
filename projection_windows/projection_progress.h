#pragma once
// The progress strip along the bottom of the projection window, as the display
// of the component's progress routines (whichever window started the run).
#include "core/progress.h"

namespace tds {

// The one strip display; the component registers it when it is created.
ProgressDisplay& projectionWindowProgress();

}  // namespace tds
