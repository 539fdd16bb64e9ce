// The grid's own workbook file: JSON of the sheets, their cells and formats.
//
//   {"format": "kestrum-grid", "version": 1, "activeSheet": 1,
//    "formats": [ {cell format}, ... ],            shared by index
//    "sheets": [ {"name", "visible", "protect", "maxRows", "maxCols",
//                 "colsFrozen", "rowsFrozen", "colHeaderRows"?,
//                 "headers": [[col, headerRow, text]],    header rows below row 0
//                 "headerHeights": [[headerRow, twips]],
//                 "headerSpans": [[col, headerRow, numCols, numRows]],
//                 "columns": [{"col", "width"?, "hidden"?, "format"?}],
//                 "rows": [{"row", "height"?, "hidden"?}],
//                 "spans": [[col, row, numCols, numRows]],
//                 "cells": [{"col", "row", "value"?, "format"?, "combo"?}]} ]}
//
// A value is a JSON string (text), number, boolean, or {"date": serial}.
// Reading checks every number against the sheet it belongs to, so a damaged
// or hand-edited file is refused with the reason instead of being half read.
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/grid/spread.h"
#include "platform/os/files.h"
#include "platform/vb/date.h"
#include "platform/vb/vb_error.h"

namespace tds::grid {

namespace {

using nlohmann::json;

// Limits on what a file may declare, checked by integerWithin before a sheet allocates anything
// for the declared size. Row 0 and column 0 are headers on top of these counts, so a sheet with
// kMaxCols columns has 16385 column slots.
constexpr int kMaxSheets = 256;
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr std::size_t kMaxComboItems = 100000;
// Cells are stored row by row up to the last one written: a file may not make
// the grid hold more than this many, whatever few entries it lists.
constexpr std::size_t kMaxStoredCells = 5000000;

// Marked noreturn so that a reader can end on a refusal without returning a value, as readValue
// does, and so that code after a check can rely on the check having passed.
[[noreturn]] void refuse(const std::string& why) {
    throw vb::VbError(32000, "Not a valid grid file: " + why);
}

// The explicit array fixes the order [style, color], which readFormat takes apart by position.
json borderJson(const Border& b) {
    return json::array({b.style, b.color});
}

// The fields in the initializer are written whatever their value; the ones below it appear just
// when set, and readFormat gives an absent one false or 0. A field added to CellFormat needs a
// line both here and in readFormat, or it is lost between saving and loading.
json formatJson(const CellFormat& f) {
    json j = {{"type", f.type},
              {"locked", f.locked},
              {"backColor", f.backColor},
              {"foreColor", f.foreColor},
              {"bold", f.bold},
              {"hAlign", f.hAlign},
              {"note", f.note},
              {"borders", json::array({borderJson(f.borders[0]), borderJson(f.borders[1]),
                                       borderJson(f.borders[2]), borderJson(f.borders[3])})},
              {"comboItems", f.comboItems},
              {"checkText", f.checkText},
              {"buttonText", f.buttonText},
              {"mask", f.mask}};
    if (f.backColorSet) j["backColorSet"] = true;
    if (f.multiLine) j["multiLine"] = true;
    if (f.dateMin != 0) j["dateMin"] = f.dateMin;
    if (f.dateMax != 0) j["dateMax"] = f.dateMax;
    return j;
}

// Booleans and dates are tested before plain numbers so that they keep their own JSON form. A
// number goes out as a double and comes back from readValue as a double, whatever numeric kind the
// cell held.
json valueJson(const vb::Variant& v) {
    if (v.isBoolean()) return v.toBool();
    if (v.isDate()) return json{{"date", v.toDouble()}};
    if (v.isNumber()) return v.toDouble();
    return v.toString();
}

// The whole number `j[key]`, `fallback` when the key is absent; a file that
// gives another kind of value or one outside [low, high] is refused.
int integerWithin(const json& j, const char* key, int low, int high, int fallback) {
    // The fallback is returned without a range check, so a caller may pass one outside [low, high]
    // to recognise an absent key, as the version check does with 0.
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_number_integer()) refuse(std::string("\"") + key + "\" is not a whole number");
    long long n = v.get<long long>();
    // The comparison is made on the wide type before narrowing to int: 4294967297 is refused
    // instead of wrapping to 1. When high is below low, no number passes, which is how a format
    // index is refused in a file without formats (range 0 to -1).
    if (n < low || n > high) refuse(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(n);
}

// Takes the value itself and not a key, because a border holds its colour as an array element and
// has no key for it.
long colour(const json& v) {
    if (!v.is_number_integer()) refuse("a colour is not a whole number");
    long long n = v.get<long long>();
    if (n < 0 || n > 0xFFFFFFFFLL) refuse("a colour is out of range");
    return static_cast<long>(n);
}

std::string text(const json& j, const char* key) {
    if (!j.contains(key)) return "";
    if (!j.at(key).is_string()) refuse(std::string("\"") + key + "\" is not a text");
    return j.at(key).get<std::string>();
}

// Just JSON true and false are accepted; a hand-written 1 or "true" is refused.
bool flag(const json& j, const char* key, bool fallback) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_boolean()) refuse(std::string("\"") + key + "\" is not true or false");
    return j.at(key).get<bool>();
}

