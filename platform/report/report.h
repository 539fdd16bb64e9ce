#pragma once
// The report engine: a template (template.h) bound to a database, laid out
// into pages, exported to PDF or rich text and drawn as PNG pages for the
// preview.
//
//   auto report = Report::open(findTemplateFile(folder, "rptPROJECTION1"));
//   for (auto& t : report->Tables()) t.Location(tempDb);
//   if (auto* f = report->FormulaFieldByName("fy")) f->Value("2015 - 2016");
//   report->RecordSelectionFormula("{QryProjectionReport.Empid} = 'E1'");
//   report->Export(ExportFormat::Pdf, 1, report->PageCount(), "/tmp/out.pdf");
//
// The report reads its tables through the database handle it is given, so it
// sees every row the caller has written on that handle. Pages are laid out as
// they are written and let go: a report of any length is written in the memory
// of a few pages. The page count and the pages of each group are found on
// first need (PageCount, GroupPages, Export, page) by a pass that keeps no
// page (a short report keeps all of its pages), and found again after any
// change to the tables, formulas, selection, margins or section options. A
// record selection the database can answer is put to it with the query; the
// selection still decides each record. Every failure (an unknown field, a
// selection that does not parse, a table that cannot be read, a file that
// cannot be written) raises ReportError naming the template.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/template.h"
#include "platform/vb/variant.h"

namespace tds::db {
class Database;
}

namespace tds::report {

// What a laid-out page holds, in twips from the page's top left corner.
struct PageItem {
    enum Kind { Text, Line, Box } kind = Text;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;
    FontSpec font;
    Align align = Align::Left;
    bool mark = false;  // the page's employee code
    double lineWidth = 10;
    std::optional<unsigned> fill;
};

struct Page {
    std::vector<PageItem> items;
    std::vector<std::string> marks;  // distinct marked values, in order
};

// True when a text item shows whole: it fits on one line of its box (or its
// box has no width). A text that does not is drawn cut, ending in an ellipsis.
bool showsWhole(const PageItem& item);

// The pages of one value of the outermost group (1-based, inclusive).
struct PageRange {
    long first = 0, last = 0;
};

enum class ExportFormat { Pdf, Rtf };

// The smallest size (points) in which a person reads a report's text.
inline constexpr double kReadablePoints = 6;

class Report;
struct ReportState;
class Layouter;
class PageWriter;

// A table of the report or of a subreport, pointed at a database.
class DatabaseTable {
  public:
    const std::string& Name() const { return name_; }
    // The full path of the database the table is read from ("" until set).
    std::string Location() const;
    void Location(std::shared_ptr<db::Database> database);
    const std::shared_ptr<db::Database>& database() const { return database_; }

  private:
    friend class Report;
    friend struct ReportState;
    std::string name_;
    std::shared_ptr<db::Database> database_;
    ReportState* owner_ = nullptr;
};

class FormulaField {
  public:
    const std::string& Name() const { return name_; }
    // Replaces the formula with formula text (a syntax error raises ReportError).
    void Text(const std::string& formulaText);
    // Replaces the formula with a typed value: no quoting, nothing to parse.
    void Value(const vb::Variant& value);
    const std::string& Text() const { return formula_.text(); }

  private:
    friend class Report;
    friend struct ReportState;
    friend class Layouter;
    std::string name_;
    Formula formula_;
    ReportState* owner_ = nullptr;
};

class Subreport {
  public:
    const std::string& Name() const { return name_; }
    std::vector<DatabaseTable>& Tables() { return tables_; }

  private:
    friend class Report;
    friend struct ReportState;
    friend class Layouter;
    std::string name_;
    std::vector<DatabaseTable> tables_;
};

// Kinds of report objects, numbered as report designers number them.
enum ReportObjectKind : int {
    kFieldObject = 1,
    kTextObject = 2,
    kLineObject = 3,
    kBoxObject = 4,
    kSubreportObject = 5
};

class ReportObject {
  public:
    int Kind() const { return kind_; }
    // The subreport this object shows (kSubreportObject only; else nullptr).
    Subreport* OpenSubreport() const { return subreport_; }

  private:
    friend class Report;
    int kind_ = kTextObject;
    Subreport* subreport_ = nullptr;
};

class Section {
  public:
    SectionKind Kind() const { return kind_; }
    // The group of a group header or footer (0 the outermost), else -1.
    int Group() const;
    std::vector<ReportObject>& ReportObjects() { return objects_; }
    bool NewPageAfter() const;
    void NewPageAfter(bool on);

