// The test kit on lists, list views, trees and the columns of tables: what
// they draw, and clicks on their rows.
#include "platform/ui/qt/qt_testkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/grid_header.h"
#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

namespace {

// Reads what item views show (column widths, headings, row colours, tick marks) and sends mouse
// clicks to their rows. The functions that take a form and a control look up the control's binding
// and cast its widget to the view type they need; with no such widget they give back an empty,
// zero or false result. Column measuring builds one record per model column and leaves the heading
// part to a helper that fills the same record. Clicks on a row scroll it into view first and ask
// for its rectangle afterwards, because scrolling moves it. Nothing is remembered between calls,
// so a result describes the view only at that moment.
QAbstractItemView* listWidget(const Form& form, const Control& list) {
    Binding* b = bindingOf(form, list);
    return b ? qobject_cast<QAbstractItemView*>(b->widget) : nullptr;
}

}  // namespace

namespace {

// The headings over column `col` (from 0) as the header draws them, and
// whether each is whole in its cell: every word within the cell's width and,
// where the header wraps, every line within its height.
void headingsOf(QAbstractItemView& view, QHeaderView& header, int col, ColumnView& c) {
    // A highlighted heading (over a selected cell) is drawn bold.
    QFont drawnFont = header.font();
    // Bold text is wider, so measuring with the bold font covers the widest state a heading can
    // take when a cell below it is selected.
    if (header.highlightSections()) drawnFont.setBold(true);
    // The style's header margin comes off all four sides before anything is compared. Without
    // wrapping the whole text must fit on one line: in a cell 80 wide with a margin of 4, a text
    // may be at most 72 wide.
    auto fits = [&](const QString& text, const QRect& cell, bool wraps) {
        const QFontMetrics font(drawnFont);
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin);
        const QRect inside = cell.adjusted(margin, margin, -margin, -margin);
        if (!wraps)
            return font.horizontalAdvance(text) <= inside.width() &&
                   font.height() <= inside.height();
        // Word wrap breaks between words, so one word wider than the cell is cut however tall the
        // header is. It has to be tested apart from the height.
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
            if (font.horizontalAdvance(word) > inside.width()) return false;
        // The rectangle is far taller than a header, so the height that comes back is what the
        // wrapped lines need, not what the cell offers. The width is kept at 1 or more for cells
        // narrower than their margins.
        const QRect needed = font.boundingRect(QRect(0, 0, std::max(1, inside.width()), 10000),
                                               Qt::AlignCenter | Qt::TextWordWrap, text);
        return needed.height() <= inside.height();
    };
    // Blank headings are left out altogether. Only the first heading that does not fit is kept in
    // cutHeading; later ones find headingsFit already false.
    auto add = [&](const QString& text, bool whole) {
        if (text.trimmed().isEmpty()) return;
        c.headings.push_back(text.toStdString());
        if (!whole && c.headingsFit) {
            c.headingsFit = false;
            c.cutHeading = text.toStdString();
        }
    };
    // A GridHeader can have several heading rows, and drawnHeaderCell reports text and fit for
    // each, so the measuring above is not used. It is asked for col + 1, while `col` here counts
    // from 0.
    if (auto* sheetHeader = dynamic_cast<GridHeader*>(&header)) {
        auto* table = qobject_cast<QTableView*>(&view);
        for (int h = 0; table && h < static_cast<int>(sheetHeader->rowHeights().size()); ++h)
            if (auto drawn = drawnHeaderCell(*table, col + 1, h)) add(drawn->text, drawn->textFits);
        // Leaving here means headingWordWidth stays untouched for a GridHeader.
        return;
    }
    const QString text = view.model()->headerData(col, Qt::Horizontal).toString();
    {
        // The narrowest width at which no word of the heading is cut: the widest word plus the
        // margin on both sides. Words of 40 and 55 with a margin of 4 give 55 + 8 = 63.
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin);
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
            c.headingWordWidth = std::max(
                c.headingWordWidth, QFontMetrics(drawnFont).horizontalAdvance(word) + 2 * margin);
    }
    // Whether a heading wraps is a flag within its alignment. The model's alignment for this
    // column wins, and the header's default counts only where the model gives none.
    const QVariant align = view.model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
    const bool wraps =
        (align.isValid() ? Qt::Alignment(align.toInt()) : header.defaultAlignment()) &
        Qt::TextWordWrap;
    // The cell is as tall as the whole header and takes its left edge and width from the section.
    const QRect cell(header.sectionViewportPosition(col), 0, header.sectionSize(col),
                     header.height());
    add(text, fits(text, cell, wraps));
}

}  // namespace

