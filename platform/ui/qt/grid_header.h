#pragma once
// The column headers of a grid's table, drawn as the sheet has them, and what
// the sheet's texts need of the table. Internal to the frontend.
#include <QFont>
#include <QHeaderView>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QTableView;

namespace tds::grid {
class Sheet;
class Spread;
}  // namespace tds::grid

namespace tds::ui::qt {

// One or more header rows, each of its own height, header cells joined across
// columns, captions wrapped; the first row falls back to the column letters.
class GridHeader : public QHeaderView {
  public:
    GridHeader(grid::Spread& spread, QWidget* parent);
    // The heights of the header rows, in pixels.
    void rowHeights(std::vector<int> heights);
    const std::vector<int>& rowHeights() const { return heights_; }
    // The sheet shown.
    const grid::Sheet& sheet() const;

    // The text a header cell shows.
    static QString label(const grid::Sheet& sheet, int col, int headerRow);
    // Paints one header cell in the header's style.
    static void paintCell(QPainter* painter, const QWidget* widget, const QRect& rect,
                          const QString& text);
    // The cell of column `col` (from 1) in header row `headerRow`, in the
    // header's own coordinates, and its text: a joined cell spans its shown
    // columns and rows. Empty when the column or the row is not shown.
    std::optional<std::pair<QRect, QString>> cell(int col, int headerRow) const;
    // The columns (from 1) of the header cell over column `col` in the header
    // row the mouse last went down on: a caption joined over a head's
    // columns is all of them, another cell its own column.
    std::pair<int, int> pressedCellColumns(int col) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    grid::Spread& spread_;
    std::vector<int> heights_{1};
    int pressedRow_ = 0;  // the header row the mouse last went down on
};

// Gives a table the sheet's headers: a GridHeader, and the corner over the row
// headers showing the row-header column's captions ("Srlno", "Empid").
GridHeader* giveSheetHeaders(QTableView& view, grid::Spread& spread);

// What the sheet's texts need of its table, in pixels: measured again only
// when the sheet or the fonts it is drawn in changed.
struct Measured {
    std::uint64_t revision = 0;
    int sheet = 0;
    QFont cells, headers;
    std::vector<int> columns;  // by column (0: the row headers): the least width
};
// The least width of each column of the shown sheet (which the grid must
// address while this runs): its widest figure, as the table's delegate
// measures the cell, and the longest word of its header captions.
std::vector<int> neededWidths(QTableView& view, const grid::Spread& spread);
// The height of each header row: the model's, or what its captions need
// wrapped in their cells' widths, whichever is more.
std::vector<int> headerHeights(QTableView& view, const grid::Sheet& sheet);

// A header cell as the grid draws it (the test kit reads it): column from 1
// (0: the corner over the row headers), header row from 0; its place in the
// window, its text, and whether the text fits (no word cut, no line lost).
struct DrawnHeaderCell {
    QRect rect;
    QString text;
    bool textFits = true;
};
std::optional<DrawnHeaderCell> drawnHeaderCell(QTableView& view, int col, int headerRow);

}  // namespace tds::ui::qt
