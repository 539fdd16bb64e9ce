// The order in which a print or an export writes the report's pages.
#include "platform/report/viewer/viewer.h"

#include <gtest/gtest.h>

namespace tds::report {
namespace {

// Pages 2 to 4 of a report, as the print dialog may ask for them: once, as
// copies one after another (collated) or each page's copies together, and
// each of those the last page first.
TEST(PagesInOrder, TheChosenPagesCopiesAndOrder) {
    struct Case {
        PageOrder order;
        std::vector<long> pages;
    } cases[] = {
        {{2, 4, 1, true, false}, {2, 3, 4}},
        {{2, 4, 2, true, false}, {2, 3, 4, 2, 3, 4}},
        {{2, 4, 2, false, false}, {2, 2, 3, 3, 4, 4}},
        {{2, 4, 1, true, true}, {4, 3, 2}},
        {{2, 4, 2, true, true}, {4, 3, 2, 4, 3, 2}},
        {{2, 4, 2, false, true}, {4, 4, 3, 3, 2, 2}},
        {{3, 3, 3, false, true}, {3, 3, 3}},
        {{1, 2, 0, true, true}, {2, 1}},  // no copies asked: one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.order.first) + "-" + std::to_string(c.order.last) + " x" +
                     std::to_string(c.order.copies) + (c.order.collate ? " collated" : "") +
                     (c.order.reverse ? " reversed" : ""));
        EXPECT_EQ(pagesInOrder(c.order), c.pages);
    }
}

}  // namespace
}  // namespace tds::report