// Returns one entry per model column, hidden ones included, so an entry's place in the result is
// its model column number. Only top-level rows are measured; the children of tree rows do not
// count.
std::vector<ColumnView> tableColumns(const Form& form, const Control& control) {
    std::vector<ColumnView> columns;
    Binding* b = bindingOf(form, control);
    if (!b || !b->widget) return columns;
    auto* view = qobject_cast<QAbstractItemView*>(b->widget);
    // The bound widget may be a container with the view inside it, so its children are searched
    // when the widget is no item view itself.
    if (!view) view = b->widget->findChild<QAbstractItemView*>();
    if (!view || !view->model()) return columns;
    QAbstractItemModel* model = view->model();
    auto* table = qobject_cast<QTableView*>(view);
    auto* tree = qobject_cast<QTreeView*>(view);
    // What a cell's text has round it: the item view's text margins.
    const int margin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Decides what counts as a figure: "1,234.50" and "-7" do, while "12%", ".5" and "3 kg" do not
    // and go to otherCells.
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    // A text shows whole only where the cell's inside, less its grid line,
    // takes the text's full width, fractions of a pixel included.
    const int gridLine = table && table->showGrid() ? 1 : 0;
    // Rounds up so that a fraction of a pixel is not lost: an advance of 41.2 becomes 42, and 43
    // in a table that shows its grid.
    const auto textWidth = [gridLine](const QFont& font, const QString& text) {
        return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + gridLine;
    };
    // A plain list has no header, and a hidden header draws nothing, so in both cases the headings
    // are not measured.
    QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
    if (header && header->isHidden()) header = nullptr;
    for (int col = 0; col < model->columnCount(); ++col) {
        ColumnView c;
        c.header = model->headerData(col, Qt::Horizontal).toString().toStdString();
        c.hidden = table ? table->isColumnHidden(col) : tree ? tree->isColumnHidden(col) : false;
        // A view that is neither table nor tree has no column widths of its own; its full width
        // stands in.
        c.width = table ? table->columnWidth(col) : tree ? tree->columnWidth(col) : view->width();
        if (header && !c.hidden && c.width > 0) headingsOf(*view, *header, col, c);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, col);
            // A cell spanning several columns has more room than this column's width, so its text
            // would give a false need for the column.
            if (table && (table->isRowHidden(row) || table->columnSpan(row, col) > 1)) continue;
            const QString text = index.data(Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty()) continue;
            {
                // A cell's own font may set only some attributes, such as bold; resolve takes the
                // rest from the view's font.
                QFont font = view->font();
                if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
                    font = f.value<QFont>().resolve(view->font());
                const int needed = textWidth(font, text) + margin;
                // The comparison is strict, so among equally wide texts the first one met is the
                // one kept.
                if (needed > c.widestText) {
                    c.widestText = needed;
                    c.widestTextText = text.toStdString();
                }
            }
            if (!figure.match(text).hasMatch()) {
                ++c.otherCells;
                continue;
            }
            ++c.figureCells;
            // A cell with no alignment of its own reads as 0 here and is not counted as
            // right-aligned.
            if (Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight)
                ++c.figuresRightAligned;
            // Digits are counted without sign, commas or point, decimals included: "-12.5" has
            // three and makes the column one of large figures, "99" does not.
            int digits = 0;
            for (QChar ch : text) digits += ch.isDigit() ? 1 : 0;
            c.largeFigures = c.largeFigures || digits >= 3;
            // A leading zero followed by another digit marks a code rather than an amount: "007"
            // and "-012" do, "0" and "0.50" do not. One such cell is enough for the whole column.
            const QString unsignedText = text.startsWith('-') ? text.mid(1) : text;
            c.codeFigures = c.codeFigures || (unsignedText.size() > 1 && unsignedText[0] == '0' &&
                                              unsignedText[1].isDigit());
            QFont font = view->font();
            if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
                font = f.value<QFont>().resolve(view->font());
            const int needed = textWidth(font, text) + margin;
            if (needed > c.widestFigure) {
                c.widestFigure = needed;
                c.widestFigureText = text.toStdString();
            }
        }
        columns.push_back(c);
    }
    return columns;
}

// The viewport's width left over beside the shown columns: 500 less columns of 200 and 180 gives
// 120. Columns wider than the viewport give 0, not a negative number.
int tableSpareWidth(const Form& form, const Control& control) {
    Binding* b = bindingOf(form, control);
    if (!b || !b->widget) return 0;
    auto* view = qobject_cast<QTableView*>(b->widget);
    if (!view) view = b->widget->findChild<QTableView*>();
    if (!view || !view->model()) return 0;
    int spare = view->viewport()->width();
    for (int col = 0; col < view->model()->columnCount(); ++col)
        if (!view->isColumnHidden(col)) spare -= view->columnWidth(col);
    return std::max(0, spare);
}

