// The multi-column lists, the flex grid, the employee grids and the menus of
// a window, as Qt widgets.
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/grid/sheet.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/combo_type_ahead.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/more_widgets.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/view_rows.h"
#include "platform/ui/qt/widget_support.h"
#include "platform/ui/record_list.h"

namespace tds::ui::qt {

namespace {

void setCellText(QTreeWidgetItem* row, int column, const QString& text) {
    if (row->text(column) != text) row->setText(column, text);
}

// The shown column of a multi-column list (0-based).
int shownColumn(const FormsList& c) {
    return c.TextColumn() > 0 ? c.TextColumn() - 1 : 0;
}

// "0,100": the widths of the columns in points; 0 hides a column.
std::vector<int> columnWidths(const FormsList& c, double dpi) {
    std::vector<int> widths;
    std::string text = c.ColumnWidths();
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        std::size_t end = text.find_first_of(",;", start);
        const std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        widths.push_back(static_cast<int>(std::atof(part.c_str()) * dpi / 72.0 + 0.5));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return widths;
}

// A number as a list shows it: digits with separators, a sign, a point.
bool isFigureText(const QString& text) {
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    return figure.match(text).hasMatch();
}

// Fits an employee list's columns to what they show. Each starts at `least`
// (its designed width, or the longest word of its heading); a column of
// figures is as wide as its widest figure, since an amount cut short reads as
// another amount; the room the list has beside its last column goes to the
// columns whose texts are cut, in column order; and where texts are still
// cut, a column wider than its own texts and the longest word of its heading
// (`headingWords`) gives them what it does not need: no text is cut while
// there is room to show it.
void fitEmployeeColumns(QTableWidget& widget, const std::vector<int>& least,
                        const std::vector<int>& headingWords) {
    const int count = std::min(widget.columnCount(), static_cast<int>(least.size()));
    const int margin =
        2 * (widget.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget) + 1) + 1;
    const QFontMetricsF metrics(widget.font());
    std::vector<int> widths(least.begin(), least.begin() + count);
    std::vector<int> wanted(static_cast<std::size_t>(count), 0);
    for (int col = 0; col < count; ++col) {
        const auto at = static_cast<std::size_t>(col);
        if (widget.isColumnHidden(col) || widths[at] <= 0) continue;
        // Only the texts with the most letters can be the widest: a few of
        // them are measured, not every row of a long list.
        std::vector<QString> longest;
        for (int row = 0; row < widget.rowCount(); ++row) {
            const QTableWidgetItem* item = widget.item(row, col);
            if (!item) continue;
            const QString text = item->text().trimmed();
            if (text.isEmpty()) continue;
            if (longest.size() < 8) {
                longest.push_back(text);
            } else {
                auto shortest = std::min_element(
                    longest.begin(), longest.end(),
                    [](const QString& a, const QString& b) { return a.size() < b.size(); });
                if (shortest->size() < text.size()) *shortest = text;
            }
        }
        for (const QString& text : longest) {
            // Whole pixels up: a fraction short and the figure is cut.
            const int needed =
                static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + margin;
            if (isFigureText(text)) widths[at] = std::max(widths[at], needed);
            wanted[at] = std::max(wanted[at], needed);
        }
    }
    int spare = widget.viewport()->width();
    for (int col = 0; col < count; ++col)
        if (!widget.isColumnHidden(col)) spare -= widths[static_cast<std::size_t>(col)];
    for (int col = 0; col < count && spare > 0; ++col) {
        const auto at = static_cast<std::size_t>(col);
        if (widget.isColumnHidden(col) || wanted[at] <= widths[at]) continue;
        const int more = std::min(spare, wanted[at] - widths[at]);
        widths[at] += more;
        spare -= more;
    }
    for (int col = 0; col < count; ++col) {
        auto surplus = [&](int col) {
            const auto at = static_cast<std::size_t>(col);
            if (widget.isColumnHidden(col) || widths[at] <= 0) return 0;
            const int words = at < headingWords.size() ? headingWords[at] : 0;
            return std::max(0, widths[at] - std::max(wanted[at], words));
        };
        for (int col = 0; col < count; ++col) {
            const auto at = static_cast<std::size_t>(col);
            if (widget.isColumnHidden(col) || widths[at] <= 0) continue;
            for (int other = 0; other < count && wanted[at] > widths[at]; ++other) {
                if (other == col) continue;
                const int more = std::min(surplus(other), wanted[at] - widths[at]);
                widths[static_cast<std::size_t>(other)] -= more;
                widths[at] += more;
            }
        }
        const int px = widths[static_cast<std::size_t>(col)];
        if (!widget.isColumnHidden(col) && widget.columnWidth(col) != px)
            widget.setColumnWidth(col, px);
    }
}

// Runs `then` whenever the watched widget has been resized.
class ResizeFollower : public QObject {
  public:
    ResizeFollower(QObject* watched, std::function<void()> then)
        : QObject(watched), then_(std::move(then)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) then_();
        return false;
    }

