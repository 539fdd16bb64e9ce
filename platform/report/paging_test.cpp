// Where pages break in a report of one employee to a page: an employee whose
// sheet does not fit one page goes on over the next with his headings and
// lines; a page never shows a group's headings with none of its lines under
// them; headings, totals and what they belong to stay together at every
// margin; margins never make a line stand over a heading or the footer, nor
// the layout run off the page or run forever.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/report/formula.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_on_test.h"
#include "testing/db_fixture.h"

namespace tds::report {
namespace {

using tds::testing::addEmployee;
using tds::testing::insertRow;

// The projection statement with the declarations, as its template prints it
// on a smaller page: the employee's particulars over a band of column
// headings (repeated on every page of his), a line per sheet line, then his
// declarations under their own headings and a closing note.
constexpr const char* kStatement = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
  "data": {"source": "rptNewProjection2", "sort": ["Empid", "Srno"]},
  "groups": [{"by": "{rptNewProjection2.Empid}", "newPagePerGroup": true, "repeatHeader": true}],
  "subreports": [{"name": "Declarations", "data": {"source": "qryDeclaration"},
    "link": {"Empid": "Empid"}, "rowHeight": 250,
    "header": {"height": 250, "items": [{"type": "text", "text": "Head", "w": 4000}]},
    "items": [{"type": "field", "value": "{TDSHeadDescription}", "w": 4000}]}],
  "sections": [
    {"kind": "pageHeader", "height": 400, "items": [
      {"type": "text", "text": "TDS Projection", "w": 6000}]},
    {"kind": "groupHeader", "group": 0, "height": 600, "items": [
      {"type": "text", "text": "Emp Code", "w": 1500},
      {"type": "field", "value": "{Empid}", "x": 1600, "w": 1500, "mark": true},
      {"type": "box", "y": 300, "w": 10466, "h": 300},
      {"type": "text", "text": "Particulars", "y": 300, "w": 4000}]},
    {"kind": "detail", "height": 250, "items": [
      {"type": "field", "value": "{Heading}", "w": 6000}]},
    {"kind": "groupFooter", "group": 0, "height": 500, "items": [
      {"type": "text", "text": "Investment declarations", "w": 4000},
      {"type": "subreport", "name": "Declarations", "y": 250}]},
    {"kind": "groupFooter", "group": 0, "height": 300, "items": [
      {"type": "text", "text": "Needs no signature.", "w": 4000}]},
    {"kind": "pageFooter", "height": 300, "items": [
      {"type": "field", "value": "'Page ' & PageNumber()", "w": 3000}]}
  ]
})j";

// The body of a page holds 5,860 twips: the particulars (600), then 15
// lines (3,750) and the closing part of two declarations (1,300) fit.
class PagingTest : public tds::testing::DatabaseTest {
  protected:
    void SetUp() override {
        insertRow(*dbs.temp, "Designation", {{"DCode", "D01"}, {"DDescription", "Clerk"}});
    }
    void employee(const std::string& id, int lines, int declarations) {
        addEmployee(dbs, {.empId = id});
        for (int i = 1; i <= lines; ++i)
            insertRow(*dbs.temp, "NewProjection1",
                      {{"Empid", id}, {"Heading", id + " line " + std::to_string(i)}});
        for (int i = 1; i <= declarations; ++i)
            insertRow(*dbs.temp, "tblDeclaration",
                      {{"Empid", id},
                       {"TDSHead", "T14-1-" + std::to_string(i)},
                       {"TDSHeadDescription", id + " declaration " + std::to_string(i)},
                       {"Decalartion", 1000},
                       {"Actual", 1000}});
    }
    void clearEmployees() {
        dbs.temp->Execute("DELETE FROM NewProjection1");
        dbs.temp->Execute("DELETE FROM tblDeclaration");
        for (auto* db : {dbs.temp.get(), dbs.company.get()}) db->Execute("DELETE FROM Employee");
    }
    std::unique_ptr<Report> statement(const std::string& json = kStatement) {
        return reportOn(json, dbs.folder.file("statement.rpt"), dbs.temp);
    }
    // Each page's texts, the page header and footer left out.
    static std::vector<std::vector<std::string>> pages(Report& r) {
        std::vector<std::vector<std::string>> all;
        r.forEachPage(1, r.PageCount(), [&](long, const Page& page) {
            std::vector<std::string> texts;
            for (const PageItem& it : page.items)
                if (it.kind == PageItem::Text && it.text != "TDS Projection" &&
                    it.text.rfind("Page ", 0) != 0)
                    texts.push_back(it.text);
            all.push_back(std::move(texts));
        });
        return all;
    }
    static bool isLine(const std::string& text) { return text.find(" line ") != std::string::npos; }
};