  private:
    friend class Report;
    SectionKind kind_ = SectionKind::Detail;
    int index_ = 0;
    std::vector<ReportObject> objects_;
    ReportState* owner_ = nullptr;
};

class Report {
  public:
    // Reads the template file (ReportError when missing or malformed).
    static std::unique_ptr<Report> open(const std::string& templatePath);
    static std::unique_ptr<Report> fromTemplate(TemplateDef def);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const std::string& Path() const;
    std::vector<Section>& Sections();
    std::vector<DatabaseTable>& Tables();
    std::vector<Subreport>& Subreports();
    // The formula field of that name (without regard to case), nullptr when the
    // template has none.
    FormulaField* FormulaFieldByName(const std::string& name);

    // The record selection formula; empty keeps every record. A text that does
    // not parse raises ReportError and leaves the selection as it was.
    const std::string& RecordSelectionFormula() const;
    void RecordSelectionFormula(const std::string& formulaText);

    // The printer chosen for the report ("" for the system's default printer).
    const std::string& PrinterName() const;
    void PrinterName(std::string name);

    // Page numbers per employee: each outermost group that begins a page
    // numbers its pages from 1, and PageNumber() and TotalPageCount() on them
    // are those of the group's own pages ("Page 1 of 2" of one employee's
    // two pages). Off: the whole report's. It starts as the template's
    // outermost group says ("pageNumbersPerGroup").
    bool PageNumbersPerGroup() const;
    void PageNumbersPerGroup(bool on);

    // Page margins in whole twips.
    long TopMargin() const;
    long LeftMargin() const;
    long BottomMargin() const;
    long RightMargin() const;
    void TopMargin(long twips);
    void LeftMargin(long twips);
    void BottomMargin(long twips);
    void RightMargin(long twips);

    // Forgets the layout: the next page asked for reads the tables again
    // (the viewer's refresh, after the rows behind the report changed).
    void DiscardSavedData();

    // The layout (made when needed).
    long PageCount();
    // Page `number` (1-based; out of range raises ReportError). The page stays
    // valid until the next call that lays pages out; pages asked for in turn
    // are made by one pass, so walking a long report costs one layout.
    const Page& page(long number);
    // The page ranges of the outermost group's values; without groups, one
    // range per page.
    std::vector<PageRange> GroupPages();
    double PageWidth() const;
    double PageHeight() const;

    // Margins in twips: top, left, bottom, right.
    struct Margins {
        long top = 0, left = 0, bottom = 0, right = 0;
    };
    // The margins the template gives the report.
    Margins OwnMargins() const;
    // What the report prints at `margins`, measured from its pages as the
    // engine lays them out there: the page count; the smallest size (points)
    // any text of its first `firstPages` pages prints at (a footer, a
    // caption, an address as much as the body), that text and its page; the
    // blocks (a frame, a declared block) too tall for a page there, which
    // break over pages, each once for each record it is met for, and the
    // page the first begins on (0: none). The report keeps the margins it had
    // (its layout is made again when next needed); a failure to lay it out
    // rises as ReportError.
    struct Printed {
        long pages = 0;
        double smallestPoints = 0;
        std::string smallestText;
        long smallestPage = 0;  // 0: no text
        long partedBlocks = 0, firstPartedPage = 0;
    };
    Printed Measure(const Margins& margins, long firstPages);

    // Writes pages first..last (1-based, inclusive) to one file.
    void Export(ExportFormat format, long firstPage, long lastPage, const std::string& path);
    // Hands each of pages first..last to `visit` as soon as it is laid out (a
    // short report's kept pages as they are); a page lives only for its call.
    // What `visit` raises ends the pass and rises.
    void forEachPage(long first, long last, const std::function<void(long, const Page&)>& visit);
    // Draws one page as a PNG image at `dpi` dots per inch.
    void RenderPng(long pageNumber, const std::string& path, double dpi = 96);
    // The same image as bytes, for a window to show: it needs no file, so a
    // full temporary disk does not blank the preview.
    std::string PngImage(long pageNumber, double dpi = 96);

  private:
    friend class PageFile;
    Report();
    std::unique_ptr<ReportState> state_;
};

// A file of a report's pages written one page at a time (with forEachPage):
// made at once, complete after finish(); a file left unfinished, or one that
// failed, is removed. ReportError when it cannot be written.
class PageFile {
  public:
    PageFile(Report& report, ExportFormat format, const std::string& path);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    void add(const Page& page);
    void finish();

  private:
    std::unique_ptr<PageWriter> writer_;
};

// Laid-out pages kept in a private temporary file (an unnamed one, gone when
// the store goes, however the run ends) and read back in any order: a long
// report's pages walked backwards in the memory of a page. ReportError when
// the file cannot be made, written or read.
class PageStore {
  public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;
    void add(const Page& page);
    long size() const { return static_cast<long>(offsets_.size()); }
    // The page added `index`-th (0 the first).
    Page page(long index) const;

  private:
    std::FILE* file_;
    std::vector<long> offsets_;
};

}  // namespace tds::report