  private:
    std::function<void()> then_;
};

// The employee list's columns as the field list gives them: captions, hidden
// or shown, and the least width of each (`least`: the designed width, never
// narrower than the longest word of its caption, `headingWords`). Returns
// the headings' font.
QFont syncEmployeeColumns(QTableWidget& widget, const EmployeeGrid& c, std::vector<int>& least,
                          std::vector<int>& headingWords) {
    const auto& columns = c.columns();
    const int count = static_cast<int>(columns.size());
    if (widget.columnCount() != count) widget.setColumnCount(count);
    least.assign(static_cast<std::size_t>(count), 0);
    const double dpi = widget.logicalDpiX();
    headingWords.assign(static_cast<std::size_t>(count), 0);
    QFont heading = widget.horizontalHeader()->font();
    heading.setPointSizeF(c.headingFontSize > 0 ? c.headingFontSize : 8.25);
    if (widget.horizontalHeader()->font() != heading) widget.horizontalHeader()->setFont(heading);
    const int margin = widget.style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int col = 0; col < count; ++col) {
        const auto& column = columns[static_cast<std::size_t>(col)];
        QTableWidgetItem* head = widget.horizontalHeaderItem(col);
        if (!head) widget.setHorizontalHeaderItem(col, head = new QTableWidgetItem);
        if (head->text() != toQString(column.caption)) head->setText(toQString(column.caption));
        if (widget.isColumnHidden(col) == column.visible)
            widget.setColumnHidden(col, !column.visible);
        int px = twipsToPixels(column.width, dpi);
        int words = 0;
        for (const QString& word : toQString(column.caption).split(' ', Qt::SkipEmptyParts))
            words = std::max(words, QFontMetrics(heading).horizontalAdvance(word) + 2 * margin + 2);
        if (px > 0) px = std::max(px, words);
        least[static_cast<std::size_t>(col)] = px;
        headingWords[static_cast<std::size_t>(col)] = words;
    }
    return heading;
}

// The employee list's rows: their height, the frame, and each cell's text in
// its column's alignment, changed in place.
void syncEmployeeRows(QTableWidget& widget, const EmployeeGrid& c) {
    const auto& columns = c.columns();
    const int count = static_cast<int>(columns.size());
    const int rowHeight = std::max(QFontMetrics(widget.font()).height() + 2,
                                   twipsToPixels(c.RowHeight(), widget.logicalDpiY()));
    if (widget.verticalHeader()->defaultSectionSize() != rowHeight)
        widget.verticalHeader()->setDefaultSectionSize(rowHeight);
    const auto frame = c.BorderStyle() ? QFrame::Box : QFrame::StyledPanel;
    if (widget.frameShape() != frame) widget.setFrameShape(frame);
    resizeRows(widget, c.rowCount());
    for (int r = 0; r < c.rowCount(); ++r) {
        for (int col = 0; col < count; ++col) {
            QTableWidgetItem* item = widget.item(r, col);
            if (!item) widget.setItem(r, col, item = new QTableWidgetItem);
            const QString text = toQString(c.cellText(r, col));
            if (item->text() != text) item->setText(text);
            const auto alignment = QVariant::fromValue(
                qtAlignment(columns[static_cast<std::size_t>(col)].alignment) | Qt::AlignVCenter);
            if (item->data(Qt::TextAlignmentRole) != alignment)
                item->setData(Qt::TextAlignmentRole, alignment);
        }
    }
}

