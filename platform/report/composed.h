#pragma once
// A section composed for the page (inside the report engine; not for
// callers): what it draws, each piece with the span a page break may not
// cross, and the lists whose column headings come again where their rows run
// on. Measuring it (where its rows end, where its drawing ends), keeping what
// belongs together (a list's total with its last row, a block whole where it
// fits) and cutting it at a page break all work on positions in twips from
// the section's top, at the template's scale; none of them draws.
#include <cstddef>
#include <vector>

#include "platform/report/report_state.h"
#include "platform/report/template.h"

namespace tds::report::composing {

// What a section draws, before it is put on a page: its items placed
// relative to the section's top, after growing texts and subreport rows
// have pushed down what stands below them.
struct Piece {
    PageItem item;  // x on the page, y from the section's top
    // The span that stays on one page: a text line, a subreport row, a
    // subreport's header with its first row, a frame that fits on a page,
    // a block.
    double keepTop = 0, keepBottom = 0;
    bool splittable = false;  // a frame or ruling, drawn in parts across pages
    bool figure = false;      // an amount the line prints
    // A span that only holds what it covers together and draws nothing.
    bool keepsTogetherOnly = false;
    double designedY = 0;  // where its item stands in the section as designed
    // Part of a block too tall for a page, which breaks over pages: the page
    // it is first drawn on is where the first broken block begins.
    bool inPartedBlock = false;
};
// The rows of one subreport (or of a section's table) within a section,
// for the column headings that come again on each page the rows run on to.
struct Listing {
    double rowsTop = 0, rowsBottom = 0;
    double lastRowTop = 0;  // where its last row begins
    double headerHeight = 0;
    std::vector<Piece> header;  // y from the header's top
};
struct Composed {
    std::vector<Piece> pieces;
    std::vector<Listing> listings;
    double height = 0;
};

// Boxes and rulings taller than this are frames around other items and
// may be drawn in parts over a page break; smaller ones are cells, which
// stay whole with their row.
inline constexpr double kSplittableAbove = 1440;
inline constexpr double kNear = 0.5;  // twips: positions this close are equal

// ---- measuring ----

// The height of the rows of the lists within [top, bottom) beyond each
// list's first row: what a block needs at least is its lines with one
// row of each list.
double rowsBeyondTheFirst(const Composed& c, double top, double bottom);

// How tall the span from `top` to `bottom` would make what a page break
// may not cross: it and every span it reaches into, and theirs.
double extentWith(const Composed& c, double top, double bottom);

// The end of the row of a section that begins at `y` (a place that cuts
// no span): the first place below it that cuts no span that must stay
// whole. A row is what stands side by side (a line of a form, a
// subreport's row, a heading with what it keeps with); a row that draws
// no words (a ruling, empty cells) goes with the row below it.
double rowEnd(const Composed& c, double y);

// The ends of the rows of a section down to `y` (a place that cuts no
// span), top to bottom.
std::vector<double> rowEnds(const Composed& c, double y);

// Where what a section draws ends (below it, only space).
double contentEnd(const Composed& c);

// Whether `c` draws anything at all (not only space).
bool drawsAnything(const Composed& c);

// ---- keeping together ----

// The row that follows a list (its total, what closes it) stays on the
// page of the list's last row.
void keepWithLastRow(Composed& c, const Listing& l);

// The pieces [from, to) stay on the page of the span just above them (a
// list's last row above its total): their span reaches up to its top.
void keepWithSpanAbove(Composed& c, std::size_t from, std::size_t to);

// The section's table: its column headings (copied to head each page
// its rows run on to) and the rows below them down to its end.
const Listing* addTable(Composed& c, const ColumnHeadingsDef& t);

// Holds [top, bottom) together when that, with what it joins, fits in
// `room`.
bool holdIfFits(Composed& c, double top, double bottom, double room);

// ---- cutting at a page break ----

void append(Composed& to, Composed from, double dy);

// Where a section that does not fit in `room` breaks (0: none of it
// stays on this page), keeping together what belongs together: its last
// row (a total, a closing line) never goes on alone but takes the row
// above along, and its first row (a heading) never stays alone at the
// foot of a page that holds more than the headings above it. A row that
// is a block (one kept whole) stands alone where it must.
double cutAt(const Composed& c, double room, bool headingsAbove);

// Where a section breaks on a page that holds nothing else of the body
// when no place above `room` will do (a span taller than a whole page, or
// margins that leave no room): at the room, or below the section's first
// row when that lies lower, so that every page takes some of it.
double forcedCut(const Composed& c, double room);

// Splits a section at `cut`: what lies above stays in `c`, the rest comes
// back as the part that continues on the next page, headed by the header
// of a subreport whose rows run over the cut. Frames over the cut are
// drawn in two parts, or in one where nothing stands in the other: a
// frame closes above the cut when nothing of it goes on, and begins below
// it when nothing of it stands above. With `force`, whatever reaches over
// the cut stays above it (a span taller than a whole page).
Composed splitAt(Composed& c, double cut, bool force);

}  // namespace tds::report::composing
