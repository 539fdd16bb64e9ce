// BIFF8 records of a values-only workbook.
#include "platform/xls/xls_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/vb/ansi_text.h"
#include "platform/vb/date.h"
#include "platform/vb/utf8.h"
#include "platform/xls/biff_records.h"
#include "platform/xls/compound_file.h"

namespace tds::xls {

namespace {

using namespace biff;

constexpr std::uint32_t kMaxTextUnits = 32767;

// XF indexes: 0-14 style records, 15 the default cell, 16 dates, 17 date and
// time; from 18 on, the looks of the cells.
constexpr std::uint16_t kXfGeneral = 15;
constexpr std::uint16_t kXfDate = 16;
constexpr std::uint16_t kXfDateTime = 17;
constexpr std::uint16_t kFirstLookXf = 18;
// A workbook holds about 4,000 cell formats.
constexpr std::size_t kMaxLooks = 3900;
constexpr std::uint16_t kFmtDate = 164;
constexpr std::uint16_t kFmtDateTime = 165;

// Column widths count in 1/256 of the width of the digit 0 in the workbook's
// font: Arial 10 points, 7 pixels at 96 dots an inch, 105 twips.
constexpr double kDigitWidthTwips = 105;

// The colours of the palette (indexes 8 to 63) as Excel has them, 0xRRGGBB.
constexpr unsigned kFirstPaletteIndex = 8;
constexpr std::array<std::uint32_t, 56> kStandardPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

class Bytes {
  public:
    std::vector<std::uint8_t> b;
    void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void append(const std::vector<std::uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::size_t size() const { return b.size(); }
};

void record(Bytes& out, unsigned id, const Bytes& data) {
    out.u16(id);
    out.u16(static_cast<unsigned>(data.size()));
    out.append(data.b);
}

bool compressible(const std::u16string& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

// The characters of a string, one byte each when compressed, else two.
void chars(Bytes& out, const std::u16string& s, std::size_t from, std::size_t count, bool high) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (high) {
            out.u16(s[i]);
        } else {
            out.u8(s[i]);
        }
    }
}

// XLUnicodeString with a 16-bit count (FORMAT) or an 8-bit count (FONT, BOUNDSHEET).
void unicodeString(Bytes& out, const std::u16string& s, bool shortCount) {
    bool high = !compressible(s);
    if (shortCount) {
        out.u8(static_cast<unsigned>(s.size()));
    } else {
        out.u16(static_cast<unsigned>(s.size()));
    }
    out.u8(high ? 1 : 0);
    chars(out, s, 0, s.size(), high);
}

Bytes bof(unsigned type) {
    Bytes d;
    d.u16(0x0600);  // BIFF8
    d.u16(type);    // kWorkbookGlobals or kWorksheet
    d.u16(0x0DBB);  // build
    d.u16(0x07CC);  // year
    d.u32(0);
    d.u32(0x00000006);
    return d;
}

Bytes font() {
    Bytes d;
    d.u16(200);     // 10 points
    d.u16(0);       // no attributes
    d.u16(0x7FFF);  // automatic colour
    d.u16(400);     // normal weight
    d.u16(0);
    d.u8(0);
    d.u8(0);
    d.u8(0);
    d.u8(0);
    unicodeString(d, u"Arial", true);
    return d;
}

// An XF record: a style's (`style`), or a cell's on the style "Normal" with
// its own number format and look; `fillColour` is the palette index of a fill.
Bytes xf(unsigned fmt, bool style, const XlsStyle& look = {}, unsigned fillColour = 0) {
    const unsigned alignment = static_cast<unsigned>(look.hAlign) | (look.wrap ? 0x08 : 0) |
                               (static_cast<unsigned>(look.vAlign) << 4);
    const bool filled = look.fill.has_value();
    Bytes d;
    d.u16(0);                        // font 0
    d.u16(fmt);                      // number format
    d.u16(style ? 0xFFF5 : 0x0001);  // locked; a style record has parent 0xFFF
    d.u8(alignment);                 // general alignment, bottom unless the look says
    d.u8(0);
    d.u8(0);
    // What a cell's record sets itself: its number format, alignment, fill.
    d.u8(style ? 0 : (fmt ? 0x04 : 0) | (alignment != 0x20 ? 0x10 : 0) | (filled ? 0x40 : 0));
    d.u32(0);                        // no borders
    d.u32(filled ? 0x04000000 : 0);  // the fill's pattern: solid
    // Pattern colours: the fill's, on the window's background; else automatic.
    d.u16(filled ? (fillColour | (0x41 << 7)) : 0x20C0);
    return d;
}

Bytes formatRecord(unsigned index, const std::u16string& text) {
    Bytes d;
    d.u16(index);
    unicodeString(d, text, false);
    return d;
}

// The shared string table, split over CONTINUE records; a string that crosses a
// record boundary repeats its option byte at the start of the continuation.
// Then EXTSST: for every bucket of `dsst` strings, where its first string
// starts (in the stream, and within its record counting the record header).
void sst(Bytes& out, const std::vector<std::u16string>& strings, std::uint32_t total) {
    const std::size_t dsst = std::max<std::size_t>(8, (strings.size() + 127) / 128);
    std::vector<std::pair<std::size_t, std::size_t>> bucketStarts;  // record, offset in its data
    std::vector<Bytes> recs(1);
    recs[0].u32(total);
    recs[0].u32(static_cast<std::uint32_t>(strings.size()));
    auto room = [&] { return kMaxRecordData - recs.back().size(); };
    for (std::size_t n = 0; n < strings.size(); ++n) {
        const auto& s = strings[n];
        bool high = !compressible(s);
        std::size_t unit = high ? 2 : 1;
        if (room() < 3 + unit) recs.emplace_back();
        if (n % dsst == 0) bucketStarts.emplace_back(recs.size() - 1, recs.back().size());
        recs.back().u16(static_cast<unsigned>(s.size()));
        recs.back().u8(high ? 1 : 0);
        std::size_t done = 0;
        while (done < s.size()) {
            std::size_t fit = std::min(room() / unit, s.size() - done);
            if (fit == 0) {
                recs.emplace_back();
                recs.back().u8(high ? 1 : 0);
                continue;
            }
            chars(recs.back(), s, done, fit, high);
            done += fit;
        }
    }
    std::vector<std::size_t> recordAt;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        recordAt.push_back(out.size());
        record(out, i == 0 ? kSst : kContinue, recs[i]);
    }
    Bytes ext;
    ext.u16(static_cast<unsigned>(dsst));
    for (const auto& [rec, offset] : bucketStarts) {
        ext.u32(static_cast<std::uint32_t>(recordAt[rec] + 4 + offset));
        ext.u16(static_cast<unsigned>(4 + offset));
        ext.u16(0);
    }
    record(out, kExtSst, ext);
}

// The first `units` UTF-16 units of a text, less a character that would be cut
// in two.
std::u16string firstUnits(const std::u16string& text, std::size_t units) {
    if (text.size() <= units) return text;
    const bool cutsPair = units > 0 && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00;
    return text.substr(0, cutsPair ? units - 1 : units);
}

// The name a sheet takes in the workbook, from the name it was given: each of
// : \ / ? * [ ] becomes "_", at most 31 UTF-16 units, "Sheet" and its place
// (from 1) when empty, and " (2)", " (3)", ... after it while a sheet before
// it has the name in any letter case (`used`).
std::string validSheetName(const std::string& name, const std::vector<std::string>& used,
                           std::size_t position) {
    constexpr std::size_t kMaxNameUnits = 31;
    std::u16string u = utf8ToUtf16(name);
    for (auto& c : u) {
        if (c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' ||
            c == u']')
            c = u'_';
    }
    u = firstUnits(u, kMaxNameUnits);
    if (u.empty()) u = utf8ToUtf16("Sheet" + std::to_string(position + 1));
    auto lower = [](std::u16string s) {
        for (auto& c : s) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        }
        return s;
    };
    auto taken = [&](const std::u16string& candidate) {
        for (const auto& n : used) {
            if (lower(utf8ToUtf16(n)) == lower(candidate)) return true;
        }
        return false;
    };
    const std::u16string base = u;
    for (int n = 2; taken(u); ++n) {
        const std::u16string suffix = utf8ToUtf16(" (" + std::to_string(n) + ")");
        u = firstUnits(base, kMaxNameUnits - suffix.size()) + suffix;
    }
    return utf16ToUtf8(u);
}