// Heading lines and row height, in the look the window gave the list; a
// caption that wraps onto more lines than that gets the height it needs, so
// no heading is cut.
void fitEmployeeHeadings(QTableWidget& widget, const EmployeeGrid& c, const QFont& heading) {
    const auto& columns = c.columns();
    const int lines = std::max(1, c.HeadLines());
    const int margin = widget.style()->pixelMetric(QStyle::PM_HeaderMargin);
    int headerHeight = lines * QFontMetrics(heading).lineSpacing() + 8;
    for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
        const auto& column = columns[static_cast<std::size_t>(col)];
        if (!column.visible || column.caption.empty()) continue;
        const int inside = std::max(1, widget.columnWidth(col) - 2 * margin);
        const QRect needed = QFontMetrics(heading).boundingRect(QRect(0, 0, inside, 10000),
                                                                Qt::AlignCenter | Qt::TextWordWrap,
                                                                toQString(column.caption));
        headerHeight = std::max(headerHeight, needed.height() + 2 * margin + 2);
    }
    if (widget.horizontalHeader()->height() != headerHeight)
        widget.horizontalHeader()->setFixedHeight(headerHeight);
}

}  // namespace

std::unique_ptr<Binding> formsComboBinding(WidgetHost& w, FormsComboBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QComboBox(parent);
    typeToChoose(*widget);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QComboBox::activated, widget, [&w, &c](int index) {
        if (w.syncing()) return;
        dispatchUserAction(c, [&] { c.userSelect(c.List(index, shownColumn(c))); });
    });
    b->sync = [widget, &c] {
        QStringList texts;
        for (int i = 0; i < c.ListCount(); ++i) texts << toQString(c.List(i, shownColumn(c)));
        syncComboItems(*widget, texts);
        if (widget->currentIndex() != c.ListIndex()) widget->setCurrentIndex(c.ListIndex());
    };
    return b;
}

std::unique_ptr<Binding> formsListBinding(WidgetHost& w, FormsListBox& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QTreeWidget(parent);
    widget->setRootIsDecorated(false);
    widget->setHeaderHidden(true);
    b->widget = b->focus = widget;
    QObject::connect(widget, &QTreeWidget::itemClicked, widget,
                     [&w, widget, &c](QTreeWidgetItem* item, int) {
                         if (w.syncing()) return;
                         const int row = widget->indexOfTopLevelItem(item);
                         dispatchUserAction(c, [&] { c.userSelect(c.List(row, shownColumn(c))); });
                     });
    b->sync = [widget, &c] {
        const int columns = std::max(1, c.ColumnCount());
        if (widget->columnCount() != columns) widget->setColumnCount(columns);
        resizeRows(*widget, nullptr, c.ListCount());
        for (int r = 0; r < c.ListCount(); ++r)
            for (int col = 0; col < columns; ++col)
                setCellText(widget->topLevelItem(r), col, toQString(c.List(r, col)));
        const std::vector<int> widths = columnWidths(c, widget->logicalDpiX());
        for (int col = 0; col < columns; ++col) {
            const bool hidden = col < static_cast<int>(widths.size()) && widths[col] == 0;
            widget->setColumnHidden(col, hidden);
            if (!hidden && col < static_cast<int>(widths.size()))
                widget->setColumnWidth(col, widths[col]);
        }
        QTreeWidgetItem* chosen =
            c.ListIndex() >= 0 ? widget->topLevelItem(c.ListIndex()) : nullptr;
        if (widget->currentItem() != chosen) widget->setCurrentItem(chosen);
    };
    return b;
}

