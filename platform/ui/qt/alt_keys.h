#pragma once
// Alt with a key never types in a window of the component. Internal to the
// frontend.

namespace tds::ui::qt {

// Installs the application's filter of Alt keys, once (a no-op before the
// application exists).
void installAltNeverTypes();

}  // namespace tds::ui::qt
