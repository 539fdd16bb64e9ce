#include "platform/os/event_pump.h"

#include <utility>
#include <vector>

namespace tds::os {

namespace {
struct Hook {
    int id;
    std::function<void()> run;
};
std::vector<Hook>& hooks() {
    static std::vector<Hook> list;
    return list;
}
}  // namespace

int addDoEventsHook(std::function<void()> hook) {
    static int nextId = 0;
    hooks().push_back(Hook{++nextId, std::move(hook)});
    return nextId;
}

void removeDoEventsHook(int id) {
    auto& list = hooks();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

void runDoEventsHooks() {
    // A hook may add or remove hooks: walk by position, re-reading the list.
    auto& list = hooks();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto run = list[i].run;
        run();
    }
}

}  // namespace tds::os