// A date bound: a whole day serial within the years 100 to 9999, 0 when none.
double day(const json& j, const char* key) {
    if (!j.contains(key)) return 0;
    const json& v = j.at(key);
    // The range is tested first, so the conversion to long long that follows is always defined.
    // That conversion drops a fraction: 45000.5 becomes 45000, differs from the original and is
    // refused.
    if (!v.is_number() || v.get<double>() < -657434 || v.get<double>() > 2958465 ||
        v.get<double>() != static_cast<double>(static_cast<long long>(v.get<double>())))
        refuse(std::string("\"") + key + "\" is not a day");
    return v.get<double>();
}

// Returns a reference into j, so j must outlive its use. The empty array for an absent key is
// static because a local one would be gone when the caller starts its loop.
const json& list(const json& j, const char* key) {
    static const json empty = json::array();
    if (!j.contains(key)) return empty;
    if (!j.at(key).is_array()) refuse(std::string("\"") + key + "\" is not a list");
    return j.at(key);
}

// Starts from a default CellFormat and overwrites what the entry gives, so an entry of {} is valid
// and yields an edit cell with default settings.
CellFormat readFormat(const json& j) {
    if (!j.is_object()) refuse("a format is not an object");
    CellFormat f;
    f.type = integerWithin(j, "type", 0, 100, CellTypeEdit);
    f.locked = flag(j, "locked", false);
    // An absent colour keeps the default of CellFormat; there is no fallback number to repeat
    // here.
    if (j.contains("backColor")) f.backColor = colour(j.at("backColor"));
    f.backColorSet = flag(j, "backColorSet", false);
    if (j.contains("foreColor")) f.foreColor = colour(j.at("foreColor"));
    f.bold = flag(j, "bold", false);
    f.hAlign = integerWithin(j, "hAlign", TypeHAlignByKind, TypeHAlignCenter, TypeHAlignByKind);
    f.multiLine = flag(j, "multiLine", false);
    f.note = text(j, "note");
    const json& borders = list(j, "borders");
    // This limit protects the index into f.borders below, which has four sides. A shorter list is
    // accepted and leaves the remaining sides at their defaults.
    if (borders.size() > 4) refuse("a format has more than four borders");
    for (std::size_t i = 0; i < borders.size(); ++i) {
        const json& b = borders[i];
        if (!b.is_array() || b.size() != 2 || !b[0].is_number_integer())
            refuse("a border is not [style, colour]");
        long long style = b[0].get<long long>();
        if (style < 0 || style > 100) refuse("a border style is out of range");
        f.borders[i] = Border{static_cast<int>(style), colour(b[1])};
    }
    const json& items = list(j, "comboItems");
    // The length is checked before the first entry is copied, so an oversized list costs no
    // further memory.
    if (items.size() > kMaxComboItems) refuse("a drop-down list is too long");
    for (const json& item : items) {
        if (!item.is_string()) refuse("a drop-down entry is not a text");
        f.comboItems.push_back(item.get<std::string>());
    }
    f.checkText = text(j, "checkText");
    f.buttonText = text(j, "buttonText");
    f.mask = text(j, "mask");
    f.dateMin = day(j, "dateMin");
    f.dateMax = day(j, "dateMax");
    return f;
}

