#pragma once
// A report template: a JSON file "<name>.rpt" in the report folder, read into
// this model. Every place and size is in twips (1440 to the inch); items sit
// relative to the page's left margin and their section's top.
//
//   {
//     "page":     {"width": 11906, "height": 16838,
//                  "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
//     "data":     {"source": "rptNewProjection2", "sort": ["Empid", "Srno"],
//                  "links": [{"table": "QryProjectionReport", "on": {"Empid": "Empid"}}]},
//     "formulas": {"Title": "''", "Name": "Trim({FName} & ' ' & {LName})"},
//     "selection": "{rptNewProjection2.Total} <> 0",
//     "groups":   [{"by": "{Empid}", "newPagePerGroup": true, "repeatHeader": true,
//                   "pageNumbersPerGroup": false}],
//     "subreports": [{"name": "Lines", "data": {...}, "link": {"Empid": "Empid"},
//                     "header": {"height": 250, "items": [...]},
//                     "rowHeight": 240, "items": [...]}],
//     "sections": [{"kind": "pageHeader", "height": 600, "items": [...]}, ...]
//   }
//
// data.source is the main table or stored query; its records drive the report.
// A link names another table whose first record with equal key fields is the
// current record of that table ({QryProjectionReport.Empid}). Section kinds:
// reportHeader, pageHeader, groupHeader (with "group": n, from 0), detail,
// groupFooter, reportFooter, pageFooter; options "suppressIf" (a formula),
// "newPageAfter", "blocks" and "columnHeadings" (below). An outermost group
// with "pageNumbersPerGroup" numbers each of its values' pages from 1 (a
// certificate per employee), as Report::PageNumbersPerGroup does. A subreport's "header" holds its
// column headings: they stand above its first row and again at the top of every page its rows run
// on to. A header item with "caption": true names the rows that follow (an item of a form, "(a)
// section 80C") rather than a column: it stands above the first row only, and the rows that run
// on to another page go on under the column headings alone. Items:
//   {"type": "text", "text": "Emp Code", x, y, w, h, "font": {...}, "align": "left"}
//   {"type": "field", "value": "{Empid}", "format": "amount"|"amount0"|"", "mark": true, ...}
//   {"type": "line", x, y, w, h, "width": 10}   (from (x,y) to (x+w,y+h))
//   {"type": "box", x, y, w, h, "width": 10, "fill": "#e8e8e8"}
//   {"type": "subreport", "name": "Lines", x, y, w}
// with "visibleIf" and "boldIf" formulas on any item; "font" is
// {"size": 9, "bold": false, "italic": false}. A field with "mark" carries the
// employee code of its page: the rich-text pages print it as {\cf1 code}.
// A text or field with "canGrow": true wraps its words onto as many lines as
// its width needs (a word wider than the line breaks between characters); the
// lines stand centred in its height while they fit it, else it grows
// downwards, and what stands below it in its section moves down with it
// (boxes and rulings it stands in stretch). Without it the text keeps to one
// line and is cut with an ellipsis.
//
// What belongs together stays on one page, in every report at every margin,
// without the template saying so: a group's headings stand over its first
// line and its footers (a total, a list, a closing note) under its last; a
// detail line that prints words but none of its figures (a heading) goes on
// with the line below it, and one whose figure is bold or stands under a
// ruling across it (a total) or that prints nothing (a space) with the line
// above it; a section that breaks never leaves its first row alone at the
// foot of a page nor its last row alone at the top of the next; the row that
// follows a list (in its section, or first in the next section of the same
// record) stays with the list's last row. Where they do not fit below what
// they belong to, that goes on to the next page with them. A template may
// add its own: an item with "keepWithPrevious": true goes to the next page
// with the row or line that stands just above it in its section, and a
// detail section whose "keepWithPrevious" formula is true for a record keeps
// that record's lines on the page of the record before.
//
// A form's blocks stay whole on one page wherever a page holds them: every
// box with what stands inside it (a frame), and each block a section
// declares in "blocks": [{"top": 1610, "bottom": 2100}, ...], the items whose
// designed top lies in [top, bottom) with the subreport rows among them (a
// numbered heading and its lines, a sentence and the signature below it).
// A block that does not fit where it would begin goes on to the next page
// whole; one that is taller than a page breaks between its rows, its first
// two rows (a heading with its first line) and its last two (a total with
// the line above) kept together. A section's "columnHeadings": {"top": 0,
// "bottom": 280, "rowsEnd": 9000} names its table: the items whose designed
// top lies in [top, bottom) are the column headings of the rows below them,
// down to rowsEnd (the section's end when not given); the headings never
// stand alone at the foot of a page and come again at the top of every page
// the rows run on to, above the headings of a subreport among them. Blocks
// and tables lie within one section.
//
// A section or subreport that does not fit on the page runs on to the next:
// a section without a subreport that would fit on a page of its own starts on
// a new page; any other fills the room left and continues, never over the page
// footer, a subreport row never split. The page header, the repeated group
// headers and the interrupted subreport's header come first on every page it
// continues on. Margins that leave a page too little room for its headings,
// its footers and a row of its body draw the whole report smaller until every
// page holds them, so that nothing ever stands over a heading or a footer.
#include <optional>
#include <string>
#include <vector>

