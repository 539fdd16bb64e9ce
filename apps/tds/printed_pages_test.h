#pragma once
// What a report's pages print, read from the pages the engine lays out, for
// the tests that check a value printed where the report prints it.
#include <string>
#include <vector>

#include "platform/report/report.h"

namespace tds::app {

// The texts a report's pages print on the line of `label`, right of it.
inline std::vector<std::string> printedBeside(report::Report& r, long pages,
                                              const std::string& label) {
    std::vector<std::string> found;
    for (long n = 1; n <= pages; ++n) {
        const report::Page& page = r.page(n);
        for (const report::PageItem& l : page.items) {
            if (l.kind != report::PageItem::Text || l.text != label) continue;
            for (const report::PageItem& v : page.items)
                if (v.kind == report::PageItem::Text && v.y == l.y && v.x > l.x)
                    found.push_back(v.text);
        }
    }
    return found;
}

// Whether a report's pages print `text` anywhere.
inline bool prints(report::Report& r, long pages, const std::string& text) {
    for (long n = 1; n <= pages; ++n)
        for (const report::PageItem& item : r.page(n).items)
            if (item.kind == report::PageItem::Text && item.text == text) return true;
    return false;
}

}  // namespace tds::app