// Chooses the kind of Variant from the JSON type alone. Whole and fractional numbers both become
// doubles, and a JSON null gives an empty value.
vb::Variant readValue(const json& v) {
    if (v.is_string()) return vb::Variant(v.get<std::string>());
    if (v.is_boolean()) return vb::Variant(v.get<bool>());
    if (v.is_number()) {
        double d = v.get<double>();
        if (!std::isfinite(d)) refuse("a number is not finite");
        return vb::Variant(d);
    }
    // The object must have "date" as its single key. For example {"date": 46112} is a date, while
    // the same object with a second key falls through to the refusal at the end.
    if (v.is_object() && v.size() == 1 && v.contains("date") && v.at("date").is_number()) {
        double serial = v.at("date").get<double>();
        if (!std::isfinite(serial) || std::fabs(serial) > 3e6) refuse("a date is out of range");
        return vb::Variant(vb::Date{serial});
    }
    if (v.is_null()) return vb::Variant();
    refuse("a cell value is neither text, number, true/false nor a date");
}

// A sheet's header rows below row 0: their texts, heights and spans.
void readHeaderRows(const json& sj, Sheet& sh) {
    // Header rows count from 0, so this is 0 for a sheet with a single header row and 1 for a
    // sheet with two.
    const int lastHeader = sh.colHeaderRows() - 1;
    for (const json& hj : list(sj, "headers")) {
        if (!hj.is_array() || hj.size() != 3 || !hj[2].is_string())
            refuse("a header is not [col, headerRow, text]");
        // integerWithin looks values up by key, so the array elements are given short names to
        // pass through the same checks. These names are also what a refusal message quotes.
        json named = {{"c", hj[0]}, {"h", hj[1]}};
        // Row 0 is not allowed here because its texts are ordinary cells and arrive with "cells".
        // With a single header row the range becomes 1 to 1, and Sheet::headerText then ignores
        // the entry, since row 1 is not below colHeaderRows.
        sh.headerText(integerWithin(named, "c", 0, sh.maxCols(), 0),
                      integerWithin(named, "h", 1, std::max(1, lastHeader), 1),
                      hj[2].get<std::string>());
    }
    for (const json& hj : list(sj, "headerHeights")) {
        if (!hj.is_array() || hj.size() != 2 || !hj[1].is_number() || !(hj[1].get<double>() >= 0))
            refuse("a header height is not [headerRow, twips]");
        json named = {{"h", hj[0]}};
        sh.headerRowHeight(integerWithin(named, "h", 1, std::max(1, lastHeader), 1),
                           hj[1].get<double>());
    }
    for (const json& span : list(sj, "headerSpans")) {
        if (!span.is_array() || span.size() != 4)
            refuse("a header span is not [col, headerRow, numCols, numRows]");
        json named = {{"c", span[0]}, {"h", span[1]}, {"nc", span[2]}, {"nr", span[3]}};
        // The start is read first because it limits the size. With 12 columns and a start at
        // column 2, numCols may be at most 12 - 2 + 1 = 11, which ends the span exactly on column
        // 12.
        int c = integerWithin(named, "c", 0, sh.maxCols(), 0),
            h = integerWithin(named, "h", 0, lastHeader, 0);
        sh.addHeaderSpan(Span{c, h, integerWithin(named, "nc", 1, sh.maxCols() - c + 1, 1),
                              integerWithin(named, "nr", 1, lastHeader - h + 1, 1)});
    }
}

