#pragma once
// A person's click, double click and tick on an item of a list view or a node
// of a tree view. The two views act alike and differ only in their words and
// the events they raise, so the actions are written once here. Internal to
// the window model: not for callers.
//
// `View` (ListView, TreeView) and `Item` (ListItem, Node) befriend
// ItemActions; the view keeps the selected item in `selected_`, the item its
// tick in `checked_`, and the view checks that an item is its own with
// `requireOwn`.
#include <functional>
#include <string>

#include "platform/ui/form.h"

namespace tds::ui::detail {

template <class View, class Item>
struct ItemActions {
    using Handler = std::function<void(Item&)>;

    // The item becomes the selected one: `onItem` (ItemClick, NodeClick), then Click.
    static void select(View& view, Item& item, const char* what, const Handler& onItem) {
        view.requireOwn(item);
        view.userAction(what, [&view, &item, &onItem] {
            if (!view.parentForm()->moveFocus(&view)) return;
            view.selected_ = &item;
            View::raise(onItem, item);
            View::raise(view.onClick);
        });
    }

    // The item becomes the selected one and DblClick fires.
    static void dblClick(View& view, Item& item, const char* what) {
        view.requireOwn(item);
        view.userAction(what, [&view, &item] {
            if (!view.parentForm()->moveFocus(&view)) return;
            view.selected_ = &item;
            View::raise(view.onDblClick);
        });
    }

    // The item's box is ticked or unticked: `onCheck` (ItemCheck, NodeCheck)
    // fires when the tick changed. A view without boxes (`kind` names it in
    // the error: "list view") takes no tick.
    static void check(View& view, Item& item, bool checked, const char* what, const char* kind,
                      const Handler& onCheck) {
        view.requireOwn(item);
        if (!view.Checkboxes())
            throw ScriptError(std::string(kind) + " " + view.Name() + " has no check boxes");
        view.userAction(what, [&view, &item, checked, &onCheck] {
            if (!view.parentForm()->moveFocus(&view)) return;
            if (item.checked_ == checked) return;
            item.checked_ = checked;
            View::raise(onCheck, item);
        });
    }
};

}  // namespace tds::ui::detail