// An employee whose sheet does not fit one page: every page of his shows his
// headings with at least one of his lines under them, and his lines and
// declarations each once and in order; an employee whose sheet fits has one
// page of his own.
TEST_F(PagingTest, AnEmployeeRunsOnOverPagesWithHeadingsAndLinesNeverHeadingsAlone) {
    struct Case {
        const char* what;
        int lines, declarations;
        long pages;  // of the first employee
    } cases[] = {
        {"everything fits", 15, 2, 1},
        {"the closing note does not fit", 16, 2, 2},
        {"the declarations do not fit", 19, 2, 2},
        {"the lines do not fit", 25, 2, 2},
        {"the lines run over a page and the declarations do not fit after them", 35, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEmployees();
        employee("E1", c.lines, c.declarations);
        employee("E2", 3, 1);
        auto r = statement();
        const auto all = pages(*r);
        ASSERT_EQ(static_cast<long>(all.size()), c.pages + 1);
        std::vector<std::string> printed;
        for (std::size_t p = 0; p < all.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const std::vector<std::string>& texts = all[p];
            ASSERT_GE(texts.size(), 4u);
            EXPECT_EQ(texts[0], "Emp Code");
            EXPECT_EQ(texts[1], p + 1 < all.size() ? "E1" : "E2");
            EXPECT_EQ(texts[2], "Particulars");
            EXPECT_TRUE(isLine(texts[3])) << texts[3];
            printed.insert(printed.end(), texts.begin() + 3, texts.end());
        }
        std::vector<std::string> expected;
        for (const auto& [id, lines, declarations] :
             {std::tuple{"E1", c.lines, c.declarations}, std::tuple{"E2", 3, 1}}) {
            const std::string emp = id;
            for (int i = 1; i <= lines; ++i) expected.push_back(emp + " line " + std::to_string(i));
            expected.push_back("Investment declarations");
            expected.push_back("Head");
            for (int i = 1; i <= declarations; ++i)
                expected.push_back(emp + " declaration " + std::to_string(i));
            expected.push_back("Needs no signature.");
        }
        EXPECT_EQ(printed, expected);
    }
}

// A list's header may caption its rows ("(a) section 80C") beside its
// column headings: where the rows run on to another page, the column
// headings head them again and the caption does not.
TEST_F(PagingTest, AListThatRunsOnRepeatsItsColumnHeadingsNotItsCaption) {
    std::string json = kStatement;
    const std::string header = R"("items": [{"type": "text", "text": "Head", "w": 4000}])";
    json.replace(json.find(header), header.size(),
                 R"("items": [{"type": "text", "text": "(a) Declared", "w": 2000,
                               "caption": true},
                              {"type": "text", "text": "Head", "x": 2000, "w": 2000}])");
    employee("E1", 10, 30);
    auto r = statement(json);
    const auto all = pages(*r);
    ASSERT_GE(all.size(), 2u);
    int captions = 0;
    for (std::size_t p = 0; p < all.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::vector<std::string>& texts = all[p];
        captions += static_cast<int>(std::count(texts.begin(), texts.end(), "(a) Declared"));
        const auto firstRow = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find(" declaration ") != std::string::npos;
        });
        if (firstRow == texts.end()) continue;
        ASSERT_NE(firstRow, texts.begin());
        EXPECT_EQ(*(firstRow - 1), "Head");
    }
    EXPECT_EQ(captions, 1);
}

// What belongs together stays on one page: a line that reads on from the
// one above (a sheet's monthly balance after its balance) goes on to the next
// page with that line, where it does not fit below it and where the footers
// take the last lines along; a list's total goes with its last row, under
// the list's headings.
TEST_F(PagingTest, WhatBelongsTogetherStaysOnOnePage) {
    std::string kept = kStatement;
    const std::string detail = R"("kind": "detail", "height": 250,)";
    kept.replace(kept.find(detail), detail.size(),
                 detail + R"( "keepWithPrevious": "Right({Heading}, 7) = 'monthly'",)");
    const std::string list = R"({"type": "subreport", "name": "Declarations", "y": 250})";
    kept.replace(kept.find(list), list.size(),
                 list + R"(, {"type": "text", "text": "Total declared", "y": 490, "w": 4000,
                              "keepWithPrevious": true})");
    struct Case {
        const char* what;
        int lines, declarations;
    } cases[] = {
        {"the monthly line does not fit below the line before", 22, 2},
        {"the footers take the last lines along", 16, 2},
        {"the total does not fit below the list's last row", 10, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEmployees();
        employee("E1", c.lines, c.declarations);
        dbs.temp->Execute("UPDATE NewProjection1 SET Heading = 'E1 monthly' WHERE Heading = ?",
                          "E1 line " + std::to_string(c.lines));
        auto r = statement(kept);
        const auto all = pages(*r);
        auto pageOf = [&](const std::string& text) {
            for (std::size_t p = 0; p < all.size(); ++p)
                if (std::find(all[p].begin(), all[p].end(), text) != all[p].end())
                    return static_cast<int>(p);
            return -1;
        };
        const std::string before = "E1 line " + std::to_string(c.lines - 1);
        EXPECT_EQ(pageOf("E1 monthly"), pageOf(before));
        EXPECT_EQ(pageOf("E1 line 1"), 0);
        // The total stands under a row of the list, and the list's headings
        // over that row.
        const int page = pageOf("Total declared");
        ASSERT_GE(page, 0);
        const auto& texts = all[static_cast<std::size_t>(page)];
        const auto total = std::find(texts.begin(), texts.end(), "Total declared");
        ASSERT_NE(total, texts.begin());
        EXPECT_EQ(std::prev(total)->rfind("E1 declaration ", 0), 0u) << *std::prev(total);
        EXPECT_LT(std::find(texts.begin(), texts.end(), "Head"), std::prev(total));
    }
}