std::unique_ptr<Binding> flexGridBinding(WidgetHost& w, FlexGrid& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QTableWidget(parent);
    widget->horizontalHeader()->hide();
    widget->verticalHeader()->hide();
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    widget->verticalHeader()->setMinimumSectionSize(1);
    // The arrows walk the cells; Tab goes on to the next control.
    leaveWithTab(widget);
    b->widget = b->focus = widget;
    // A click on a cell (or the arrow keys) makes it the grid's current
    // cell, before the double click that may follow reaches the grid.
    QObject::connect(widget, &QTableWidget::currentCellChanged, widget,
                     [&w, &c](int row, int col, int, int) {
                         if (w.syncing() || row < 0 || col < 0) return;
                         if (row != c.Row() || col != c.Col())
                             dispatchUserAction(c, [&] { c.userSelectCell(row, col); });
                     });
    routeViewportMouse(widget, widget, c);
    b->sync = [widget, &c] {
        // Its rows are as tall as every other grid's, or as its font needs.
        const int rowHeight =
            std::max(QFontMetrics(widget->font()).height() + 2,
                     twipsToPixels(grid::kStandardRowHeight, widget->logicalDpiY()));
        if (widget->verticalHeader()->defaultSectionSize() != rowHeight)
            widget->verticalHeader()->setDefaultSectionSize(rowHeight);
        if (widget->rowCount() != c.Rows()) widget->setRowCount(c.Rows());
        if (widget->columnCount() != c.Cols()) widget->setColumnCount(c.Cols());
        const QBrush fixed = widget->palette().button();
        for (int r = 0; r < c.Rows(); ++r) {
            for (int col = 0; col < c.Cols(); ++col) {
                QTableWidgetItem* item = widget->item(r, col);
                if (!item) widget->setItem(r, col, item = new QTableWidgetItem);
                const QString text = toQString(c.TextMatrix(r, col));
                if (item->text() != text) item->setText(text);
                // Fixed rows and columns are drawn as headings.
                if (r < c.FixedRows() || col < c.FixedCols()) item->setBackground(fixed);
            }
        }
        for (int col = 0; col < c.Cols(); ++col) {
            const int px = twipsToPixels(c.ColWidth(col), widget->logicalDpiX());
            if (widget->columnWidth(col) != px) widget->setColumnWidth(col, px);
        }
        // The current cell, never one of the fixed rows or columns.
        const bool inside = c.Row() >= c.FixedRows() && c.Col() >= c.FixedCols();
        const int row = inside ? c.Row() : -1, col = inside ? c.Col() : -1;
        if (widget->currentRow() != row || widget->currentColumn() != col)
            widget->setCurrentCell(row, col);
    };
    return b;
}

// The employee lists: a grid of the recordset's rows in the field list's
// columns (hidden and aligned as the model says), the current row marked as a
// whole, its record selector at the left; rows kept and changed in place.
std::unique_ptr<Binding> employeeListBinding(WidgetHost& w, EmployeeGrid& c, QWidget* parent) {
    auto b = std::make_unique<Binding>();
    auto* widget = new QTableWidget(parent);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    widget->setWordWrap(false);
    // A list of rows, not of cells to fill: Tab goes on to the next control
    // (the window's buttons), as the window's tab order says.
    leaveWithTab(widget);
    widget->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // The headings keep their font whatever row is selected (a highlighted
    // heading is drawn bold, wider than the room measured for it).
    widget->horizontalHeader()->setHighlightSections(false);
    widget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    b->widget = b->focus = widget;
    routeViewportMouse(widget, widget, c);
    // The least width of each column, as the last sync found it; the columns
    // are fitted again when the list's visible area changes size.
    auto least = std::make_shared<std::vector<int>>();
    auto headingWords = std::make_shared<std::vector<int>>();
    widget->viewport()->installEventFilter(new ResizeFollower(
        widget->viewport(),
        [widget, least, headingWords] { fitEmployeeColumns(*widget, *least, *headingWords); }));
    // A click on a row, or the arrow keys moving to another row: the list's row change.
    QObject::connect(widget, &QTableWidget::currentCellChanged, widget,
                     [&w, &c](int row, int, int previous, int) {
                         if (w.syncing() || row < 0 || row == previous) return;
                         if (row != c.currentRow())
                             dispatchUserAction(c, [&] { c.userSelectRow(row); });
                     });
    b->sync = [widget, &c, least, headingWords] {
        const QFont heading = syncEmployeeColumns(*widget, c, *least, *headingWords);
        syncEmployeeRows(*widget, c);
        // The columns fitted to their texts, then the headings to the columns.
        fitEmployeeColumns(*widget, *least, *headingWords);
        fitEmployeeHeadings(*widget, c, heading);
        const int current = c.currentRow();
        if (current != widget->currentRow()) {
            if (current >= 0)
                widget->selectRow(current);
            else
                widget->clearSelection();
        }
    };
    return b;
}

