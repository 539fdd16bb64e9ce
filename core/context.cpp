#include "core/context.h"

#include "platform/os/files.h"

namespace tds {

Context& context() {
    static Context shared;
    return shared;
}

void resetContext() {
    context() = Context{};
}

std::string payrollMonthFile(const std::string& dataPath, const std::string& yyyymm) {
    return os::joinPath(dataPath, "db" + yyyymm + ".mdb");
}

}  // namespace tds