// The palette the cells' fills name: Excel's own colours, with each colour
// of the cells that is not among them in the place of one no cell uses (from
// the last on); past 56 colours, the nearest a cell uses already.
class Palette {
  public:
    unsigned indexOf(std::uint32_t rgb) {
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if (colours_[i] == rgb) return take(i);
        for (std::size_t i = colours_.size(); i-- > 0;) {
            if (used_[i]) continue;
            colours_[i] = rgb;
            changed_ = true;
            return take(i);
        }
        auto distance = [rgb](std::uint32_t other) {
            long d = 0;
            for (int shift : {0, 8, 16}) {
                const long c = static_cast<long>((rgb >> shift) & 0xFF) -
                               static_cast<long>((other >> shift) & 0xFF);
                d += c * c;
            }
            return d;
        };
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < colours_.size(); ++i)
            if (distance(colours_[i]) < distance(colours_[nearest])) nearest = i;
        return take(nearest);
    }
    // PALETTE, when a colour of the cells took the place of one of Excel's.
    void write(Bytes& globals) const {
        if (!changed_) return;
        Bytes d;
        d.u16(static_cast<unsigned>(colours_.size()));
        for (std::uint32_t rgb : colours_)
            d.u32(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        record(globals, kPalette, d);
    }

  private:
    unsigned take(std::size_t i) {
        used_[i] = true;
        return kFirstPaletteIndex + static_cast<unsigned>(i);
    }
    std::array<std::uint32_t, 56> colours_ = kStandardPalette;
    std::array<bool, 56> used_{};
    bool changed_ = false;
};