// Within a section that goes on below them: the row that follows a list (its
// total) stays with the list's last row, and an item marked to keep with what
// stands above it stays with the row above, wherever the page breaks; both
// go on to the next page with that row rather than head a page alone.
TEST_F(PagingTest, ARowKeptWithTheRowAboveStaysWithItWhereMoreFollows) {
    std::string kept = kStatement;
    auto replace = [&](const std::string& what, const std::string& with) {
        kept.replace(kept.find(what), what.size(), with);
    };
    replace(R"({"type": "subreport", "name": "Declarations", "y": 250})",
            R"({"type": "subreport", "name": "Declarations", "y": 250},
               {"type": "text", "text": "Total declared", "y": 490, "w": 4000},
               {"type": "text", "text": "Checked by the employer.", "y": 740, "w": 4000})");
    replace(R"("kind": "groupFooter", "group": 0, "height": 500,)",
            R"("kind": "groupFooter", "group": 0, "height": 1000,)");
    // A closing note taller than a page, its twelfth row kept with the row
    // above it.
    std::string rows;
    for (int i = 1; i <= 30; ++i)
        rows += R"({"type": "text", "text": "Note )" + std::to_string(i) + R"(", "y": )" +
                std::to_string((i - 1) * 250) + R"(, "w": 4000)" +
                (i == 12 ? R"(, "keepWithPrevious": true})" : "}") + (i < 30 ? ", " : "]},");
    replace(R"({"type": "text", "text": "Needs no signature.", "w": 4000}]},)", rows);
    replace(R"("kind": "groupFooter", "group": 0, "height": 300,)",
            R"("kind": "groupFooter", "group": 0, "height": 7500,)");
    // As the declarations grow one by one, the page breaks at every row of
    // the declarations and of the note in turn.
    for (int declarations = 14; declarations <= 40; ++declarations) {
        SCOPED_TRACE(std::to_string(declarations) + " declarations");
        clearEmployees();
        employee("E1", 3, declarations);
        auto r = statement(kept);
        const auto all = pages(*r);
        auto placeOf = [&](const std::string& text) {
            for (std::size_t p = 0; p < all.size(); ++p)
                if (const auto at = std::find(all[p].begin(), all[p].end(), text);
                    at != all[p].end())
                    return std::pair{p, at - all[p].begin()};
            ADD_FAILURE() << text << " is not printed";
            return std::pair{std::size_t{0}, std::ptrdiff_t{0}};
        };
        // The list's last row is the last declaration printed.
        std::pair<std::size_t, std::ptrdiff_t> row;
        for (std::size_t p = 0; p < all.size(); ++p)
            for (std::size_t i = 0; i < all[p].size(); ++i)
                if (all[p][i].rfind("E1 declaration ", 0) == 0) row = {p, i};
        EXPECT_EQ(placeOf("Total declared"), std::pair(row.first, row.second + 1));
        const auto note = placeOf("Note 12"), above = placeOf("Note 11");
        EXPECT_EQ(note, std::pair(above.first, above.second + 1));
    }
}

// Employees one after another on a page: an employee's headings that would
// stand at the foot of a page with none of his lines under them begin the
// next page.
TEST_F(PagingTest, AGroupsHeadingsNeverStandAtTheFootOfAPage) {
    std::string running = kStatement;
    running.replace(running.find("\"newPagePerGroup\": true"), 23, "\"newPagePerGroup\": false");
    for (int lines = 12; lines <= 16; ++lines) {
        SCOPED_TRACE(std::to_string(lines) + " lines before");
        clearEmployees();
        employee("E1", lines, 1);
        employee("E2", 3, 1);
        auto r = statement(running);
        for (const auto& texts : pages(*r)) {
            ASSERT_FALSE(texts.empty());
            EXPECT_NE(texts.back(), "Particulars");
            EXPECT_NE(texts.back(), "E2");
        }
    }
}

// A projection sheet as its templates print it, on a smaller page: the
// company's address over each page (as long as the host gives it), the
// employee's particulars over his lines, a line per sheet line with its
// amount (bold on main heads, under a ruling where it sums the lines above),
// a closing note.
constexpr const char* kSheet = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
  "data": {"source": "rptNewProjection2", "sort": ["Empid", "Srno"]},
  "formulas": {"Address": "''"},
  "groups": [{"by": "{rptNewProjection2.Empid}", "newPagePerGroup": true, "repeatHeader": true}],
  "sections": [
    {"kind": "pageHeader", "height": 400, "items": [
      {"type": "field", "value": "{@Address}", "w": 6000, "canGrow": true}]},
    {"kind": "groupHeader", "group": 0, "height": 600, "items": [
      {"type": "text", "text": "Emp Code", "w": 1500},
      {"type": "field", "value": "{Empid}", "x": 1600, "w": 1500},
      {"type": "box", "y": 300, "w": 10466, "h": 300},
      {"type": "text", "text": "Particulars", "y": 300, "w": 4000}]},
    {"kind": "detail", "height": 250, "items": [
      {"type": "field", "value": "{Heading}", "w": 6000, "h": 250, "boldIf": "{IsBold}"},
      {"type": "field", "value": "{Total}", "x": 8000, "w": 2000, "h": 250, "format": "amount0",
       "align": "right", "boldIf": "{IsBold}"},
      {"type": "line", "x": 8200, "y": 5, "w": 1800, "visibleIf": "{ISUpperLine}"}]},
    {"kind": "groupFooter", "group": 0, "height": 300, "items": [
      {"type": "text", "text": "Needs no signature.", "w": 4000}]},
    {"kind": "pageFooter", "height": 300, "items": [
      {"type": "field", "value": "'Page ' & PageNumber()", "w": 3000}]}
  ]
})j";

// A sheet line: its heading, amount (none: a heading or a space), bold, ruled.
struct SheetLine {
    std::string heading;
    std::optional<double> total;
    bool bold = false, ruled = false;
};

// Blocks of a sheet: a heading (bold, no amount), its items, its total (bold
// or under a ruling), a space; the tax lines close the sheet under one total.
std::vector<SheetLine> sheetLines(int blocks) {
    std::vector<SheetLine> lines;
    for (int b = 1; b <= blocks; ++b) {
        const std::string block = "Block " + std::to_string(b);
        lines.push_back({block + " heading", std::nullopt, true, false});
        for (int i = 1; i <= 2 + b % 3; ++i)
            lines.push_back({block + " item " + std::to_string(i), 1000.0 * i});
        lines.push_back({block + " total", 5000.0, b % 2 == 0, b % 2 == 1});
        if (b % 2 == 0) lines.push_back({"", std::nullopt});
    }
    lines.push_back({"Income Tax", 3000.0});
    lines.push_back({"Cess", 90.0});
    lines.push_back({"", 3090.0, false, true});
    return lines;
}