#include "platform/report/formula.h"

namespace tds::report {

enum class SectionKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    ReportFooter,
    PageFooter
};
enum class Align { Left, Center, Right };

struct FontSpec {
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
};

struct ItemDef {
    enum Kind { Text, Field, Line, Box, Subreport } kind = Text;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;    // Text: the words; Subreport: its name
    Formula value;       // Field
    std::string format;  // Field: "", "amount", "amount0"
    FontSpec font;
    Align align = Align::Left;
    Formula visibleIf, boldIf;
    bool mark = false;
    bool canGrow = false;           // Text, Field: wraps onto further lines
    bool keepWithPrevious = false;  // stays on the page of what stands above it
    bool caption = false;           // a subreport header's caption: not repeated
    double lineWidth = 10;          // twips
    std::optional<unsigned> fill;   // Box: 0xRRGGBB
    int subreport = -1;
    std::string place;  // for messages: "section detail, item 3"
};

// Designed places (twips from the section's top) of what stays together.
struct BlockDef {
    double top = 0, bottom = 0;
};
struct ColumnHeadingsDef {
    double top = 0, bottom = 0;  // the headings
    double rowsEnd = 0;          // where the table's rows end
};

struct SectionDef {
    SectionKind kind = SectionKind::Detail;
    int group = -1;
    double height = 0;
    std::vector<ItemDef> items;
    Formula suppressIf;
    Formula keepWithPrevious;  // Detail: the record's lines stay with the record before
    bool newPageAfter = false;
    std::vector<BlockDef> blocks;
    std::optional<ColumnHeadingsDef> columnHeadings;
    std::string place;
};

struct GroupDef {
    Formula by;
    bool newPagePerGroup = false;
    bool repeatHeader = false;
    bool pageNumbersPerGroup = false;  // the outermost group only
};

struct LinkDef {
    std::string table;
    std::vector<std::pair<std::string, std::string>> on;  // its field -> main field
};

struct DataDef {
    std::string source;
    std::vector<std::string> sort;
    std::vector<LinkDef> links;
};

struct SubreportDef {
    std::string name;
    DataDef data;
    std::vector<std::pair<std::string, std::string>> link;  // its field -> main field
    double rowHeight = 240;
    std::vector<ItemDef> items;
    double headerHeight = 0;
    std::vector<ItemDef> header;  // column headings, repeated on every page
};

struct TemplateDef {
    std::string path;
    double pageWidth = 11906, pageHeight = 16838;  // A4
    double marginTop = 720, marginLeft = 720, marginBottom = 720, marginRight = 720;
    DataDef data;
    std::vector<std::pair<std::string, std::string>> formulas;  // name -> text, in order
    std::string selection;
    std::vector<GroupDef> groups;
    std::vector<SubreportDef> subreports;
    std::vector<SectionDef> sections;
};

// The file `<folder>/<name>.rpt`, found without regard to letter case; every
// ".rpt" in `name` (any case) is dropped first, so "rptProjection1.rpt" and
// "RPTPROJECTION1" find the same file. A missing file raises ReportError.
std::string findTemplateFile(const std::string& folder, const std::string& name);

// Reads and checks a template file; a missing or malformed file raises
// ReportError naming the file and the place.
TemplateDef loadTemplate(const std::string& path);
TemplateDef parseTemplate(const std::string& jsonText, const std::string& path);

}  // namespace tds::report
