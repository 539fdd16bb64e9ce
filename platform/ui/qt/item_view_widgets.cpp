// List views and tree views drawn by Qt's tree widget.
#include "platform/ui/qt/item_view_widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/ui/list_view.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/view_rows.h"
#include "platform/ui/qt/widget_support.h"
#include "platform/ui/tree_view.h"

namespace tds::ui::qt {

namespace {

// A person's click, double click and tick on a row, handed to the view's own
// actions on the item (or node) the row shows: `itemOf` finds it, or null.
template <class View, class ItemOf>
void connectItemActions(QTreeWidget& widget, WidgetHost& w, View& c, ItemOf itemOf) {
    QObject::connect(&widget, &QTreeWidget::itemClicked, &widget,
                     [&w, &c, itemOf](QTreeWidgetItem* row, int) {
                         if (w.syncing()) return;
                         if (auto* item = itemOf(row))
                             dispatchUserAction(c, [&] { c.userSelect(*item); });
                     });
    QObject::connect(&widget, &QTreeWidget::itemDoubleClicked, &widget,
                     [&w, &c, itemOf](QTreeWidgetItem* row, int) {
                         if (w.syncing()) return;
                         if (auto* item = itemOf(row))
                             dispatchUserAction(c, [&] { c.userDblClick(*item); });
                     });
    QObject::connect(&widget, &QTreeWidget::itemChanged, &widget,
                     [&w, &c, itemOf](QTreeWidgetItem* row, int) {
                         if (w.syncing() || !c.Checkboxes()) return;
                         auto* item = itemOf(row);
                         const bool ticked = row->checkState(0) == Qt::Checked;
                         if (item && item->Checked() != ticked)
                             dispatchUserAction(c, [&] { c.userCheck(*item, ticked); });
                     });
}

// The stripe colour of a striped row, kept on its items.
constexpr int kStripeRole = Qt::UserRole + 1;

// A striped row is drawn in the stripe colour from its top to one pixel short
// of its height: its last pixel line shows the list's own colour, which parts
// it from the row below.
class StripedRows : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant stripe = index.data(kStripeRole);
        if (stripe.isValid())
            painter->fillRect(option.rect.adjusted(0, 0, 0, -1), stripe.value<QColor>());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// A list whose highlight, moved by the keys, tells the model: the row the
// arrows put it on is the list's selected item, so Space ticks that row and
// the next redraw leaves the highlight there.
class KeyedList : public QTreeWidget {
  public:
    KeyedList(QWidget* parent, std::function<void(QTreeWidgetItem*)> moved)
        : QTreeWidget(parent), moved_(std::move(moved)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidgetItem* before = currentItem();
        QTreeWidget::keyPressEvent(event);
        if (currentItem() && currentItem() != before) moved_(currentItem());
    }

  private:
    std::function<void(QTreeWidgetItem*)> moved_;
};

// A tree whose lines are shown whole: a text longer than the tree is wide
// wraps onto further lines of its row, as the workbook's list of errors
// holds long ones. Its rows are laid out again whenever its width changes.
// The node the arrows move the highlight onto is the tree's selected node,
// as a click's is (NodeClick fires for it).
class WrappingTree : public QTreeWidget {
  public:
    WrappingTree(QWidget* parent, std::function<void(QTreeWidgetItem*)> moved)
        : QTreeWidget(parent), moved_(std::move(moved)) {
        setWordWrap(true);
        setTextElideMode(Qt::ElideNone);
        setItemDelegate(new RowHeights(*this));
    }

  protected:
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize) scheduleDelayedItemsLayout();
        return QTreeWidget::viewportEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidgetItem* before = currentItem();
        QTreeWidget::keyPressEvent(event);
        if (currentItem() && currentItem() != before) moved_(currentItem());
    }