// What a page's body holds: its rows of texts, top to bottom, between the
// headings ("Particulars") and the footer ("Page n"), each row's texts
// joined by " | ".
std::vector<std::string> bodyRows(const Page& page) {
    double top = -1, bottom = 1e12;
    for (const PageItem& it : page.items) {
        if (it.kind != PageItem::Text) continue;
        if (it.text == "Particulars") top = std::max(top, it.y + it.h / 2);
        if (it.text.rfind("Page ", 0) == 0) bottom = std::min(bottom, it.y);
    }
    std::map<long, std::vector<const PageItem*>> rows;
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Text && it.y > top && it.y + it.h / 2 < bottom)
            rows[std::lround(it.y)].push_back(&it);
    std::vector<std::string> out;
    for (auto& [y, items] : rows) {
        std::sort(items.begin(), items.end(),
                  [](const PageItem* a, const PageItem* b) { return a->x < b->x; });
        std::string row;
        for (const PageItem* it : items) row += (row.empty() ? "" : " | ") + it->text;
        out.push_back(row);
    }
    return out;
}

class SheetPagingTest : public PagingTest {
  protected:
    void sheet(const std::string& id, const std::vector<SheetLine>& lines) {
        addEmployee(dbs, {.empId = id});
        for (const SheetLine& l : lines)
            insertRow(*dbs.temp, "NewProjection1",
                      {{"Empid", id},
                       {"Heading", l.heading},
                       {"Total", l.total ? vb::Variant(*l.total) : vb::Variant(vb::null)},
                       {"IsBold", l.bold},
                       {"ISUpperLine", l.ruled}});
    }
    std::unique_ptr<Report> sheetReport(const std::string& address) {
        auto r = statement(kSheet);
        r->FormulaFieldByName("Address")->Value(address);
        return r;
    }
};

// What belongs together stays on one page, whatever the margins, without the
// template saying so: a heading never ends a page (it goes on with its first
// line), a total never begins one (its last line comes along, and a space
// above it with the line before), nor does the closing note.
TEST_F(SheetPagingTest, HeadingsAndTotalsStayWithTheirLinesAtEveryMargin) {
    const std::vector<SheetLine> lines = sheetLines(9);
    sheet("E1", lines);
    sheet("E2", sheetLines(2));
    for (long top = 720; top <= 3900; top += 45) {
        SCOPED_TRACE("top margin " + std::to_string(top));
        auto r = sheetReport("Plot 17, Telco Road, Pune 411026");
        r->TopMargin(top);
        std::vector<std::string> printed;
        r->forEachPage(1, r->PageCount(), [&](long n, const Page& page) {
            const std::vector<std::string> rows = bodyRows(page);
            ASSERT_GE(rows.size(), 3u) << "page " << n;
            EXPECT_EQ(rows.back().find("heading"), std::string::npos) << "page " << n;
            const std::string& first = rows.front();
            EXPECT_TRUE(first.find("total") == std::string::npos && first.rfind("3,090", 0) != 0 &&
                        first != "Needs no signature.")
                << "page " << n << " begins with " << first;
            printed.insert(printed.end(), rows.begin(), rows.end());
        });
        // Every line once, in order.
        std::vector<std::string> expected;
        for (const SheetLine& l : lines) {
            std::string row = l.heading;
            if (l.total) row += (row.empty() ? "" : " | ") + indianAmount(*l.total, 0);
            if (!row.empty()) expected.push_back(row);
        }
        ASSERT_GE(printed.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + expected.size()),
                  expected);
    }
}

// A certificate as a form of rows, one to a page group: a title, a table of
// quarters closed by its total, then a section under its own heading.
constexpr const char* kForm = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 620, "left": 720, "bottom": 620, "right": 720}},
  "data": {"source": "Employee", "sort": ["EmpId"]},
  "groups": [{"by": "{Employee.EmpId}", "newPagePerGroup": true}],
  "sections": [
    {"kind": "detail", "height": 2300, "items": [
      {"type": "text", "text": "FORM NO. 16", "w": 10466, "h": 300},
      {"type": "field", "value": "{EmpId}", "y": 400, "w": 3000, "h": 250},
      {"type": "box", "y": 700, "w": 10466, "h": 270},
      {"type": "text", "text": "Quarter", "y": 710, "w": 3000, "h": 250},
      {"type": "box", "y": 970, "w": 10466, "h": 270},
      {"type": "text", "text": "Q1", "y": 980, "w": 3000, "h": 250},
      {"type": "box", "y": 1240, "w": 10466, "h": 270},
      {"type": "text", "text": "Q2", "y": 1250, "w": 3000, "h": 250},
      {"type": "box", "y": 1510, "w": 10466, "h": 270},
      {"type": "text", "text": "Q3", "y": 1520, "w": 3000, "h": 250},
      {"type": "box", "y": 1780, "w": 10466, "h": 270},
      {"type": "text", "text": "Total (Rs.)", "y": 1790, "w": 3000, "h": 250}]},
    {"kind": "detail", "height": 2100, "items": [
      {"type": "text", "text": "Verification", "w": 10466, "h": 260},
      {"type": "text", "text": "I, the signatory, certify", "y": 300, "w": 10466, "h": 250},
      {"type": "text", "text": "that the tax", "y": 550, "w": 10466, "h": 250},
      {"type": "text", "text": "was deposited", "y": 800, "w": 10466, "h": 250},
      {"type": "text", "text": "as the challans show.", "y": 1050, "w": 10466, "h": 250},
      {"type": "text", "text": "Place", "y": 1300, "w": 3000, "h": 250},
      {"type": "text", "text": "Date", "y": 1550, "w": 3000, "h": 250},
      {"type": "text", "text": "Signature", "y": 1800, "w": 3000, "h": 250}]},
    {"kind": "pageFooter", "height": 300, "items": [
      {"type": "field", "value": "'Page ' & PageNumber()", "y": 40, "w": 3000, "h": 220}]}
  ]
})j";