// The cell formats of the cells' looks, from XF 18 on: one for each look
// with each of the plain formats (general, date, date and time).
class CellLooks {
  public:
    // The XF of a cell of the plain format `plain` with the look `style`.
    std::uint16_t xfOf(std::uint16_t plain, const XlsStyle& style) {
        if (style == XlsStyle{}) return plain;
        const std::uint64_t key = (std::uint64_t{plain} << 40) |
                                  (std::uint64_t{static_cast<unsigned>(style.hAlign)} << 36) |
                                  (std::uint64_t{static_cast<unsigned>(style.vAlign)} << 33) |
                                  (std::uint64_t{style.wrap} << 32) |
                                  (style.fill ? (std::uint64_t{1} << 24) | *style.fill : 0);
        auto found = index_.find(key);
        if (found != index_.end()) return found->second;
        if (looks_.size() >= kMaxLooks)
            throw XlsLimitError("the cells have more looks than the " + std::to_string(kMaxLooks) +
                                " an Excel 97-2003 workbook holds");
        const unsigned fmt = plain == kXfDate ? kFmtDate : plain == kXfDateTime ? kFmtDateTime : 0;
        looks_.push_back(xf(fmt, false, style, style.fill ? palette_.indexOf(*style.fill) : 0));
        const auto xfIndex = static_cast<std::uint16_t>(kFirstLookXf + looks_.size() - 1);
        index_.emplace(key, xfIndex);
        return xfIndex;
    }
    void writeXfs(Bytes& globals) const {
        for (const Bytes& look : looks_) record(globals, kXf, look);
    }
    void writePalette(Bytes& globals) const { palette_.write(globals); }

  private:
    std::vector<Bytes> looks_;
    std::unordered_map<std::uint64_t, std::uint16_t> index_;
    Palette palette_;
};

void cellHeader(Bytes& d, const XlsCell& c, unsigned xfIndex) {
    d.u16(c.row);
    d.u16(c.col);
    d.u16(xfIndex);
}

}  // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A byte that begins no well-formed character stands for U+FFFD.
        char32_t cp = 0xFFFD;
        const std::size_t length = vb::DecodeUtf8(text, i, cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length ? length : 1;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        const bool high = cp >= 0xD800 && cp < 0xDC00;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // half of a pair
        }
        vb::AppendUtf8(out, cp);
    }
    return out;
}