  private:
    std::function<void(QTreeWidgetItem*)> moved_;
    // Each row as high as its text needs where the row's text stands, right
    // of the indentation of its depth, its tick and its picture.
    class RowHeights : public QStyledItemDelegate {
      public:
        explicit RowHeights(WrappingTree& tree) : QStyledItemDelegate(&tree), tree_(tree) {}
        QSize sizeHint(const QStyleOptionViewItem& option,
                       const QModelIndex& index) const override {
            QSize size = QStyledItemDelegate::sizeHint(option, index);
            int depth = tree_.rootIsDecorated() ? 1 : 0;
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
            QStyleOptionViewItem row = option;
            initStyleOption(&row, index);
            const int left = tree_.indentation() * depth;
            row.rect = QRect(left, 0, tree_.viewport()->width() - left, size.height());
            const QRect text =
                tree_.style()->subElementRect(QStyle::SE_ItemViewItemText, &row, &tree_);
            const int margin =
                tree_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &row, &tree_) + 1;
            const int room = text.width() - 2 * margin;
            if (room <= 0) return size;
            const QRect needed = row.fontMetrics.boundingRect(QRect(0, 0, room, 1 << 20),
                                                              Qt::TextWordWrap, row.text);
            size.setHeight(std::max(size.height(),
                                    needed.height() + size.height() - row.fontMetrics.height()));
            return size;
        }

      private:
        WrappingTree& tree_;
    };
};

}  // namespace

std::unique_ptr<Binding> listViewBinding(WidgetHost& w, ListView& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto itemOf = [&c](QTreeWidgetItem* row) -> ListItem* {
        const int index = row ? row->data(0, Qt::UserRole).toInt() : 0;
        return index >= 1 && index <= c.count() ? &c.item(index) : nullptr;
    };
    auto* widget = new KeyedList(parent, [&w, &c, itemOf](QTreeWidgetItem* row) {
        if (w.syncing()) return;
        if (ListItem* item = itemOf(row); item && c.SelectedItem() != item)
            dispatchUserAction(c, [&] { c.userMoveTo(*item); });
    });
    widget->setRootIsDecorated(false);
    widget->setUniformRowHeights(true);
    widget->setItemDelegate(new StripedRows(widget));
    leaveWithTab(widget);
    b->widget = b->focus = widget;
    connectItemActions(*widget, w, c, itemOf);
    QObject::connect(widget->header(), &QHeaderView::sectionClicked, widget, [&w, &c](int section) {
        if (!w.syncing()) dispatchUserAction(c, [&] { c.userColumnClick(section + 1); });
    });
    widget->header()->setSectionsClickable(true);
    b->sync = [widget, &c] {
        // Headers drawn flat: plain sections in the button face, parted by a
        // line, in the list's font.
        const QString flat =
            QStringLiteral(
                "QHeaderView::section { background-color: palette(button); border: none; "
                "border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); "
                "padding: 1px 4px; font-family: \"%1\"; font-size: %2pt; }")
                .arg(widget->font().family())
                .arg(widget->font().pointSizeF());
        const QString look = c.HeaderButtons() ? QString() : flat;
        if (widget->header()->styleSheet() != look) widget->header()->setStyleSheet(look);
        QStringList headers;
        for (int i = 1; i <= c.columnCount(); ++i) headers << toQString(c.column(i).text);
        if (headers.isEmpty()) headers << QString();
        QStringList shownHeaders;
        for (int i = 0; i < widget->columnCount(); ++i)
            shownHeaders << widget->headerItem()->text(i);
        if (shownHeaders != headers) {
            widget->setColumnCount(static_cast<int>(headers.size()));
            widget->setHeaderLabels(headers);
        }
        for (int i = 1; i <= c.columnCount(); ++i) {
            const int px = twipsToPixels(c.column(i).width, widget->logicalDpiX());
            if (widget->columnWidth(i - 1) != px) widget->setColumnWidth(i - 1, px);
        }
        const auto mode = c.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection;
        if (widget->selectionMode() != mode) widget->setSelectionMode(mode);
        // Rows in place: each keeps its item and takes the model's texts and tick.
        resizeRows(*widget, nullptr, c.count());
        const int columns = std::max(1, c.columnCount());
        for (int i = 1; i <= c.count(); ++i) {
            QTreeWidgetItem* row = widget->topLevelItem(i - 1);
            ListItem& item = c.item(i);
            if (row->data(0, Qt::UserRole).toInt() != i) row->setData(0, Qt::UserRole, i);
            for (int s = 0; s < columns; ++s) {
                const QString text = toQString(s == 0 ? item.Text() : item.SubItems(s));
                if (row->text(s) != text) row->setText(s, text);
                const auto align = QVariant::fromValue(
                    (s == 0 ? Qt::AlignLeft : qtAlignment(c.column(s + 1).alignment)) |
                    Qt::AlignVCenter);
                if (row->data(s, Qt::TextAlignmentRole) != align)
                    row->setData(s, Qt::TextAlignmentRole, align);
                if (row->font(s).bold() != item.Bold()) {
                    QFont f = row->font(s);
                    f.setBold(item.Bold());
                    row->setFont(s, f);
                }
            }
            if (!c.Checkboxes()) {
                if (!row->data(0, Qt::CheckStateRole).isNull())
                    row->setData(0, Qt::CheckStateRole, QVariant());
            } else {
                const Qt::CheckState tick = item.Checked() ? Qt::Checked : Qt::Unchecked;
                if (row->data(0, Qt::CheckStateRole).isNull() || row->checkState(0) != tick)
                    row->setCheckState(0, tick);
            }
            // Striped rows: the first, third ... in the stripe colour, the
            // others in the list's own.
            const QVariant band = c.StripeColor() >= 0 && i % 2 == 1
                                      ? QVariant(qtColour(c.StripeColor()))
                                      : QVariant();
            for (int s = 0; s < columns; ++s)
                if (row->data(s, kStripeRole) != band) row->setData(s, kStripeRole, band);
            const bool selected = c.SelectedItem() == &item;
            if (row->isSelected() != selected) row->setSelected(selected);
            if (selected && widget->currentItem() != row)
                widget->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        }
    };
    return b;
}