// A form's rows keep together without the template saying so: a section
// that breaks never leaves its last row (the table's total) to begin the
// next page alone, nor its first (a title, a heading) at the foot of a page.
TEST_F(PagingTest, AFormsTotalAndHeadingsNeverStandAloneAtEveryMargin) {
    for (const char* id : {"E1", "E2"}) addEmployee(dbs, {.empId = id});
    for (long top = 620; top <= 5800; top += 40) {
        SCOPED_TRACE("top margin " + std::to_string(top));
        auto r = statement(kForm);
        r->TopMargin(top);
        std::vector<std::string> printed;
        r->forEachPage(1, r->PageCount(), [&](long n, const Page& page) {
            std::vector<std::string> texts;
            for (const PageItem& it : page.items)
                if (it.kind == PageItem::Text && it.text.rfind("Page ", 0) != 0)
                    texts.push_back(it.text);
            ASSERT_FALSE(texts.empty()) << "page " << n;
            EXPECT_NE(texts.front(), "Total (Rs.)") << "page " << n;
            EXPECT_NE(texts.back(), "FORM NO. 16") << "page " << n;
            EXPECT_NE(texts.back(), "Verification") << "page " << n;
            printed.insert(printed.end(), texts.begin(), texts.end());
        });
        EXPECT_EQ(printed.size(), 2u * 15u);
    }
}

// A certificate as forms are drawn: a title, a frame of particulars, a
// table under one band of column headings (a numbered heading with its lines
// and their total, a heading over a list and its total, a line), then a
// sentence with the signature under it.
constexpr const char* kBlocks = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 620, "left": 720, "bottom": 620, "right": 720}},
  "data": {"source": "Employee", "sort": ["EmpId"]},
  "groups": [{"by": "{Employee.EmpId}", "newPagePerGroup": true}],
  "subreports": [{"name": "Declarations", "data": {"source": "qryDeclaration"},
    "link": {"Empid": "EmpId"}, "rowHeight": 250,
    "header": {"height": 250, "items": [{"type": "text", "text": "Head", "x": 400, "w": 4000}]},
    "items": [{"type": "field", "value": "{TDSHeadDescription}", "x": 400, "w": 6000}]}],
  "sections": [
    {"kind": "detail", "height": 5900,
     "columnHeadings": {"top": 2500, "bottom": 2800, "rowsEnd": 4800},
     "blocks": [{"top": 2800, "bottom": 3900}, {"top": 3900, "bottom": 4500},
                {"top": 4900, "bottom": 5900}],
     "items": [
      {"type": "text", "text": "CERTIFICATE", "w": 10466, "h": 300},
      {"type": "box", "y": 400, "w": 10466, "h": 2000},
      {"type": "text", "text": "Frame top", "x": 100, "y": 460, "w": 4000, "h": 250},
      {"type": "field", "value": "{EmpId}", "x": 100, "y": 1200, "w": 4000, "h": 250},
      {"type": "text", "text": "Frame bottom", "x": 100, "y": 2100, "w": 4000, "h": 250},
      {"type": "box", "y": 2500, "w": 10466, "h": 280},
      {"type": "text", "text": "Amount", "x": 8000, "y": 2515, "w": 2000, "h": 250},
      {"type": "text", "text": "1. Salary", "y": 2800, "w": 4000, "h": 250},
      {"type": "text", "text": "a) basic", "x": 400, "y": 3050, "w": 4000, "h": 250},
      {"type": "text", "text": "b) allowances", "x": 400, "y": 3300, "w": 4000, "h": 250},
      {"type": "text", "text": "Total salary", "x": 400, "y": 3550, "w": 4000, "h": 250},
      {"type": "text", "text": "2. Declarations", "y": 3900, "w": 4000, "h": 250},
      {"type": "subreport", "name": "Declarations", "y": 4150, "h": 0},
      {"type": "text", "text": "Total declared", "x": 400, "y": 4150, "w": 4000, "h": 250},
      {"type": "text", "text": "3. Tax", "y": 4500, "w": 4000, "h": 250},
      {"type": "text", "text": "I certify that", "y": 4900, "w": 10466, "h": 250},
      {"type": "text", "text": "the above is true.", "y": 5150, "w": 10466, "h": 250},
      {"type": "line", "x": 6000, "y": 5600, "w": 4466},
      {"type": "text", "text": "Signature", "x": 6000, "y": 5650, "w": 4466, "h": 250}]},
    {"kind": "pageFooter", "height": 300, "items": [
      {"type": "field", "value": "'Page ' & PageNumber()", "y": 40, "w": 3000, "h": 220}]}
  ]
})j";

