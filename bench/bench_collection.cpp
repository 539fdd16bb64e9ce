// Key look-ups in the VB Collection against a scan of the same keys, the way a
// collection without a key table finds an item: the collection's cost per
// look-up must not grow with the number of items.
//
//   bench_collection [lookups]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/collection.h"
#include "platform/vb/strings.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string key(int i) {
    return "QelvarKey" + std::to_string(i);
}

// Keys asked for in another letter case than they were added with.
std::vector<std::string> askedKeys(int items, int lookups) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(lookups));
    unsigned state = 12345;
    for (int i = 0; i < lookups; ++i) {
        state = state * 1103515245u + 12345u;
        keys.push_back(tds::vb::UCase(key(static_cast<int>(state % static_cast<unsigned>(items)))));
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    const int lookups = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::printf("%d key look-ups per size (ns per look-up)\n", lookups);
    std::printf("%8s %12s %12s\n", "items", "collection", "scan");
    for (int items : {10, 100, 1000, 10000}) {
        tds::vb::Collection collection;
        std::vector<std::pair<std::string, tds::vb::Variant>> scanned;
        for (int i = 0; i < items; ++i) {
            collection.Add(i, key(i));
            scanned.emplace_back(key(i), i);
        }
        const std::vector<std::string> asked = askedKeys(items, lookups);

        long long sum = 0;
        auto start = Clock::now();
        for (const auto& k : asked) sum += collection.Item(k).toLong();
        const double hashed = seconds(start);

        long long scanSum = 0;
        start = Clock::now();
        for (const auto& k : asked) {
            for (const auto& [name, value] : scanned) {
                if (tds::vb::EqualsIgnoreCase(name, k)) {
                    scanSum += value.toLong();
                    break;
                }
            }
        }
        const double scan = seconds(start);
        if (sum != scanSum) {
            std::fprintf(stderr, "the two look-ups disagree\n");
            return 1;
        }
        std::printf("%8d %12.0f %12.0f\n", items, hashed * 1e9 / lookups, scan * 1e9 / lookups);
    }
    return 0;
}
