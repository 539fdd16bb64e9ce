#include "core/component.h"

#include "core/context.h"
#include "platform/os/whole_file.h"
#include "platform/ui/user_interface.h"

namespace tds {

void initComponent() {
    ui::setDefaultTitle(kComponentTitle);
    // What exports killed half-way left beside their files.
    os::removeKilledRunsPartialFiles();
}

}  // namespace tds
