// The grid's column headers: header rows and joined captions painted in the
// header's style, the corner's captions, and the measuring that keeps
// figures and captions whole.
#include "platform/ui/qt/grid_header.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/grid/spread.h"
#include "platform/ui/qt/qt_frontend.h"

namespace tds::ui::qt {

using grid::Spread;

GridHeader::GridHeader(Spread& spread, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), spread_(spread) {
    setSectionsClickable(true);
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
}

void GridHeader::rowHeights(std::vector<int> heights) {
    if (heights == heights_) return;
    heights_ = std::move(heights);
    int total = 0;
    for (int h : heights_) total += h;
    setFixedHeight(std::max(1, total));
    viewport()->update();
}

const grid::Sheet& GridHeader::sheet() const {
    return spread_.sheetAt(spread_.ActiveSheet());
}

QString GridHeader::label(const grid::Sheet& sheet, int col, int headerRow) {
    return QString::fromStdString(headerRow == 0 ? sheet.columnHeader(col)
                                                 : sheet.headerText(col, headerRow));
}

void GridHeader::paintCell(QPainter* painter, const QWidget* widget, const QRect& rect,
                           const QString& text) {
    // A column or header row of no width or height (hidden by its size) has
    // nothing to show; the style would paint it through an empty pixmap.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    QStyleOptionHeader option;
    option.initFrom(widget);
    option.rect = rect;
    option.text = text;
    option.textAlignment = Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap);
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Raised;
    widget->style()->drawControl(QStyle::CE_Header, &option, painter, widget);
}

std::optional<std::pair<QRect, QString>> GridHeader::cell(int col, int headerRow) const {
    const grid::Sheet& shown = sheet();
    const int rows = static_cast<int>(heights_.size());
    if (col < 1 || col > count() || headerRow < 0 || headerRow >= rows) return std::nullopt;
    int first = col, last = col, top = headerRow, bottom = headerRow;
    if (const grid::Span* span = shown.headerSpanAt(col, headerRow)) {
        first = span->col;
        last = std::min(count(), span->col + span->numCols - 1);
        top = span->row;
        bottom = std::min(rows - 1, span->row + span->numRows - 1);
    }
    int left = -1, right = -1;
    for (int c = first; c <= last; ++c) {
        if (isSectionHidden(c - 1)) continue;
        const int x = sectionViewportPosition(c - 1);
        if (left < 0) left = x;
        right = x + sectionSize(c - 1);
    }
    if (left < 0) return std::nullopt;
    int y = 0;
    for (int h = 0; h < top; ++h) y += heights_[static_cast<std::size_t>(h)];
    int height = 0;
    for (int h = top; h <= bottom; ++h) height += heights_[static_cast<std::size_t>(h)];
    return std::pair{QRect(left, y, right - left, height), label(shown, first, top)};
}

std::pair<int, int> GridHeader::pressedCellColumns(int col) const {
    if (const grid::Span* span = sheet().headerSpanAt(col, pressedRow_))
        return {span->col, span->col + span->numCols - 1};
    return {col, col};
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    // Which header row: the press selects what the cell under it joins.
    const int rows = static_cast<int>(heights_.size());
    pressedRow_ = rows - 1;
    int y = static_cast<int>(event->position().y());
    for (int h = 0; h < rows; ++h) {
        const int height = heights_[static_cast<std::size_t>(h)];
        if (y < height) {
            pressedRow_ = h;
            break;
        }
        y -= height;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::paintSection(QPainter* painter, const QRect&, int logical) const {
    for (int h = 0; h < static_cast<int>(heights_.size()); ++h) {
        // A joined cell is painted with its first row.
        const grid::Span* span = sheet().headerSpanAt(logical + 1, h);
        if (span && span->row != h) continue;
        if (auto drawn = cell(logical + 1, h))
            paintCell(painter, this, drawn->first, drawn->second);
    }
}

QSize GridHeader::sectionSizeFromContents(int logical) const {
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    size.setHeight(height());
    return size;
}

namespace {

// The corner over the row headers shows the row-header column's header texts
// ("Srlno", "Empid"), one per header row.
class CornerPainter : public QObject {
  public:
    CornerPainter(QAbstractButton* corner, GridHeader& header)
        : QObject(corner), corner_(corner), header_(header) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return true;  // a caption, not the table's select-all button
            case QEvent::Paint:
                break;
            default:
                return false;
        }
        // The corner's captions in the headers' font, as the row headers' width is measured.
        if (corner_->font() != header_.font()) corner_->setFont(header_.font());
        QPainter painter(corner_);
        int top = 0;
        for (std::size_t h = 0; h < header_.rowHeights().size(); ++h) {
            const int height = header_.rowHeights()[h];
            const QRect cell(
                0, top, corner_->width(),
                h + 1 == header_.rowHeights().size() ? corner_->height() - top : height);
            GridHeader::paintCell(
                &painter, corner_, cell,
                QString::fromStdString(header_.sheet().headerText(0, static_cast<int>(h))));
            top += height;
        }
        return true;
    }

  private:
    QAbstractButton* corner_;
    GridHeader& header_;
};

// A number as the grid shows it: digits, separators, a sign or brackets.
bool isFigure(const std::string& text) {
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr(",.-+() ", c))
            return false;
    }
    return digit;
}

}  // namespace

