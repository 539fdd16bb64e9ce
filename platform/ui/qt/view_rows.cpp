// Rows added and taken out in place; the rows taken out are freed once the
// event that took them out has ended.
#include "platform/ui/qt/view_rows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace tds::ui::qt {

namespace {

// Deletes the items after the current event, from the event loop.
template <class Item>
void deleteLater(std::vector<Item*> items) {
    // With nothing taken out, no timer is queued.
    if (items.empty()) return;
    // The lambda owns the items from here on, so they must already be out of their view, which
    // would otherwise delete them as well.
    QTimer::singleShot(0, QCoreApplication::instance(), [items = std::move(items)] {
        for (Item* item : items) delete item;
    });
}

}  // namespace

void resizeRows(QTreeWidget& tree, QTreeWidgetItem* parent, int count) {
    // Counted afresh at each call, because both loops below change the number.
    auto rows = [&] { return parent ? parent->childCount() : tree.topLevelItemCount(); };
    std::vector<QTreeWidgetItem*> gone;
    while (rows() > count) {
        // Taken from the end, so the rows that stay keep their indexes: going from 5 rows to 3
        // takes row 4, then row 3.
        const int last = rows() - 1;
        gone.push_back(parent ? parent->takeChild(last) : tree.takeTopLevelItem(last));
    }
    deleteLater(std::move(gone));
    // The item's constructor appends it to its parent or tree, which then owns it.
    while (rows() < count) {
        if (parent)
            new QTreeWidgetItem(parent);
        else
            new QTreeWidgetItem(&tree);
    }
}

void resizeRows(QListWidget& list, int count) {
    std::vector<QListWidgetItem*> gone;
    while (list.count() > count) gone.push_back(list.takeItem(list.count() - 1));
    deleteLater(std::move(gone));
    while (list.count() < count) new QListWidgetItem(&list);
}

void resizeRows(QTableWidget& table, int count) {
    std::vector<QTableWidgetItem*> gone;
    // setRowCount deletes the items of the rows it drops at once, so they are taken out first.
    // Cells without an item give nullptr and are skipped.
    for (int r = count; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (QTableWidgetItem* item = table.takeItem(r, c)) gone.push_back(item);
    deleteLater(std::move(gone));
    if (table.rowCount() != count) table.setRowCount(count);
}

void syncComboItems(QComboBox& combo, const QStringList& texts) {
    const int count = static_cast<int>(texts.size());
    while (combo.count() > count) combo.removeItem(combo.count() - 1);
    // Entries are rewritten only where they differ: A, B, C brought to A, X loses C, keeps A and
    // renames B.
    for (int i = 0; i < count; ++i) {
        if (i >= combo.count())
            combo.addItem(texts[i]);
        else if (combo.itemText(i) != texts[i])
            combo.setItemText(i, texts[i]);
    }
}

}  // namespace tds::ui::qt