std::unique_ptr<Binding> treeViewBinding(WidgetHost& w, TreeView& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto nodeOf = [&c](QTreeWidgetItem* row) -> Node* {
        return row ? c.findKey(row->data(0, Qt::UserRole).toString().toStdString()) : nullptr;
    };
    auto* widget = new WrappingTree(parent, [&w, &c, nodeOf](QTreeWidgetItem* row) {
        if (w.syncing()) return;
        if (Node* n = nodeOf(row); n && c.SelectedItem() != n)
            dispatchUserAction(c, [&] { c.userMoveTo(*n); });
    });
    widget->setHeaderHidden(true);
    b->widget = b->focus = widget;
    connectItemActions(*widget, w, c, nodeOf);
    auto expand = [&w, &c, nodeOf](QTreeWidgetItem* row, bool open) {
        if (w.syncing()) return;
        Node* n = nodeOf(row);
        if (n && n->Expanded() != open) dispatchUserAction(c, [&] { c.userExpand(*n, open); });
    };
    QObject::connect(widget, &QTreeWidget::itemExpanded, widget,
                     [expand](QTreeWidgetItem* r) { expand(r, true); });
    QObject::connect(widget, &QTreeWidget::itemCollapsed, widget,
                     [expand](QTreeWidgetItem* r) { expand(r, false); });
    // Rows in place, level by level: the row at each place takes the node at
    // that place (its text, key, tick, expansion, selection and weight).
    b->sync = [widget, &c] {
        std::function<void(QTreeWidgetItem*, const std::vector<Node*>&)> rows =
            [&](QTreeWidgetItem* parentRow, const std::vector<Node*>& nodes) {
                resizeRows(*widget, parentRow, static_cast<int>(nodes.size()));
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    QTreeWidgetItem* row = parentRow ? parentRow->child(static_cast<int>(i))
                                                     : widget->topLevelItem(static_cast<int>(i));
                    Node* n = nodes[i];
                    if (row->text(0) != toQString(n->Text())) row->setText(0, toQString(n->Text()));
                    if (row->data(0, Qt::UserRole).toString() != toQString(n->Key()))
                        row->setData(0, Qt::UserRole, toQString(n->Key()));
                    if (c.Checkboxes()) {
                        const Qt::CheckState tick = n->Checked() ? Qt::Checked : Qt::Unchecked;
                        if (row->data(0, Qt::CheckStateRole).isNull() || row->checkState(0) != tick)
                            row->setCheckState(0, tick);
                    }
                    rows(row, n->children());
                    if (row->isExpanded() != n->Expanded()) row->setExpanded(n->Expanded());
                    if (row->isSelected() != (c.SelectedItem() == n))
                        row->setSelected(c.SelectedItem() == n);
                    // The arrows move from the selected node.
                    if (c.SelectedItem() == n && widget->currentItem() != row)
                        widget->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
                    QFont f = row->font(0);
                    if (f.bold() != n->Bold()) {
                        f.setBold(n->Bold());
                        row->setFont(0, f);
                    }
                }
            };
        rows(nullptr, c.roots());
    };
    return b;
}

}  // namespace tds::ui::qt