// The counterpart of tableSpareWidth: by how much the shown columns exceed the viewport, so 560 in
// a viewport of 500 gives 60. It handles trees too; other views give 0.
int tableOverflow(const Form& form, const Control& control) {
    Binding* b = bindingOf(form, control);
    if (!b || !b->widget) return 0;
    auto* view = qobject_cast<QAbstractItemView*>(b->widget);
    if (!view) view = b->widget->findChild<QAbstractItemView*>();
    if (!view || !view->model()) return 0;
    int columns = 0;
    if (auto* table = qobject_cast<QTableView*>(view)) {
        for (int col = 0; col < view->model()->columnCount(); ++col)
            if (!table->isColumnHidden(col)) columns += table->columnWidth(col);
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        for (int col = 0; col < view->model()->columnCount(); ++col)
            if (!tree->isColumnHidden(col)) columns += tree->columnWidth(col);
    } else {
        return 0;
    }
    return std::max(0, columns - view->viewport()->width());
}

// Works for tree views only; other widgets get a default ListLook. Colours are read from a grabbed
// picture of the rows, so they are what was painted, not what the model asks for.
ListLook listLook(const Form& form, const Control& list) {
    ListLook look;
    auto* tree = qobject_cast<QTreeView*>(listWidget(form, list));
    if (!tree || !tree->model()) return look;
    const QImage rows = tree->viewport()->grab().toImage();
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        const QRect r = tree->visualRect(tree->model()->index(row, 0));
        // The list is not scrolled, so reading stops at the first row whose middle lies outside
        // the picture. The colour lists may therefore be shorter than the model.
        if (r.center().y() < 0 || r.center().y() >= rows.height()) break;
        // Sampled three pixels in from the right edge, at the row's middle and then at its last
        // line. A row whose last line is below the picture gets -1 there, which keeps both lists
        // the same length.
        look.rowColours.push_back(oleOfPixel(rows, rows.width() - 3, r.center().y()));
        look.rowLastLineColours.push_back(
            r.bottom() < rows.height() ? oleOfPixel(rows, rows.width() - 3, r.bottom()) : -1);
    }
    // A current row counts as framed only while the tree has the focus; otherwise framedRow keeps
    // its default.
    if (tree->hasFocus() && tree->currentIndex().isValid())
        look.framedRow = tree->currentIndex().row();
    QHeaderView* header = tree->header();
    if (header->isHidden() || header->count() == 0) return look;
    const QImage face = header->grab().toImage();
    // Looks down one line of pixels, five in from the right end of the first section. The header
    // is flat when the colours near the top, in the middle and near the bottom agree; for a height
    // of 24 these are y 2, 12 and 20.
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) - 5;
    const long top = oleOfPixel(face, x, 2);
    look.flatHeaders = top == oleOfPixel(face, x, face.height() / 2) &&
                       top == oleOfPixel(face, x, face.height() - 4);
    return look;
}

// Collects the distinct colours in a border `depth` pixels wide. With depth 2 on a picture 10
// wide, columns 0, 1, 8 and 9 count in full, and the others only in the top and bottom two lines.
// A depth of 0 gives an empty set.
std::set<long> edgeColours(const Form& form, const Control& control, int depth) {
    std::set<long> colours;
    Binding* b = bindingOf(form, control);
    if (!b || !b->widget) return colours;
    const QImage image = b->widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x < depth || y < depth || x >= image.width() - depth || y >= image.height() - depth)
                colours.insert(oleOfPixel(image, x, y));
    return colours;
}

// The result tells whether the clicked row is still in the model after the click, not whether it
// became selected.
bool clickListItem(const Form& form, const Control& list, int index, bool onCheckBox) {
    QAbstractItemView* view = listWidget(form, list);
    if (!view) return false;
    int column = 0;  // the first column shown
    // A hidden column has no rectangle to click, so the search passes over it. Views other than
    // trees and tables have no columns to hide here.
    auto hidden = [view](int c) {
        if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isColumnHidden(c);
        if (auto* table = qobject_cast<QTableView*>(view)) return table->isColumnHidden(c);
        return false;
    };
    while (column + 1 < view->model()->columnCount() && hidden(column)) ++column;
    const QModelIndex item = view->model()->index(index, column);
    view->scrollTo(item);
    QRect r = view->visualRect(item);
    QPoint at = r.center();
    if (onCheckBox) {
        // The check box's own rectangle, as the style draws it.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = r;
        // Without this flag the style takes the item to have no check box and gives no useful
        // rectangle for it.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        at = view->style()
                 ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view)
                 .center();
    }
    // A row dropped and added again leaves this index invalid; a row kept keeps it.
    const QPersistentModelIndex clicked(item);
    // Item views take mouse events on their viewport, and visualRect is in the viewport's
    // coordinates, so the point needs no mapping.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return clicked.isValid();
}