// A form's blocks stay whole on a page wherever the page holds them, at
// every margin: its frame with what stands in it (never parted into a piece
// that holds nothing), a heading with its lines and their total, a heading
// over a list with the list and its total, the sentence with the signature
// under it; a block taller than the page breaks between its rows, its
// heading with the first row and its total with the last. A page the table
// goes on to begins with its column headings. Everything prints once.
TEST_F(PagingTest, AFormsBlocksStayWholeAndItsTableKeepsItsHeadings) {
    struct Block {
        const char *first, *last;
        double height;  // as designed, with the list's rows
    };
    for (int declarations : {2, 12}) {
        clearEmployees();
        employee("E1", 0, declarations);
        employee("E2", 0, 1);
        // A block of the table may begin a page under its headings, 400 high
        // with the space below them.
        const double listed = 250.0 * (1 + declarations);
        const Block blocks[] = {{"Frame top", "Frame bottom", 2000},
                                {"1. Salary", "Total salary", 400 + 1000},
                                {"2. Declarations", "Total declared", 400 + 500 + listed},
                                {"I certify that", "Signature", 1000}};
        for (long top = 620; top <= 5600; top += 40) {
            SCOPED_TRACE(std::to_string(declarations) + " declarations, top margin " +
                         std::to_string(top));
            auto r = statement(kBlocks);
            r->TopMargin(top);
            const double room = r->PageHeight() - top - 620 - 300;
            std::vector<std::pair<long, const PageItem*>> texts;
            std::vector<Page> pages;
            r->forEachPage(1, r->PageCount(),
                           [&](long, const Page& page) { pages.push_back(page); });
            std::multiset<std::string> printed;
            for (std::size_t n = 0; n < pages.size(); ++n) {
                SCOPED_TRACE("page " + std::to_string(n + 1));
                const Page& page = pages[n];
                double firstText = 1e9, amount = 1e9, firstRow = 1e9;
                for (const PageItem& it : page.items) {
                    if (it.kind != PageItem::Text || it.text.rfind("Page ", 0) == 0) continue;
                    texts.emplace_back(static_cast<long>(n), &it);
                    printed.insert(it.text);
                    firstText = std::min(firstText, it.y);
                    if (it.text == "Amount") amount = std::min(amount, it.y);
                    const bool row = it.y > 0 && it.text != "Amount" && it.text != "CERTIFICATE" &&
                                     it.text.rfind("Frame", 0) != 0 && it.text.rfind("E", 0) != 0 &&
                                     it.text != "I certify that" &&
                                     it.text != "the above is true." && it.text != "Signature";
                    if (row) firstRow = std::min(firstRow, it.y);
                }
                if (firstRow < 1e9) {
                    EXPECT_LT(amount, firstRow) << "rows without their headings";
                }
                for (const PageItem& box : page.items)
                    EXPECT_FALSE(box.kind == PageItem::Box && box.y + box.h <= firstText + 1)
                        << "an empty part of a frame at " << box.y;
            }
            auto pageOf = [&](const std::string& text, int occurrence) {
                for (const auto& [n, it] : texts)
                    if (it->text == text && occurrence-- == 0) return n;
                return -1L;
            };
            for (int e = 0; e < 2; ++e) {
                for (const Block& b : blocks) {
                    // E2 has one declaration.
                    const bool list = std::string(b.first) == "2. Declarations";
                    const double height = e == 1 && list ? b.height - listed + 2 * 250 : b.height;
                    if (height > room) continue;
                    EXPECT_EQ(pageOf(b.first, e), pageOf(b.last, e))
                        << b.first << " ... " << b.last;
                }
            }
            // Too tall for the page, the list's block breaks between its rows:
            // its heading stays with the first row, its total with the last.
            std::vector<std::string> rows;
            for (const auto& [n, it] : texts)
                if (it->text.rfind("E1 declaration ", 0) == 0) rows.push_back(it->text);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(declarations));
            const std::string lastRow = rows.back();
            EXPECT_EQ(pageOf("2. Declarations", 0), pageOf(rows.front(), 0));
            EXPECT_EQ(pageOf("Total declared", 0), pageOf(lastRow, 0));
            for (const char* once : {"CERTIFICATE", "Frame top", "1. Salary", "Total salary",
                                     "2. Declarations", "Total declared", "3. Tax", "Signature"})
                EXPECT_EQ(printed.count(once), 2u) << once;
            EXPECT_EQ(printed.count(lastRow), 1u);
        }
    }
}

// What a report prints at margins, measured as the engine lays it out
// there: the page count, the smallest text of its first pages (the sheet's
// footer, not only its 9-point lines) and the page it is on; the blocks too
// tall for a page at margins that leave little room; the report's margins
// kept as they were.
TEST_F(SheetPagingTest, TheMeasureIsWhatThePagesPrintAtTheMargins) {
    sheet("E1", sheetLines(30));
    auto r = sheetReport("Plot 17, Demo Industrial Estate, Telco Road, Bhosari MIDC, Pune");
    const Report::Margins own = r->OwnMargins();
    for (const Report::Margins& m :
         {own, Report::Margins{720, 3000, 720, 3000}, Report::Margins{2600, 720, 2600, 720}}) {
        SCOPED_TRACE(std::to_string(m.top) + " " + std::to_string(m.left));
        const Report::Printed measured = r->Measure(m, 2);
        EXPECT_EQ(r->TopMargin(), own.top);
        EXPECT_EQ(r->LeftMargin(), own.left);
        r->TopMargin(m.top);
        r->LeftMargin(m.left);
        r->BottomMargin(m.bottom);
        r->RightMargin(m.right);
        EXPECT_EQ(measured.pages, r->PageCount());
        const PageItem* smallest = nullptr;
        long page = 0;
        for (long n = 1; n <= std::min(2L, r->PageCount()); ++n)
            for (const PageItem& it : r->page(n).items)
                if (it.kind == PageItem::Text && (!smallest || it.font.size < smallest->font.size))
                    smallest = &it, page = n;
        ASSERT_NE(smallest, nullptr);
        EXPECT_EQ(measured.smallestPoints, smallest->font.size);
        EXPECT_EQ(measured.smallestPage, page);
        EXPECT_EQ(measured.smallestText, smallest->text);
        EXPECT_EQ(measured.partedBlocks, 0);
        r->TopMargin(own.top);
        r->LeftMargin(own.left);
        r->BottomMargin(own.bottom);
        r->RightMargin(own.right);
    }
    // The form's frame and sentence, too tall for a page above and below
    // margins that leave it 1,500 twips, break over pages from the first.
    clearEmployees();
    employee("E1", 0, 2);
    auto form = statement(kBlocks);
    const Report::Printed squeezed = form->Measure({3000, 720, 3000, 720}, 4);
    EXPECT_GT(squeezed.partedBlocks, 0);
    EXPECT_EQ(squeezed.firstPartedPage, 1);
    EXPECT_EQ(form->Measure(form->OwnMargins(), 4).partedBlocks, 0);
}

