#include "core/context.h"

namespace tds {

Context& context() {
    static Context shared;
    return shared;
}

void resetContext() {
    context() = Context{};
}

}  // namespace tds