// A sheet's rows (heights, hidden) and its cell spans.
void readRowsAndSpans(const json& sj, Sheet& sh) {
    for (const json& rj : list(sj, "rows")) {
        if (!rj.is_object()) refuse("a row is not an object");
        int r = integerWithin(rj, "row", 0, sh.maxRows(), 0);
        // A height is set just when the entry gives one; otherwise the row keeps following the
        // standard height.
        if (rj.contains("height")) {
            if (!rj.at("height").is_number() || !(rj.at("height").get<double>() >= 0))
                refuse("a height is not a size");
            sh.rowHeight(r, rj.at("height").get<double>());
        }
        sh.rowHidden(r, flag(rj, "hidden", false));
    }
    for (const json& span : list(sj, "spans")) {
        if (!span.is_array() || span.size() != 4)
            refuse("a span is not [col, row, numCols, numRows]");
        json named = {{"c", span[0]}, {"r", span[1]}, {"nc", span[2]}, {"nr", span[3]}};
        // Same rule as for header spans, now against the cell area: on a sheet 9 columns wide, a
        // span starting at column 1 may cover 9 columns, so [1, 1, 20, 1] is refused.
        int c = integerWithin(named, "c", 0, sh.maxCols(), 0),
            r = integerWithin(named, "r", 0, sh.maxRows(), 0);
        sh.addSpan(Span{c, r, integerWithin(named, "nc", 1, sh.maxCols() - c + 1, 1),
                        integerWithin(named, "nr", 1, sh.maxRows() - r + 1, 1)});
    }
}

// A sheet as its entry declares it, without its contents yet.
Sheet declaredSheet(const json& sj) {
    if (!sj.is_object()) refuse("a sheet is not an object");
    // The size must be set before anything else, since the frozen counts below and the positions
    // read later are checked against sh.maxCols() and sh.maxRows(). Absent sizes mean 0, which
    // leaves a sheet of headers alone.
    Sheet sh(text(sj, "name"), 0, integerWithin(sj, "maxCols", 0, kMaxCols, 0));
    sh.maxRows(integerWithin(sj, "maxRows", 0, kMaxRows, 0));
    sh.visible(flag(sj, "visible", true));
    sh.protect(flag(sj, "protect", false));
    sh.colsFrozen(integerWithin(sj, "colsFrozen", 0, sh.maxCols(), 0));
    sh.rowsFrozen(integerWithin(sj, "rowsFrozen", 0, sh.maxRows(), 0));
    // Has to be done before readHeaderRows, because the sheet drops header texts, heights and
    // spans for rows it does not have yet.
    sh.colHeaderRows(integerWithin(sj, "colHeaderRows", 1, Sheet::kMaxHeaderRows, 1));
    return sh;
}

}  // namespace