// True means the double click was sent, not that anything answered it. An index outside the rows
// or a view without a native window gives false.
bool doubleClickListItem(const Form& form, const Control& list, int index) {
    QAbstractItemView* view = listWidget(form, list);
    if (!view || index < 0 || index >= view->model()->rowCount()) return false;
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QWidget* viewport = view->viewport();
    QWindow* window = viewport->window()->windowHandle();
    if (!window) return false;
    // The click goes to the native window, so the point is mapped from the viewport to that
    // window.
    QTest::mouseDClick(window, Qt::LeftButton, {},
                       viewport->mapTo(viewport->window(), view->visualRect(item).center()));
    return true;
}

bool popupOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible();
}

// The calendar is looked for at any depth inside the popup, so a calendar wrapped in another popup
// widget is found too.
bool calendarOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() && popup->findChild<QCalendarWidget*>();
}

// Clicks the first node whose text matches exactly, at any level; further nodes with the same text
// are not considered.
bool clickTreeNode(const Form& form, const Control& tree, const std::string& text) {
    auto* view = qobject_cast<QTreeWidget*>(listWidget(form, tree));
    if (!view) return false;
    const auto found =
        view->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    // Each closed branch above the node opened by a click on its arrow.
    std::vector<QTreeWidgetItem*> above;
    // Gathered from the node's parent up to the root and then walked in reverse, since an inner
    // branch has no place on screen until the outer ones are open.
    for (QTreeWidgetItem* p = found.front()->parent(); p; p = p->parent()) above.push_back(p);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        if ((*it)->isExpanded()) continue;
        // Asked for afresh for each branch, as opening the one before shifts the rows below it.
        const QRect r = view->visualItemRect(*it);
        // The arrow is drawn in the indentation just left of the item's rectangle: with the left
        // edge at 40 and an indentation of 20, the click lands at x 30.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - view->indentation() / 2, r.center().y()));
        QApplication::processEvents();
        // A branch that stays closed after the click leaves the node out of reach, so the search
        // ends without clicking it.
        if (!(*it)->isExpanded()) return false;
    }
    view->scrollToItem(found.front());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(found.front()).center());
    return true;
}

// Lists rows from top to bottom, a parent before its children, and for each whether its text is
// whole. Children of closed branches are left out.
std::vector<TreeRowView> treeRows(const Form& form, const Control& tree) {
    std::vector<TreeRowView> rows;
    auto* view = qobject_cast<QTreeWidget*>(listWidget(form, tree));
    if (!view) return rows;
    const int inView = view->viewport()->width();
    // A std::function because the walk calls itself, which a plain lambda cannot do by its own
    // name.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // Where the row's text is drawn, cut at the tree's right edge, and
        // the room its text needs there.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualItemRect(item);
        option.text = item->text(0);
        const QVariant own = item->data(0, Qt::FontRole);
        // The style places the text by font and features, so the option must carry the item's own
        // font, wrapping and check box before the rectangle is asked for.
        option.font = own.isValid() ? own.value<QFont>().resolve(view->font()) : view->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.features = QStyleOptionViewItem::HasDisplay;
        if (view->wordWrap()) option.features |= QStyleOptionViewItem::WrapText;
        if (!item->data(0, Qt::CheckStateRole).isNull())
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
        QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
        const int margin =
            view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, view) + 1;
        // With a viewport 200 wide, a text rectangle ending at 230 and a margin of 3, the right
        // end becomes 199 - 3 = 196.
        text.setRight(std::min(text.right(), inView - 1) - margin);
        text.setLeft(text.left() + margin);
        // The height is practically unlimited, so the result is what the text needs. The test
        // below allows half a line over: a row 16 high with a line spacing of 18 takes up to 25,
        // so one line passes and two lines of 36 do not.
        const QRect needed = option.fontMetrics.boundingRect(
            QRect(0, 0, std::max(1, text.width()), 1 << 20),
            view->wordWrap() ? int(Qt::TextWordWrap) : 0, option.text);
        // A row a little lower than a line of its font still shows the line;
        // a line of a wrapped text left below it does not.
        rows.push_back(
            {option.text.toStdString(),
             needed.width() <= text.width() &&
                 needed.height() <= option.rect.height() + option.fontMetrics.lineSpacing() / 2});
        if (item->isExpanded())
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < view->topLevelItemCount(); ++i) walk(view->topLevelItem(i));
    return rows;
}

// A partly checked item and an item without a check box both count as not ticked, the latter
// because its missing state reads as 0.
bool listItemTicked(const Form& form, const Control& list, int index) {
    QAbstractItemView* view = listWidget(form, list);
    return view && view->model()->index(index, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

}  // namespace tds::ui::qt::testkit