// Gives a table the sheet's headers: its own header rows and its corner texts.
GridHeader* giveSheetHeaders(QTableView& view, Spread& spread) {
    auto* header = new GridHeader(spread, &view);
    view.setHorizontalHeader(header);
    if (auto* corner = view.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->installEventFilter(new CornerPainter(corner, *header));
    }
    return header;
}

// The least width of each column: its widest figure or button caption, as the
// table's delegate measures the cell, and the longest word of its own header
// captions.
std::vector<int> neededWidths(QTableView& view, const Spread& spread) {
    const grid::Sheet& sheet = spread.sheet();
    std::vector<int> widths(static_cast<std::size_t>(sheet.maxCols()) + 1, 0);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QFontMetrics headerFont(view.horizontalHeader()->font());
    const int headerMargin = 2 * view.style()->pixelMetric(QStyle::PM_HeaderMargin) + 2;
    for (int col = 1; col <= sheet.maxCols(); ++col) {
        if (sheet.colHidden(col)) continue;
        // The longest figures: digits are as wide as one another, so only the
        // longest few texts are measured.
        std::size_t longest = 0;
        std::map<std::string, int> candidates;  // text -> a row holding it
        for (int row = 1; row <= sheet.maxRows(); ++row) {
            if (sheet.rowHidden(row)) continue;
            // A button's caption is drawn whole like a figure.
            const grid::CellFormat& format = spread.cellFormat(col, row);
            const bool button = format.type == grid::CellTypeButton;
            const std::string text = button ? format.buttonText : spread.GetText(col, row);
            if (text.size() + 1 < longest || !(button || isFigure(text))) continue;
            if (text.size() > longest) {
                longest = text.size();
                std::erase_if(candidates,
                              [&](const auto& c) { return c.first.size() + 1 < longest; });
            }
            if (candidates.size() < 16) candidates.emplace(text, row);
        }
        int width = 0;
        for (const auto& [text, row] : candidates) {
            const QModelIndex index = view.model()->index(row - 1, col - 1);
            QStyleOptionViewItem cell = option;
            const QVariant font = index.data(Qt::FontRole);
            cell.font = font.canConvert<QFont>() ? font.value<QFont>() : view.font();
            width = std::max(width, view.itemDelegate()->sizeHint(cell, index).width() + 1);
        }
        for (int h = 0; h < sheet.colHeaderRows(); ++h) {
            if (sheet.headerSpanAt(col, h)) continue;
            const QString caption = GridHeader::label(sheet, col, h);
            for (const QString& word : caption.split(' ', Qt::SkipEmptyParts))
                width = std::max(width, headerFont.horizontalAdvance(word) + headerMargin);
        }
        widths[static_cast<std::size_t>(col)] = width;
    }
    // The row headers: their widest label (a row's number, mostly) and the
    // longest word of the corner's captions above them.
    const QFontMetrics rowFont(view.verticalHeader()->font());
    int rowHeaders = 0;
    for (int row = 1; row <= sheet.maxRows(); ++row)
        if (!sheet.rowHidden(row))
            rowHeaders =
                std::max(rowHeaders,
                         rowFont.horizontalAdvance(QString::fromStdString(sheet.rowHeader(row))) +
                             headerMargin);
    for (int h = 0; h < sheet.colHeaderRows(); ++h)
        for (const QString& word :
             QString::fromStdString(sheet.headerText(0, h)).split(' ', Qt::SkipEmptyParts))
            rowHeaders = std::max(rowHeaders, headerFont.horizontalAdvance(word) + headerMargin);
    widths[0] = rowHeaders;
    return widths;
}