// A negative margin is laid out as none: the page is the one margins of 0
// give, nothing stands off the page, and the rich text asks for no negative
// margin either.
TEST_F(PagingTest, ANegativeMarginIsLaidOutAsNone) {
    employee("E1", 30, 2);
    auto items = [](Report& r) {
        std::vector<std::tuple<std::string, double, double, double>> all;
        r.forEachPage(1, r.PageCount(), [&](long, const Page& page) {
            for (const PageItem& it : page.items) all.emplace_back(it.text, it.x, it.y, it.w);
        });
        return all;
    };
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        auto none = statement(), negative = statement();
        for (auto* r : {none.get(), negative.get()}) {
            const long twips = r == none.get() ? 0 : -1440;
            switch (side) {
                case 0:
                    r->TopMargin(twips);
                    break;
                case 1:
                    r->LeftMargin(twips);
                    break;
                case 2:
                    r->BottomMargin(twips);
                    break;
                default:
                    r->RightMargin(twips);
                    break;
            }
        }
        EXPECT_EQ(negative->PageCount(), none->PageCount());
        EXPECT_EQ(items(*negative), items(*none));
        for (const auto& [text, x, y, w] : items(*negative)) {
            EXPECT_GE(x, 0) << text;
            EXPECT_GE(y, 0) << text;
            EXPECT_LE(x + w, negative->PageWidth()) << text;
            EXPECT_LE(y, negative->PageHeight()) << text;
        }
        const std::string rtf = dbs.folder.file("negative.rtf");
        negative->Export(ExportFormat::Rtf, 1, 1, rtf);
        std::ifstream in(rtf);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (const char* word : {"\\margt-", "\\margl-", "\\margb-", "\\margr-"})
            EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
}

// A frame too tall for any page that cannot begin on the page of the
// title above it (its first rows do not fit below the title) begins on the
// next: the measure names that page as the one the broken block begins on,
// not the title's page.
TEST_F(PagingTest, ABrokenBlockIsNamedByThePageItBeginsOn) {
    employee("E1", 0, 0);
    auto form = statement(R"j({
      "page": {"width": 11906, "height": 8000,
               "margins": {"top": 620, "left": 720, "bottom": 620, "right": 720}},
      "data": {"source": "Employee", "sort": ["EmpId"]},
      "sections": [
        {"kind": "detail", "height": 10200, "blocks": [{"top": 0, "bottom": 3000}], "items": [
          {"type": "text", "text": "Title one", "w": 4000, "h": 250},
          {"type": "text", "text": "Title two", "y": 2750, "w": 4000, "h": 250},
          {"type": "box", "y": 3100, "w": 10466, "h": 7000},
          {"type": "text", "text": "Row 1", "x": 100, "y": 3150, "w": 4000, "h": 3500},
          {"type": "text", "text": "Row 2", "x": 100, "y": 6700, "w": 4000, "h": 250},
          {"type": "text", "text": "Row 3", "x": 100, "y": 6950, "w": 4000, "h": 250},
          {"type": "text", "text": "Row 4", "x": 100, "y": 9800, "w": 4000, "h": 250}]},
        {"kind": "pageFooter", "height": 300, "items": [
          {"type": "field", "value": "'Page ' & PageNumber()", "w": 3000}]}
      ]
    })j");
    const Report::Printed measured = form->Measure(form->OwnMargins(), 4);
    EXPECT_EQ(measured.partedBlocks, 1);
    const auto all = pages(*form);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], (std::vector<std::string>{"Title one", "Title two"}));
    EXPECT_EQ(all[1].front(), "Row 1");
    EXPECT_EQ(measured.firstPartedPage, 2);
}

// At margins that leave a page less room than a list's title, its column
// headings and first row need together, the page is drawn smaller so that
// the title stays with them at the page's top rather than standing alone.
TEST_F(PagingTest, AListsTitleStaysWithItsFirstRowAtAPagesTop) {
    employee("E1", 0, 3);
    employee("E2", 0, 3);
    auto r = statement(R"j({
      "page": {"width": 11906, "height": 8000,
               "margins": {"top": 620, "left": 720, "bottom": 620, "right": 720}},
      "data": {"source": "Employee", "sort": ["EmpId"]},
      "subreports": [{"name": "Declarations", "data": {"source": "qryDeclaration"},
        "link": {"Empid": "EmpId"}, "rowHeight": 250,
        "header": {"height": 250, "items": [{"type": "text", "text": "Head", "w": 4000}]},
        "items": [{"type": "field", "value": "{TDSHeadDescription}", "w": 6000}]}],
      "sections": [
        {"kind": "detail", "height": 500, "items": [
          {"type": "field", "value": "'Declarations of ' & {EmpId}", "w": 6000, "h": 250},
          {"type": "subreport", "name": "Declarations", "y": 250, "h": 0}]},
        {"kind": "pageFooter", "height": 300, "items": [
          {"type": "field", "value": "'Page ' & PageNumber()", "w": 3000}]}
      ]
    })j");
    // 650 twips of body: the title (250) with the headings and a row (500)
    // do not fit at the template's size.
    r->TopMargin(8000 - 620 - 300 - 650);
    const auto all = pages(*r);
    std::vector<std::string> printed;
    for (std::size_t p = 0; p < all.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        ASSERT_FALSE(all[p].empty());
        if (all[p].front().rfind("Declarations of ", 0) == 0) {
            ASSERT_GE(all[p].size(), 3u);
            EXPECT_EQ(all[p][1], "Head");
            EXPECT_NE(all[p][2].find(" declaration 1"), std::string::npos) << all[p][2];
        }
        printed.insert(printed.end(), all[p].begin(), all[p].end());
    }
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "Declarations of E1"), 1);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "E2 declaration 3"), 1);
}