// Menus: the window's menu bar holds the top-level menus that are shown; a
// top-level menu that code pops up opens where it asks.
std::unique_ptr<Binding> menuBinding(WidgetHost& w, Menu& menu, QWidget*) {
    auto b = std::make_unique<Binding>();
    if (menu.parentMenu()) return b;  // drawn inside its menu
    auto shownPopups = std::make_shared<int>(menu.popupCount());
    b->sync = [&w, &menu, shownPopups] {
        if (!menu.poppedUp() || menu.popupCount() == *shownPopups) return;
        *shownPopups = menu.popupCount();
        auto* popup = new QMenu(&w.face());
        popup->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(*popup, w.form(), menu);
        const double dpi = w.face().logicalDpiX();
        QPoint at(twipsToPixels(menu.popupX(), dpi), twipsToPixels(menu.popupY(), dpi));
        const int width = popup->sizeHint().width();
        if (menu.popupFlags() & vbPopupMenuRightAlign)
            at.rx() -= width;
        else if (menu.popupFlags() & vbPopupMenuCenterAlign)
            at.rx() -= width / 2;
        popup->popup(w.face().mapToGlobal(at));
    };
    return b;
}

namespace {

// The window a menu belongs to: the form window that pops it up or holds its
// menu bar, past the menus it opens from.
QWidget* menuOwner(QMenu& menu) {
    QWidget* w = menu.parentWidget();
    while (qobject_cast<QMenu*>(w)) w = w->parentWidget();
    return w ? w->window() : nullptr;
}

}  // namespace

void fillMenu(QMenu& target, Form& form, Menu& menu) {
    target.clear();
    for (Control* c : form.controls()) {
        auto* entry = dynamic_cast<Menu*>(c);
        if (!entry || entry->parentMenu() != &menu || !entry->Visible()) continue;
        if (entry->Caption() == "-") {
            target.addSeparator();
            continue;
        }
        bool hasEntries = false;
        for (Control* d : form.controls())
            if (auto* sub = dynamic_cast<Menu*>(d); sub && sub->parentMenu() == entry)
                hasEntries = true;
        if (hasEntries) {
            QMenu* sub = target.addMenu(toQString(entry->Caption()));
            sub->setEnabled(entry->Enabled());
            fillMenu(*sub, form, *entry);
            continue;
        }
        QAction* action = target.addAction(toQString(entry->Caption()));
        action->setEnabled(entry->Enabled());
        action->setCheckable(entry->Checked());
        action->setChecked(entry->Checked());
        // The entry's Click runs once the menu has taken the click and closed.
        QObject::connect(action, &QAction::triggered, &target,
                         [entry, owner = QPointer<QWidget>(menuOwner(target))] {
                             if (owner)
                                 dispatchUserActionAfterEvent(*owner, [entry] {
                                     if (entry->usable()) entry->click();
                                 });
                         });
    }
}

}  // namespace tds::ui::qt