// Walks the sheets in order and collects the shared formats on the way, so "formats" is complete
// just after the last sheet. Cells and columns refer to it by index.
std::string Spread::saveToText() const {
    json formats = json::array();
    // Keyed by address, not by content: a format shared by many cells is written once, while equal
    // formats held in separate objects get an entry each.
    std::map<const CellFormat*, int> formatIndex;
    auto indexOf = [&](const FormatPtr& f) {
        // The candidate index is the current length of the list, which is where push_back then
        // puts a new format. For a known format emplace changes nothing and the earlier index is
        // returned.
        auto [it, added] = formatIndex.emplace(f.get(), static_cast<int>(formats.size()));
        if (added) formats.push_back(formatJson(*f));
        return it->second;
    };
    json sheets = json::array();
    for (const grid::Sheet& sh : state_.sheets) {
        json columns = json::array(), rows = json::array(), spans = json::array(),
             cells = json::array();
        // Runs from 0 to maxCols_ inclusive, so the row header column keeps its width and format
        // too.
        for (int c = 0; c <= sh.maxCols_; ++c) {
            json col = {{"col", c}};
            if (auto it = sh.colWidths_.find(c); it != sh.colWidths_.end())
                col["width"] = it->second;
            if (sh.colHidden(c)) col["hidden"] = true;
            if (sh.colFormats_[static_cast<std::size_t>(c)])
                col["format"] = indexOf(sh.colFormats_[static_cast<std::size_t>(c)]);
            // An entry with just its "col" says nothing beyond the defaults and is left out; size
            // 1 is that lone key.
            if (col.size() > 1) columns.push_back(col);
        }
        for (int r = 0; r <= sh.maxRows_; ++r) {
            json row = {{"row", r}};
            if (auto it = sh.rowHeights_.find(r); it != sh.rowHeights_.end())
                row["height"] = it->second;
            if (sh.rowHidden(r)) row["hidden"] = true;
            if (row.size() > 1) rows.push_back(row);
        }
        for (const Span& s : sh.spans_)
            spans.push_back(json::array({s.col, s.row, s.numCols, s.numRows}));
        json headers = json::array(), headerHeights = json::array(), headerSpans = json::array();
        // The map key is (headerRow, col), while the file puts the column first, hence the swapped
        // order.
        for (const auto& [at, headerText] : sh.headerTexts_)
            headers.push_back(json::array({at.second, at.first, headerText}));
        for (const auto& [h, twips] : sh.headerHeights_)
            headerHeights.push_back(json::array({h, twips}));
        for (const Span& s : sh.headerSpans_)
            headerSpans.push_back(json::array({s.col, s.row, s.numCols, s.numRows}));
        // Rows are stored up to their last written cell and may differ in length, so the loops
        // follow the storage and not the declared size.
        for (std::size_t r = 0; r < sh.rows_.size(); ++r) {
            for (std::size_t c = 0; c < sh.rows_[r].size(); ++c) {
                const Cell& cell = sh.rows_[r][c];
                // Such a slot exists just because a cell further right was written; leaving it out
                // keeps wide, sparse rows small in the file.
                if (cell.value.isEmpty() && !cell.format) continue;
                json j = {{"col", c}, {"row", r}};
                // A Null gets an entry without "value", so it comes back as Empty.
                if (!cell.value.isEmpty() && !cell.value.isNull())
                    j["value"] = valueJson(cell.value.toVariant());
                if (cell.format) j["format"] = indexOf(sh.cellFormat(cell));
                if (cell.comboIndex >= 0) j["combo"] = cell.comboIndex;
                cells.push_back(std::move(j));
            }
        }
        sheets.push_back({{"name", sh.name()},
                          {"visible", sh.visible()},
                          {"protect", sh.protect()},
                          {"maxRows", sh.maxRows()},
                          {"maxCols", sh.maxCols()},
                          {"colsFrozen", sh.colsFrozen()},
                          {"rowsFrozen", sh.rowsFrozen()},
                          {"colHeaderRows", sh.colHeaderRows()},
                          {"headers", headers},
                          {"headerHeights", headerHeights},
                          {"headerSpans", headerSpans},
                          {"columns", columns},
                          {"rows", rows},
                          {"spans", spans},
                          {"cells", cells}});
    }
    json file = {{"format", "kestrum-grid"},
                 {"version", 1},
                 {"activeSheet", state_.activeSheet},
                 {"formats", formats},
                 {"sheets", sheets}};
    // nlohmann's default object type keeps its keys sorted, so the order in which keys are set
    // above does not affect the text.
    return file.dump(1);
}

