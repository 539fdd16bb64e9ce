#pragma once
// The component's clock. Everything that needs the current date or time asks
// here, so tests can fix the day.
#include <functional>

#include "platform/vb/date.h"

namespace tds::os {

// The local date and time (VB Now).
vb::Date now();
// The local date without time (VB Date).
vb::Date today();

// Replaces the clock; an empty function goes back to the system clock.
void setClock(std::function<vb::Date()> clock);

}  // namespace tds::os