namespace {

// The shared string table: each text once, and how many cells use texts.
class SharedStrings {
  public:
    // The text's number in the table, adding it when new.
    std::uint32_t add(const std::u16string& text) {
        ++uses_;
        auto [it, added] = index_.emplace(text, static_cast<std::uint32_t>(texts_.size()));
        if (added) texts_.push_back(text);
        return it->second;
    }
    void write(Bytes& globals) const { sst(globals, texts_, uses_); }

  private:
    std::vector<std::u16string> texts_;
    std::unordered_map<std::u16string, std::uint32_t> index_;
    std::uint32_t uses_ = 0;
};

// The workbook opens on its first visible sheet; when every sheet is hidden
// the first is shown, as a workbook must show one. Returns its position.
std::size_t chooseShownSheet(std::vector<XlsSheet>& sheets) {
    std::size_t shown = 0;
    while (shown < sheets.size() && sheets[shown].hidden) ++shown;
    if (shown == sheets.size()) {
        shown = 0;
        sheets[0].hidden = false;
    }
    return shown;
}

[[noreturn]] void cellBeyondSheet(const std::string& sheetName, const XlsCell& c) {
    throw XlsLimitError("sheet \"" + sheetName + "\": row " + std::to_string(c.row + 1) +
                        ", column " + std::to_string(c.col + 1) +
                        " is beyond the 65536 rows and 256 columns of an Excel 97-2003 sheet");
}

// The record of one cell into `cells`: a Boolean, a date, a number or a text
// of the shared table, in the cell format of its look; an empty cell of a
// look of its own is an empty formatted cell. False for a cell that writes
// nothing (Empty, Null or the empty text, of the plain look).
bool writeCell(Bytes& cells, const XlsCell& c, const std::string& sheetName, SharedStrings& strings,
               CellLooks& looks) {
    if (c.row >= kXlsMaxRows || c.col >= kXlsMaxCols) cellBeyondSheet(sheetName, c);
    const vb::Variant& v = c.value;
    Bytes d;
    std::uint16_t id = kBlank;
    if (v.isEmpty() || v.isNull()) {
    } else if (v.isBoolean()) {
        id = kBoolErr;
        cellHeader(d, c, looks.xfOf(kXfGeneral, c.style));
        d.u8(v.toBool() ? 1 : 0);
        d.u8(0);
    } else if (v.isDate() && std::floor(v.toDouble()) >= 2) {
        double serial = v.toDouble();
        if (serial < 61) serial -= 1;  // Excel counts a 29 February 1900 that never was
        id = kNumber;
        cellHeader(d, c, looks.xfOf(serial == std::floor(serial) ? kXfDate : kXfDateTime, c.style));
        d.f64(serial);
    } else if (v.isNumber() && !v.isDate()) {
        id = kNumber;
        cellHeader(d, c, looks.xfOf(kXfGeneral, c.style));
        d.f64(v.toDouble());
    } else {
        std::u16string text =
            utf8ToUtf16(v.isDate() ? vb::dateText(vb::Date{v.toDouble()}) : v.toString());
        if (text.size() > kMaxTextUnits)
            throw XlsLimitError("sheet \"" + sheetName + "\": the text of row " +
                                std::to_string(c.row + 1) + ", column " +
                                std::to_string(c.col + 1) +
                                " is longer than the 32767 characters a cell holds");
        if (!text.empty()) {
            id = kLabelSst;
            cellHeader(d, c, looks.xfOf(kXfGeneral, c.style));
            d.u32(strings.add(text));
        }
    }
    if (id == kBlank) {
        if (c.style == XlsStyle{}) return false;
        cellHeader(d, c, looks.xfOf(kXfGeneral, c.style));
    }
    record(cells, id, d);
    return true;
}

// DIMENSIONS: the first row and column holding a cell, and one past the last.
struct CellArea {
    bool any = false;
    std::uint32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    void add(const XlsCell& c) {
        if (!any) {
            firstRow = c.row;
            firstCol = lastCol = c.col;
            any = true;
        }
        lastRow = c.row;
        firstCol = std::min(firstCol, c.col);
        lastCol = std::max(lastCol, c.col);
    }
    void write(Bytes& stream) const {
        Bytes dim;
        dim.u32(any ? firstRow : 0);
        dim.u32(any ? lastRow + 1 : 0);
        dim.u16(any ? firstCol : 0);
        dim.u16(any ? lastCol + 1 : 0);
        dim.u16(0);
        record(stream, kDimensions, dim);
    }
};

// Rows or columns of a size of their own, in order, those beyond the sheet
// left out: each with whether it is hidden (a size of 0 hides it too).
template <class RowOrColumn, class Write>
void eachRowOrColumn(std::vector<RowOrColumn>& entries, std::uint32_t RowOrColumn::*place,
                     double RowOrColumn::*size, std::uint32_t limit, Write write) {
    std::stable_sort(
        entries.begin(), entries.end(),
        [place](const RowOrColumn& a, const RowOrColumn& b) { return a.*place < b.*place; });
    for (const RowOrColumn& entry : entries)
        if (entry.*place < limit) write(entry, entry.hidden || entry.*size <= 0);
}

// ROW records: a row's own height, and whether it is hidden.
void writeRows(Bytes& stream, std::vector<XlsRow>& rows) {
    eachRowOrColumn(rows, &XlsRow::row, &XlsRow::height, kXlsMaxRows,
                    [&](const XlsRow& r, bool hidden) {
                        Bytes d;
                        d.u16(r.row);
                        d.u16(0);  // first and last column + 1 of the row's cells: none said
                        d.u16(0);
                        d.u16(static_cast<unsigned>(std::clamp(std::lround(r.height), 0L, 8190L)));
                        d.u16(0);
                        d.u16(0);
                        // Bit 8 always set; 0x40: the height is the row's own; 0x20: hidden.
                        d.u16(0x0100 | 0x0040 | (hidden ? 0x0020 : 0));
                        d.u16(kXfGeneral);
                        record(stream, kRow, d);
                    });
}

// WINDOW2: gridlines, headers and zeros shown; the sheet shown is selected.
void writeSheetWindow(Bytes& stream, bool shown) {
    Bytes window2;
    window2.u16(shown ? 0x06B6 : 0x00B6);
    window2.u16(0);
    window2.u16(0);
    window2.u16(0x40);
    window2.u16(0);
    window2.u16(0);
    window2.u16(0);
    window2.u32(0);
    record(stream, kWindow2, window2);
}

// COLINFO records: a column's own width, and whether it is hidden.
void writeColumns(Bytes& stream, std::vector<XlsColumn>& columns) {
    eachRowOrColumn(columns, &XlsColumn::col, &XlsColumn::width, kXlsMaxCols,
                    [&](const XlsColumn& c, bool hidden) {
                        Bytes d;
                        d.u16(c.col);  // the first and the last column it holds
                        d.u16(c.col);
                        d.u16(static_cast<unsigned>(std::clamp(
                            std::lround(c.width * 256 / kDigitWidthTwips), 0L, 0xFFFFL)));
                        d.u16(kXfGeneral);
                        d.u16(hidden ? 0x0001 : 0);
                        d.u16(0);
                        record(stream, kColInfo, d);
                    });
}

// A worksheet's substream: its columns, its size, its rows, its cells in row
// order, its window.
Bytes sheetStream(XlsSheet& sheet, const std::string& name, bool shown, SharedStrings& strings,
                  CellLooks& looks) {
    // Cells given in row order (a grid's export gives them so) are taken as
    // they are; others are put in order first.
    const auto inRowOrder = [](const XlsCell& a, const XlsCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    if (!std::is_sorted(sheet.cells.begin(), sheet.cells.end(), inRowOrder))
        std::stable_sort(sheet.cells.begin(), sheet.cells.end(), inRowOrder);
    Bytes cells;
    CellArea area;
    for (const auto& c : sheet.cells)
        if (writeCell(cells, c, name, strings, looks)) area.add(c);
    Bytes stream;
    record(stream, kBof, bof(kWorksheet));
    writeColumns(stream, sheet.columns);
    area.write(stream);
    writeRows(stream, sheet.rows);
    stream.append(cells.b);
    writeSheetWindow(stream, shown);
    record(stream, kEof, Bytes{});
    return stream;
}

// The workbook's window, opening on the sheet shown.
void writeWorkbookWindow(Bytes& globals, std::size_t shown) {
    Bytes window1;
    window1.u16(0);
    window1.u16(0);
    window1.u16(0x3000);
    window1.u16(0x2000);
    window1.u16(0x0038);
    window1.u16(static_cast<unsigned>(shown));  // the sheet shown
    window1.u16(0);
    window1.u16(1);
    window1.u16(600);
    record(globals, kWindow1, window1);
}

// The fonts, number formats, cell formats (XF: the fixed ones, then the
// cells' looks), the one style and the colours the looks use.
void writeFormats(Bytes& globals, const CellLooks& looks) {
    for (int i = 0; i < 4; ++i) record(globals, kFont, font());
    record(globals, kFormat, formatRecord(kFmtDate, u"dd/mm/yyyy"));
    record(globals, kFormat, formatRecord(kFmtDateTime, u"dd/mm/yyyy hh:mm:ss"));
    for (int i = 0; i < 15; ++i) record(globals, kXf, xf(0, true));
    record(globals, kXf, xf(0, false));
    record(globals, kXf, xf(kFmtDate, false));
    record(globals, kXf, xf(kFmtDateTime, false));
    looks.writeXfs(globals);
    Bytes style;
    style.u16(0x8000);  // built-in style "Normal" on XF 0
    style.u8(0);
    style.u8(0xFF);
    record(globals, kStyle, style);
    looks.writePalette(globals);
}

// The workbook globals: the settings, the formats, the list of sheets (each
// BOUNDSHEET's place of its sheet left to patch: where each stands in
// `sheetPlaces`), the shared strings.
Bytes workbookGlobals(const std::vector<XlsSheet>& sheets, const std::vector<std::string>& names,
                      std::size_t shown, const SharedStrings& strings, const CellLooks& looks,
                      std::vector<std::size_t>& sheetPlaces) {
    Bytes globals;
    record(globals, kBof, bof(kWorkbookGlobals));
    Bytes codepage;
    codepage.u16(1200);  // UTF-16
    record(globals, kCodepage, codepage);
    writeWorkbookWindow(globals, shown);
    Bytes date1904;
    date1904.u16(0);
    record(globals, kDate1904, date1904);
    writeFormats(globals, looks);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        Bytes d;
        d.u32(0);  // the sheet's BOF offset, patched below
        d.u16(sheets[s].hidden ? 0x0001 : 0x0000);
        unicodeString(d, utf8ToUtf16(names[s]), true);
        sheetPlaces.push_back(globals.size() + 4);
        record(globals, kBoundSheet, d);
    }
    strings.write(globals);
    record(globals, kEof, Bytes{});
    return globals;
}

}  // namespace

XlsWorkbookBytes buildXlsWorkbook(std::vector<XlsSheet> sheets) {
    XlsWorkbookBytes result;
    if (sheets.empty()) sheets.push_back(XlsSheet{"Sheet1", false, {}});
    const std::size_t shown = chooseShownSheet(sheets);
    SharedStrings strings;
    CellLooks looks;
    std::vector<Bytes> sheetStreams;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        result.names.push_back(validSheetName(sheets[s].name, result.names, s));
        sheetStreams.push_back(
            sheetStream(sheets[s], result.names.back(), s == shown, strings, looks));
    }
    std::vector<std::size_t> sheetPlaces;
    Bytes globals = workbookGlobals(sheets, result.names, shown, strings, looks, sheetPlaces);
    // The sheets follow the globals, each where its BOUNDSHEET says.
    std::size_t offset = globals.size();
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        globals.patch32(sheetPlaces[s], static_cast<std::uint32_t>(offset));
        offset += sheetStreams[s].size();
    }
    for (auto& stream : sheetStreams) globals.append(stream.b);
    result.file = buildCompoundFile({CompoundStream{u"Workbook", std::move(globals.b)}});
    return result;
}

}  // namespace tds::xls
