#pragma once
// Rows of Qt's item widgets brought to the model's count in place. Internal
// to the frontend.
//
// A redraw runs inside the signal of the very widget a person is using (a
// tick raises itemChanged, the model reacts, every window is redrawn), so it
// never clears a view and builds it again: the rows it has keep their items
// and take the model's texts and states, rows are added at the end, and rows
// beyond the model's count are taken out at once but deleted only when the
// event in progress has ended, so Qt never reads a row that is gone.
#include <QStringList>

class QComboBox;
class QListWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tds::ui::qt {

// `count` top-level rows of `tree`, or children of `parent` when it is given.
void resizeRows(QTreeWidget& tree, QTreeWidgetItem* parent, int count);
void resizeRows(QListWidget& list, int count);
void resizeRows(QTableWidget& table, int count);
// The combo box's entries become `texts`, entry by entry.
void syncComboItems(QComboBox& combo, const QStringList& texts);

}  // namespace tds::ui::qt
