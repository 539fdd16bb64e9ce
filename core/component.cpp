#include "core/component.h"

#include "core/context.h"
#include "platform/ui/user_interface.h"

namespace tds {

void initComponent() {
    ui::setDefaultTitle(kComponentTitle);
}

}  // namespace tds