// The height of each header row: the model's, or what its captions need
// wrapped in their cells' widths, whichever is more.
std::vector<int> headerHeights(QTableView& view, const grid::Sheet& sheet) {
    const QFontMetrics font(view.horizontalHeader()->font());
    const int margin = view.style()->pixelMetric(QStyle::PM_HeaderMargin);
    std::vector<int> heights;
    for (int h = 0; h < sheet.colHeaderRows(); ++h) {
        int height = std::max(twipsToPixels(sheet.headerRowHeight(h), view.logicalDpiY()),
                              font.height() + 2 * margin);
        for (int col = 0; col <= sheet.maxCols(); ++col) {
            int width = col == 0 ? view.verticalHeader()->width() : view.columnWidth(col - 1);
            if (col > 0 && view.isColumnHidden(col - 1)) continue;
            int anchor = col;
            if (const grid::Span* span = sheet.headerSpanAt(col, h)) {
                if (span->col != col || span->numRows != 1) continue;
                width = 0;
                for (int c = span->col; c < span->col + span->numCols && c <= sheet.maxCols(); ++c)
                    if (!view.isColumnHidden(c - 1)) width += view.columnWidth(c - 1);
                anchor = span->col;
            }
            const QString caption = col == 0 ? QString::fromStdString(sheet.headerText(0, h))
                                             : GridHeader::label(sheet, anchor, h);
            if (caption.isEmpty() || width <= 2 * margin) continue;
            const QRect needed = font.boundingRect(QRect(0, 0, width - 2 * margin, 10000),
                                                   Qt::AlignCenter | Qt::TextWordWrap, caption);
            height = std::max(height, needed.height() + 2 * margin);
        }
        heights.push_back(height);
    }
    return heights;
}
std::optional<DrawnHeaderCell> drawnHeaderCell(QTableView& view, int col, int headerRow) {
    auto* header = dynamic_cast<GridHeader*>(view.horizontalHeader());
    if (!header) return std::nullopt;
    DrawnHeaderCell drawn;
    QFont drawnIn = header->font();
    if (col == 0) {
        // The corner: one cell per header row, over the row headers.
        auto* corner = view.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
        const auto& heights = header->rowHeights();
        if (!corner || headerRow < 0 || headerRow >= static_cast<int>(heights.size()))
            return std::nullopt;
        int top = 0;
        for (int h = 0; h < headerRow; ++h) top += heights[static_cast<std::size_t>(h)];
        drawn.rect = QRect(corner->mapTo(view.window(), QPoint(0, top)),
                           QSize(corner->width(), heights[static_cast<std::size_t>(headerRow)]));
        drawn.text = QString::fromStdString(header->sheet().headerText(0, headerRow));
        drawnIn = corner->font();
    } else {
        auto cell = header->cell(col, headerRow);
        if (!cell) return std::nullopt;
        drawn.rect = QRect(header->viewport()->mapTo(view.window(), cell->first.topLeft()),
                           cell->first.size());
        drawn.text = cell->second;
    }
    // Fits: every word within the cell's width, every wrapped line within its height.
    const QFontMetrics font(drawnIn);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin);
    const QRect inside = drawn.rect.adjusted(margin, margin, -margin, -margin);
    for (const QString& word : drawn.text.split(' ', Qt::SkipEmptyParts))
        drawn.textFits = drawn.textFits && font.horizontalAdvance(word) <= inside.width();
    const QRect needed = font.boundingRect(QRect(0, 0, std::max(1, inside.width()), 10000),
                                           Qt::AlignCenter | Qt::TextWordWrap, drawn.text);
    drawn.textFits = drawn.textFits && needed.height() <= inside.height();
    return drawn;
}

}  // namespace tds::ui::qt
