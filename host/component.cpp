/*
 * Makes kComponentTitle the default title of the user interface.
 */
#include "host/component.h"

#include "host/context.h"
#include "platform/ui/user_interface.h"

namespace tds {

void initComponent() {
    ui::setDefaultTitle(kComponentTitle);
}

}  // namespace tds