// Builds a complete new State and replaces state_ in the last statement. A refusal anywhere before
// that leaves the open workbook as it was.
void Spread::loadFromText(const std::string& content) {
    // The last argument turns off the parser's own exceptions; bad JSON gives a discarded value
    // instead, so the caller sees the same VbError as for other damage.
    json file = json::parse(content, nullptr, false);
    if (file.is_discarded() || !file.is_object()) refuse("it is not a JSON object");
    if (text(file, "format") != "kestrum-grid") refuse("its \"format\" is not \"kestrum-grid\"");
    // An absent version reads as 0 and fails the comparison; any other version fails the range
    // check inside integerWithin.
    if (integerWithin(file, "version", 1, 1, 0) != 1) refuse("its version is not 1");
    std::vector<FormatPtr> formats;
    for (const json& f : list(file, "formats"))
        formats.push_back(std::make_shared<const CellFormat>(readFormat(f)));
    // An absent "format" gives a null pointer, which means no own format. Entries with the same
    // index share one CellFormat object.
    auto formatAt = [&](const json& j) -> FormatPtr {
        if (!j.contains("format")) return nullptr;
        int i = integerWithin(j, "format", 0, static_cast<int>(formats.size()) - 1, 0);
        return formats[static_cast<std::size_t>(i)];
    };
    const json& sheetList = list(file, "sheets");
    if (sheetList.empty() || sheetList.size() > static_cast<std::size_t>(kMaxSheets))
        refuse("it must hold 1 to 256 sheets");

    State loaded;
    // The file's sheets are appended below, so whatever a new State starts with has to go first.
    loaded.sheets.clear();
    std::size_t stored = 0;
    for (const json& sj : sheetList) {
        // The order of reading matters: the size first, then headers and columns, and cells last,
        // because a cell's combo index may depend on its column's format.
        grid::Sheet sh = declaredSheet(sj);
        readHeaderRows(sj, sh);
        for (const json& cj : list(sj, "columns")) {
            if (!cj.is_object()) refuse("a column is not an object");
            int c = integerWithin(cj, "col", 0, sh.maxCols(), 0);
            if (cj.contains("width")) {
                if (!cj.at("width").is_number() || !(cj.at("width").get<double>() >= 0))
                    refuse("a width is not a size");
                sh.colWidth(c, cj.at("width").get<double>());
            }
            sh.colHidden(c, flag(cj, "hidden", false));
            // Indexing is in bounds because the sheet keeps colFormats_ at maxCols + 1 entries and
            // c was checked against maxCols.
            sh.colFormats_[static_cast<std::size_t>(c)] = formatAt(cj);
        }
        readRowsAndSpans(sj, sh);
        for (const json& cj : list(sj, "cells")) {
            if (!cj.is_object()) refuse("a cell is not an object");
            int c = integerWithin(cj, "col", 0, sh.maxCols(), 0),
                r = integerWithin(cj, "row", 0, sh.maxRows(), 0);
            // Counts the slots cellFor is about to create, before it does so. A single entry at
            // column 16384 costs 16385 slots in an empty row, so 305 such rows fit within the
            // limit (4997425) and the 306th is refused.
            std::size_t before = r < static_cast<int>(sh.rows_.size())
                                     ? sh.rows_[static_cast<std::size_t>(r)].size()
                                     : 0;
            std::size_t after = std::max(before, static_cast<std::size_t>(c) + 1);
            stored += after - before;
            if (stored > kMaxStoredCells) refuse("it holds too many cells");
            Cell* cell = sh.cellFor(c, r);
            if (cj.contains("value")) cell->value = StoredValue(readValue(cj.at("value")));
            // The sheet keeps its own format list, so the file's index is translated into this
            // sheet's number; a null format becomes 0.
            cell->format = sh.formatNumber(formatAt(cj));
            // The combo index is checked against the list in effect: the cell's own format if it
            // has one, otherwise the column's. With one item the range is -1 to 0, where -1 means
            // no entry chosen.
            const CellFormat& f = cell->format ? *sh.cellFormat(*cell) : sh.columnFormat(c);
            cell->comboIndex =
                integerWithin(cj, "combo", -1, static_cast<int>(f.comboItems.size()) - 1, -1);
        }
        loaded.sheets.push_back(std::move(sh));
    }
    loaded.activeSheet =
        integerWithin(file, "activeSheet", 1, static_cast<int>(loaded.sheets.size()), 1);
    // Redrawing and event switches belong to the running grid and not to the file, so they are
    // carried over.
    loaded.reDraw = state_.reDraw;
    loaded.eventEnabled = state_.eventEnabled;
    state_ = std::move(loaded);
}

// Turns a failure to write into error 75, whatever number os::writeText raised.
void Spread::SaveToFile(const std::string& path) const {
    try {
        os::writeText(path, saveToText());
    } catch (const vb::VbError&) {
        throw vb::VbError(75, "Path/File access error");
    }
}

void Spread::LoadFromFile(const std::string& path) {
    // Opened in binary so that the bytes reach the parser without line-end translation. A file
    // that cannot be opened gives error 75, while one with bad contents gives 32000 from
    // loadFromText.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vb::VbError(75, "Path/File access error");
    std::ostringstream content;
    content << in.rdbuf();
    loadFromText(content.str());
}

}  // namespace tds::grid