// Margins that leave too little room for the headings every page repeats
// (a company address of three lines among them), the footer and a line:
// the page is drawn smaller, so that no line ever stands over a heading or
// the footer, each page holds its headings and at least one line, and the
// report ends with every line printed once. Margins that would leave no
// page at all give up room in proportion.
TEST_F(SheetPagingTest, NoLineEverStandsOverAHeadingOrTheFooter) {
    std::vector<SheetLine> lines;
    for (int i = 1; i <= 12; ++i) lines.push_back({"line " + std::to_string(i), 100.0});
    sheet("E1", lines);
    const std::string address =
        "Plot 17, Demo Industrial Estate, Telco Road, Bhosari MIDC, Near Landewadi Chowk, "
        "Opposite Bharat Forge Gate No 2, Pimpri-Chinchwad, Pune, MAHARASHTRA, 411026";
    struct Case {
        long top, bottom;
    } cases[] = {{2900, 2900}, {3000, 3000}, {3100, 3000}, {3300, 3300},
                 {3600, 3600}, {4000, 4000}, {7000, 0},    {6000, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " / " + std::to_string(c.bottom));
        auto r = sheetReport(address);
        r->TopMargin(c.top);
        r->BottomMargin(c.bottom);
        // Laid out first in a child, which is stopped if it runs on.
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            ::alarm(60);
            r->PageCount();
            std::_Exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the layout ran on until it was stopped";
        std::vector<std::string> printed;
        r->forEachPage(1, r->PageCount(), [&](long n, const Page& page) {
            SCOPED_TRACE("page " + std::to_string(n));
            std::vector<const PageItem*> texts;
            for (const PageItem& it : page.items)
                if (it.kind == PageItem::Text) texts.push_back(&it);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const PageItem& a = *texts[i];
                EXPECT_TRUE(a.y >= 0 && a.y + a.h <= r->PageHeight() + 1) << a.text;
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const PageItem& b = *texts[j];
                    const bool across = std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) + 1,
                               down = std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y) + 1;
                    EXPECT_FALSE(across && down) << a.text << " over " << b.text;
                }
            }
            const std::vector<std::string> rows = bodyRows(page);
            EXPECT_FALSE(rows.empty());
            printed.insert(printed.end(), rows.begin(), rows.end());
        });
        std::vector<std::string> expected;
        for (const SheetLine& l : lines) expected.push_back(l.heading + " | 100");
        expected.push_back("Needs no signature.");
        EXPECT_EQ(printed, expected);
    }
}

// Pages kept aside read back as they were laid out, in any order: every
// item with its place, text, font, alignment, mark, ruling and fill.
TEST_F(PagingTest, KeptPagesReadBackAsTheyWereLaidOut) {
    employee("E1", 30, 3);
    employee("E2", 3, 1);
    auto r = statement();
    auto fields = [](const Page& page) {
        std::vector<std::string> all(page.marks);
        for (const PageItem& it : page.items) {
            std::string f =
                std::to_string(it.kind) + "|" + std::to_string(it.x) + "|" + std::to_string(it.y) +
                "|" + std::to_string(it.w) + "|" + std::to_string(it.h) + "|" + it.text + "|" +
                std::to_string(it.font.size) + std::to_string(it.font.bold) +
                std::to_string(it.font.italic) + "|" + std::to_string(static_cast<int>(it.align)) +
                std::to_string(it.mark) + "|" + std::to_string(it.lineWidth) + "|" +
                (it.fill ? std::to_string(*it.fill) : "none");
            all.push_back(f);
        }
        return all;
    };
    std::vector<std::vector<std::string>> laidOut;
    PageStore kept;
    r->forEachPage(1, r->PageCount(), [&](long, const Page& page) {
        laidOut.push_back(fields(page));
        kept.add(page);
    });
    ASSERT_EQ(kept.size(), 3);
    Page filled;
    filled.items.push_back({.kind = PageItem::Box,
                            .x = 1,
                            .y = 2,
                            .w = 3,
                            .h = 4,
                            .font = {.size = 7.5, .bold = true, .italic = true},
                            .align = Align::Right,
                            .mark = true,
                            .lineWidth = 15,
                            .fill = 0xdcdcdc});
    filled.items.back().text = "Ünïcode ₹ text";
    filled.marks = {"E1", "E2"};
    kept.add(filled);
    laidOut.push_back(fields(filled));
    for (long i : {3L, 2L, 0L, 1L, 0L})
        EXPECT_EQ(fields(kept.page(i)), laidOut[i]) << "page " << i + 1;
    EXPECT_THROW(kept.page(4), ReportError);
}

}  // namespace
}  // namespace tds::report
