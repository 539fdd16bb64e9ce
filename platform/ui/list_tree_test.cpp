// List view and tree view: keys, checks by code and by a person, selection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tree_view.h"
#include "testing/ui_fixture.h"
#include "testing/vb_error_number.h"

namespace tds::ui {
namespace {

using tds::testing::vbErrorNumber;

// Checks a list view and a tree view that sit together on one form, through the same calls that
// program code and a person would make. The fixture shows a form and gives the list three keyed
// rows before each test, while the tree starts empty and each tree test builds its own nodes. The
// tests set changes made in code against the user calls, which also raise events, and check that
// refused additions change nothing and that removals leave no stale selection or index.
class FrmLists : public Form {
  public:
    FrmLists() : Form("frmLists") {
        lvwEmployees.Checkboxes(true);
        lvwEmployees.addColumn("id", "Emp Id", 1200);
        lvwEmployees.addColumn("name", "Name", 3000);
        tvwErrors.Checkboxes(true);
    }
    ListView lvwEmployees{this, "lvwEmployees"};
    TreeView tvwErrors{this, "tvwErrors"};
};

class ListTreeTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        form.Show();
        auto& lv = form.lvwEmployees;
        // "arjun" is in lower case on purpose: a plain byte comparison would put it after "Meera",
        // so the sorting test can tell whether case is ignored.
        for (auto [id, name] : {std::pair{"E1", "Meera"}, {"E2", "arjun"}, {"E3", "Kabir"}}) {
            lv.addItem(std::string("K") + id, id).SubItems(1, name);
        }
    }
    FrmLists form;
};

TEST_F(ListTreeTest, ListViewItemCheckFiresForAPersonNotForCode) {
    auto& lv = form.lvwEmployees;
    std::vector<std::string> checked;
    lv.onItemCheck = [&](ListItem& item) {
        // The handler reads Checked itself, so the recorded sign also proves that the new state is
        // stored before the event fires.
        checked.push_back(item.Key() + (item.Checked() ? "+" : "-"));
    };
    lv.item("KE1").Checked(true);
    EXPECT_TRUE(checked.empty());
    lv.userCheck(lv.item(2), true);
    lv.userCheck(lv.item("KE1"), false);
    EXPECT_EQ(checked, (std::vector<std::string>{"KE2+", "KE1-"}));
}

TEST_F(ListTreeTest, ListViewKeysAreUniqueAndLookupsFailAsVbDoes) {
    auto& lv = form.lvwEmployees;
    try {
        lv.addItem("KE2", "again");
        FAIL();
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 35602);
        EXPECT_EQ(e.description(), "Key is not unique in collection");
    }
    // The key is checked before anything is inserted, so the refused row leaves the count at 3.
    EXPECT_EQ(lv.count(), 3);
    EXPECT_EQ(vbErrorNumber([&] { lv.item("KE9"); }), 35601);
    EXPECT_EQ(vbErrorNumber([&] { lv.item(4); }), 35600);
    EXPECT_EQ(lv.item(3).SubItems(1), "Kabir");
    // Only sub-item 1 was set, and reading past the stored ones gives an empty string, not an
    // error.
    EXPECT_EQ(lv.item(3).SubItems(4), "");
}

TEST_F(ListTreeTest, ListViewSelectionSortingAndRemoval) {
    auto& lv = form.lvwEmployees;
    std::string clicked;
    lv.onItemClick = [&](ListItem& item) { clicked = item.Text(); };
    lv.userSelect(lv.item("KE3"));
    EXPECT_EQ(clicked, "E3");
    EXPECT_EQ(lv.SelectedItem(), &lv.item("KE3"));

    // Sorted is still off here, so this only stores the key; the next call does the reordering.
    lv.SortKey(1);
    lv.Sorted(true);
    EXPECT_EQ(lv.item(1).SubItems(1), "arjun") << "sorting ignores letter case";
    EXPECT_EQ(lv.item(3).Index(), 3);
    lv.SortOrder(1);
    EXPECT_EQ(lv.item(1).SubItems(1), "Meera");

    // In descending order the rows are Meera, Kabir, arjun, so this takes out the middle one and
    // arjun's Index must drop from 3 to 2.
    lv.remove("KE3");
    EXPECT_EQ(lv.SelectedItem(), nullptr)
        << "removing the selected item leaves no dangling selection";
    EXPECT_EQ(lv.count(), 2);
    EXPECT_EQ(lv.item(2).Index(), 2);
}

TEST_F(ListTreeTest, ItemsAreNotDesignAndGoAwayWhenTheWindowUnloads) {
    form.Unload();
    form.Load();
    // The rows were added after Show and are lost, while the columns come from the form's
    // constructor and return.
    EXPECT_EQ(form.lvwEmployees.count(), 0);
    EXPECT_EQ(form.lvwEmployees.columnCount(), 2);
    EXPECT_EQ(form.lvwEmployees.column(2).text, "Name");
}

TEST_F(ListTreeTest, TreeViewDuplicateKeyFailsWith35602AndLeavesTheTreeAsItWas) {
    auto& tv = form.tvwErrors;
    tv.addRoot("Qelvar001", "Deductor");
    tv.add("Qelvar001", tvwChild, "Qelvar0010000300007", "C7: PAN missing");
    int error =
        vbErrorNumber([&] { tv.add("Qelvar001", tvwChild, "Qelvar0010000300007", "again"); });
    EXPECT_EQ(error, 35602);
    EXPECT_EQ(tv.count(), 2);
    EXPECT_EQ(tv.node("Qelvar001").Children(), 1);
    EXPECT_EQ(vbErrorNumber([&] { tv.add("nowhere", tvwChild, "k", "t"); }), 35601);
}

TEST_F(ListTreeTest, TreeViewPlacesNodesByRelationshipAndRemovesWholeBranches) {
    auto& tv = form.tvwErrors;
    Node& root = tv.addRoot("r", "Return");
    tv.add("r", tvwChild, "b", "B");
    // Added as b, a, c, but placed relative to b, so the sibling chain reads a, b, c.
    tv.add("b", tvwPrevious, "a", "A");
    tv.add("b", tvwNext, "c", "C");
    tv.add("c", tvwChild, "c1", "C one");
    std::vector<std::string> order;
    for (Node* n = root.Child(); n; n = n->Next()) order.push_back(n->Key());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tv.node("c1").FullPath(), "Return\\C\\C one");
    EXPECT_EQ(tv.node("c1").Root(), &root);

    std::string checked;
    tv.onNodeCheck = [&](Node& n) { checked += n.Key(); };
    tv.node("a").Checked(true);
    tv.userCheck(tv.node("b"), true);
    EXPECT_EQ(checked, "b");

    tv.userSelect(tv.node("c1"));
    // The selection is on c1, below the removed node, so it must clear too. Of the five nodes r,
    // a, b, c and c1, three remain.
    tv.remove("c");
    EXPECT_EQ(tv.SelectedItem(), nullptr);
    EXPECT_EQ(tv.count(), 3);
    EXPECT_EQ(tv.findKey("c1"), nullptr);
    EXPECT_EQ(tv.node("b").Next(), nullptr);
}

}  // namespace
}  // namespace tds::ui
