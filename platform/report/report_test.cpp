/*
 * Checks the report engine from the formula language up to finished files. Formulas and template
 * texts are first tried on their own, without a database. The rest build a report from a template
 * held as text, bind its tables to the fixture's temporary database, and compare page items, marks
 * and page ranges with worked-out results, or read back exported PDF, RTF and PNG files. Rows have
 * to be in the database before a test first asks for a page or a count, because that is when the
 * report reads them. Formula values, selections and margins may change between such calls.
 */
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "platform/os/files.h"
#include "platform/report/report_error.h"
#include "platform/report/report_on_test.h"
#include "testing/db_fixture.h"
#include "testing/read_back.h"
#include "testing/small_disk.h"

namespace tds::report {
namespace {

using tds::testing::addEmployee;
using tds::testing::insertRow;

// Values for a formula outside any report.
struct NoRecord : FormulaScope {
    // Null stands for a field or formula of a report here, so a test formula gets its result from
    // literals and functions alone. A test that needs a formula value derives from this and
    // overrides formulaValue, as the selection test does.
    vb::Variant fieldValue(int) const override { return vb::null; }
    vb::Variant formulaValue(int) const override { return vb::null; }
};

// Takes a formula through the same three steps a report does: parse, bind, evaluate. The binder is
// empty, so a text passed here must not name fields or other formulas. The result comes back as
// the text a report would show, which lets one table of cases cover numbers, dates and truth
// values alike.
std::string evalText(const std::string& text) {
    Formula f = Formula::parse(text, "test");
    f.bind({}, "test");
    return formulaText(f.evaluate(NoRecord{}));
}

// Some expected texts fix choices that are easy to change by accident. Round takes a half away
// from zero (2.5 gives 3, -2.5 gives -3), dates print day first, and Amount groups the last three
// digits and then pairs, so -98765432 prints as -9,87,65,432. Division by zero gives an empty text
// instead of an error.
TEST(FormulaLanguage, EvaluatesLiteralsOperatorsAndFunctions) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"'it''s' & \" ok\"", "it's ok"},
        {"'abc' = 'ABC'", "True"},
        {"'abc' <> 'abd'", "True"},
        {"2 >= 3 or not (1 = 2) and true", "True"},
        {"10 / 4", "2.5"},
        {"10 / 0", ""},  // shows nothing, fails nothing
        {"-3 + 1", "-2"},
        {"Trim('  x  ') & UpperCase('y') & LowerCase('Z')", "xYz"},
        {"Left('ABCDE', 2) & Right('ABCDE', 2) & Len('abc')", "ABDE3"},
        {"ToText(3.14159, 2)", "3.14"},
        {"Round(2.5) & ' ' & Round(-2.5)", "3 -3"},
        {"IIf(1 < 2, 'yes', 'no')", "yes"},
        {"ToText(Date(2016, 3, 31))", "31/03/2016"},
        {"Amount(1234567.5)", "12,34,567.50"},
        {"Amount(-98765432, 0)", "-9,87,65,432"},
        {"Amount(999)", "999.00"},
        {"Amount(1000, 0)", "1,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(evalText(c.text), c.expected) << c.text;
}

// Parsing and binding share one try block, so a bad text may be refused at either step. What
// counts is that the error is a ReportError and repeats the place handed in, since that is how a
// reader finds the faulty formula.
TEST(FormulaLanguage, RejectsBadTextNamingThePlace) {
    for (const char* bad : {"1 +", "'open", "{Table.Field", "Foo(1)x", "(1", "1 2", "@"}) {
        try {
            Formula f = Formula::parse(bad, "Report template \"x.rpt\": selection");
            f.bind({}, "Report template \"x.rpt\": selection");
            ADD_FAILURE() << bad << " was accepted";
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find("x.rpt\": selection"), std::string::npos)
                << e.what();
        }
    }
    // Nesting deep enough to exhaust the stack is refused, not followed.
    EXPECT_THROW(Formula::parse(std::string(5000, '(') + "1" + std::string(5000, ')'), "here"),
                 ReportError);
    // A chain without a single bracket has to meet a limit too: 5001 ones joined by 5000 plus
    // signs must be refused just as the nested brackets are.
    std::string longChain = "1";
    for (int i = 0; i < 5000; ++i) longChain += " + 1";
    EXPECT_THROW(Formula::parse(longChain, "here"), ReportError);
    // An unknown function name and a wrong number of arguments are both well-formed text. Parsing
    // therefore has to succeed, outside the expectation, and only bind, which looks the name up,
    // may throw.
    Formula unknown = Formula::parse("Nope(1)", "here");
    EXPECT_THROW(unknown.bind({}, "here"), ReportError);
    Formula wrongArgs = Formula::parse("Left('a')", "here");
    EXPECT_THROW(wrongArgs.bind({}, "here"), ReportError);
}

// The record selection put to the database: which parts of a selection become
// a condition of the query, and which are left to the selection alone (the
// query then reads more, never less, than the selection keeps).
TEST(FormulaLanguage, SelectionPartsTheDatabaseCanAnswer) {
    // Fields of the main table T (ReportId and Total hold numbers, Name
    // texts) and the key Empid of a linked table L, matched with T's Empid.
    const std::vector<std::string> fields = {"T.ReportId", "T.Name", "T.Total", "L.Empid"};
    // The binder turns names into indexes into `fields`, so {L.Empid} becomes slot 3, and -1 means
    // the name is unknown. The column function further down switches on the same slots, so a field
    // added here needs its case there in the same position.
    FormulaBinder binder;
    binder.field = [&](const std::string& t, const std::string& f) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == t + "." + f) return static_cast<int>(i);
        return -1;
    };
    binder.formula = [](const std::string& name) {
        return name == "f_Did" ? 0 : name == "Other" ? 1 : -1;
    };
    SqlContext context;
    // The first flag is true for the two number columns and the second for the key of the linked
    // table. They explain why {L.Empid} = 'e2' becomes a condition on the main table's own
    // [Empid], while {L.Empid} = 12 gives none.
    context.column = [](int slot) -> std::optional<SqlColumn> {
        switch (slot) {
            case 0:
                return SqlColumn{"[ReportId]", true, false};
            case 1:
                return SqlColumn{"[Name]", false, false};
            case 2:
                return SqlColumn{"[Total]", true, false};
            default:
                return SqlColumn{"[Empid]", false, true};
        }
    };
    context.constant = [](int index) { return index == 0; };  // f_Did; Other depends on the record
    // Hands out the case's value for whichever formula index is asked, so {@Other} would get it as
    // well. That {@Other} = 1 still yields no condition therefore rests on `constant` answering
    // false for index 1.
    struct Did : NoRecord {
        vb::Variant value;
        vb::Variant formulaValue(int) const override { return value; }
    };
    // The value of f_Did is worked out before the query is made. With 0, "{@f_Did} = 0 or ..." is
    // true for each record and no condition remains; with 3 the first half is false and drops out,
    // leaving [ReportId] = ? with 3. Under "or", one half the database cannot answer discards the
    // whole condition, as with {T.Total} > 100. Under "and" the other half can stay, as with
    // PageNumber() = 1, because reading too many rows does no harm.
    struct Case {
        const char* selection;
        vb::Variant did;
        const char* sql;  // nullptr: no condition, every record is read
        std::vector<vb::Variant> params;
    } cases[] = {
        // The certificates' selection: "0 means every record".
        {"{@f_Did} = 0 or {T.ReportId} = {@f_Did}", 0, nullptr, {}},
        {"{@f_Did} = 0 or {T.ReportId} = {@f_Did}", 3, "[ReportId] = ?", {3}},
        {"{@f_Did} = '' or {T.Name} = {@f_Did}", "E001", "[Name] = ? COLLATE NOCASE", {"E001"}},
        {"{@f_Did} = 1 and {T.ReportId} = 2", 0, "0 = 1", {}},
        {"'e2' = {T.Name} and {T.Total} > 100", 0, "[Name] = ? COLLATE NOCASE", {"e2"}},
        {"{T.ReportId} = 1 or {T.ReportId} = 2", 0, "([ReportId] = ?) Or ([ReportId] = ?)", {1, 2}},
        {"{L.Empid} = 'e2'", 0, "[Empid] = ? COLLATE NOCASE", {"e2"}},
        // Parts whose records the database might not find all of.
        {"{T.ReportId} = 1 or {T.Total} > 100", 0, nullptr, {}},
        {"not ({T.ReportId} <> 3)", 0, nullptr, {}},
        {"{T.Name} = '12'", 0, nullptr, {}},  // the formula reads a number in the text
        {"{T.Name} = '31/03/2016'", 0, nullptr, {}},
        {"{T.Name} = 12", 0, nullptr, {}},
        {"{L.Empid} = 12", 0, nullptr, {}},
        {"{T.ReportId} = {T.Total}", 0, nullptr, {}},
        {"{@Other} = 1", 0, nullptr, {}},
        {"{T.ReportId} = 1 and PageNumber() = 1", 0, "[ReportId] = ?", {1}},
    };
    for (const Case& c : cases) {
        Formula f = Formula::parse(c.selection, "test");
        f.bind(binder, "test");
        Did scope;
        scope.value = c.did;
        // The scope supplies the formula values that are constant for the whole run; fields stay
        // as columns in the condition, since no record has been read at this point.
        std::optional<SqlCondition> got = f.sqlCondition(context, scope);
        if (!c.sql) {
            // The message reads got->sql, which is only there when a condition came back. It is
            // evaluated on failure alone, and failure here means exactly that, so an empty
            // optional is never dereferenced.
            EXPECT_FALSE(got) << c.selection << " gave " << got->sql;
            continue;
        }
        // Has to stop the test where no condition came back, because the lines after it
        // dereference the result. The check on the number of parameters is an ASSERT for the same
        // reason: the loop indexes both lists.
        ASSERT_TRUE(got) << c.selection;
        EXPECT_EQ(got->sql, c.sql) << c.selection;
        ASSERT_EQ(got->params.size(), c.params.size()) << c.selection;
        // Parameters are compared by the text a formula would show for them, so the case table
        // need not match the stored type of each value.
        for (std::size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(formulaText(got->params[i]), formulaText(c.params[i])) << c.selection;
    }
}

TEST(TemplateFiles, FoundWithoutRegardToCaseAndEnding) {
    tds::testing::TempFolder folder;
    // The stream is a temporary, closed at the end of the statement, so the file is on disk before
    // the first search.
    std::ofstream(folder.file("rptProjection1.rpt")) << "{}";
    for (const char* name : {"rptPROJECTION1", "rptProjection1.rpt", "RPTPROJECTION1.RPT"}) {
        // The result has to be the file's own spelling, not the name asked for: on a file system
        // that heeds case, a path built from RPTPROJECTION1.RPT would open nothing.
        EXPECT_EQ(findTemplateFile(folder.path(), name), folder.file("rptProjection1.rpt")) << name;
    }
    try {
        findTemplateFile(folder.path(), "rptMissing");
        ADD_FAILURE();
    } catch (const ReportError& e) {
        // The name was asked for without an ending, yet the message has to carry rptMissing.rpt,
        // the file name somebody would look for in the folder.
        EXPECT_NE(std::string(e.what()).find("rptMissing.rpt"), std::string::npos);
    }
}

TEST(TemplateFiles, MalformedTemplatesNameFileAndPlace) {
    // Places are counted from 1 in messages, so the first entry of "sections" is "section 1" and
    // its first item "item 1". The raw strings use the delimiter j because texts such as "(a)"
    // contain a bracket followed by a quote, which would end a plain raw string early.
    struct Case {
        const char* json;
        const char* place;
    } cases[] = {
        {"{ not json", "is not a valid template"},
        {R"j({"sections": []})j", "\"data\" is missing"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "middle"}]})j", "section 1 (middle)"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail",
             "items": [{"type": "field", "value": "{T.A} +"}]}]})j",
         "section 1 (detail), item 1, value"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "groupHeader", "group": 2}]})j",
         "names a group"},
        {R"j({"data": {"source": "T"}, "subreports": [{"name": "S", "data": {"source": "U"},
             "items": [{"type": "subreport", "name": "S"}]}], "sections": []})j",
         "subreport S, item 1"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail",
             "items": [{"type": "field", "value": "{T.A}", "format": "roman"}]}]})j",
         "unknown format"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail",
             "items": [{"type": "box", "canGrow": true}]}]})j",
         "only a text or a field can grow"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail",
             "items": [{"type": "box", "fill": "#zz0000"}]}]})j",
         "must be #RRGGBB"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail", "height": 900,
             "blocks": [{"top": 600, "bottom": 300}]}]})j",
         "section 1 (detail), block 1: must run down"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail", "height": 900,
             "blocks": [{"top": 0, "bottom": 1200}]}]})j",
         "within the section"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail", "height": 900,
             "blocks": [{"top": 0}]}]})j",
         "\"bottom\" is missing"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail", "height": 900,
             "columnHeadings": {"top": 0, "bottom": 300, "rowsEnd": 200}}]})j",
         "columnHeadings: \"rowsEnd\" must lie below the headings"},
        {R"j({"data": {"source": "T"}, "groups": [{"by": "{T.A}"},
             {"by": "{T.B}", "pageNumbersPerGroup": true}], "sections": []})j",
         "group 2: only the outermost group numbers its pages"},
        {R"j({"data": {"source": "T"}, "sections": [{"kind": "detail",
             "items": [{"type": "text", "text": "(a)", "caption": true}]}]})j",
         "section 1 (detail), item 1: only a subreport's header holds a caption"},
        {R"j({"data": {"source": "T"}, "subreports": [{"name": "S", "data": {"source": "U"},
             "items": [{"type": "text", "text": "(a)", "caption": true}]}], "sections": []})j",
         "subreport S, item 1: only a subreport's header holds a caption"},
    };
    for (const auto& c : cases) {
        try {
            // The template is passed as text and /r/bad.rpt only words the message, so no such
            // file has to exist. Both the path and the place within it are looked for, since
            // either alone would leave a reader searching.
            parseTemplate(c.json, "/r/bad.rpt");
            ADD_FAILURE() << c.json;
        } catch (const ReportError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("/r/bad.rpt"), std::string::npos) << what;
            EXPECT_NE(what.find(c.place), std::string::npos) << what;
        }
    }
}

// A sheet of lines per employee, grouped one employee to a page.
constexpr const char* kSheet = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
  "data": {"source": "rptNewProjection2", "sort": ["Empid", "Srno"],
           "links": [{"table": "QryProjectionReport", "on": {"EmpId": "Empid"}}]},
  "formulas": {"Title": "''", "fy": "''", "Name": "Trim({FName} & ' ' & {LName})"},
  "groups": [{"by": "{rptNewProjection2.Empid}", "newPagePerGroup": true, "repeatHeader": true}],
  "sections": [
    {"kind": "pageHeader", "height": 400, "items": [
      {"type": "field", "value": "{@Title} & ' ' & {@fy}", "w": 6000, "font": {"size": 12, "bold": true}},
      {"type": "field", "value": "'Page ' & PageNumber() & ' of ' & TotalPageCount()", "x": 7000, "w": 3000}]},
    {"kind": "groupHeader", "group": 0, "height": 300, "items": [
      {"type": "text", "text": "Emp Code", "w": 1200},
      {"type": "field", "value": "{Empid}", "x": 1300, "w": 1500, "mark": true},
      {"type": "field", "value": "{@Name}", "x": 3000, "w": 4000}]},
    {"kind": "detail", "height": 260, "suppressIf": "{Heading} = 'hidden'", "items": [
      {"type": "field", "value": "{Heading}", "w": 6000, "boldIf": "{IsBold}"},
      {"type": "field", "value": "{Total}", "x": 6000, "w": 2500, "align": "right", "format": "amount"}]},
    {"kind": "groupFooter", "group": 0, "height": 300, "items": [
      {"type": "line", "w": 10000, "h": 0}]}
  ]
})j";

// Fixture for tests that lay out real pages. Each test starts from the rows SetUp inserts; one
// that needs exact numbers of employees or lines deletes those rows first.
class ReportTest : public tds::testing::DatabaseTest {
  protected:
    // The rows are chosen for the sheet template. E1 has two lines and E2 three, one of them
    // headed "hidden", which the template's suppressIf must drop. Only E2 gets a row in
    // ProjectionReport, so E1 stands for an employee without one.
    void SetUp() override {
        insertRow(*dbs.temp, "Designation", {{"DCode", "D01"}, {"DDescription", "Clerk"}});
        addEmployee(dbs, {.empId = "E1", .firstName = "Asha", .lastName = "Rao"});
        addEmployee(dbs, {.empId = "E2", .firstName = "Vikram", .lastName = "Menon"});
        addLines("E1", {{"Gross Salary", 1234567.5}, {"Income Tax", 98765}});
        addLines("E2", {{"Gross Salary", 500000}, {"hidden", 1}, {"Income Tax", 2500}});
        insertRow(*dbs.temp, "ProjectionReport", {{"EmpId", "E2"}, {"Tbl", "T12"}, {"Total", 10}});
    }
    // Adds to whatever lines the employee already has, so a test that adds 40 to E1 ends with 42.
    // No Srno is given although kSheet and kStatement sort by it, so a test that relies on the
    // order of insertion also relies on what the database makes of that column.
    void addLines(const std::string& emp, std::vector<std::pair<std::string, double>> lines) {
        for (auto& [heading, total] : lines)
            insertRow(*dbs.temp, "NewProjection1",
                      {{"Empid", emp}, {"Heading", heading}, {"Total", total}, {"IsBold", false}});
    }
    // The path serves error messages only; the template itself comes from the `json` text and no
    // sheet.rpt is written. Other templates go through here too, so in these tests each table,
    // subreports' tables included, is read from dbs.temp.
    std::unique_ptr<Report> sheet(const std::string& json = kSheet) {
        return reportOn(json, dbs.folder.file("sheet.rpt"), dbs.temp);
    }
    // Puts a bar after each text in the order the page holds them, leaving out boxes and lines.
    // Two neighbouring items therefore cannot be mistaken for one, and a text that wrapped would
    // show one entry per line.
    std::string pageText(Report& r, long n) {
        std::string text;
        for (const PageItem& it : r.page(n).items)
            if (it.kind == PageItem::Text) text += it.text + "|";
        return text;
    }
};

TEST_F(ReportTest, OneEmployeeToAPageWithHeadingsAmountsAndSuppressedLines) {
    auto r = sheet();
    r->FormulaFieldByName("Title")->Value("TDS Projection");
    // The template spells this formula "fy", so the lookup has to ignore case. Were it to heed
    // case, the call would give a null pointer, as an unknown name does.
    r->FormulaFieldByName("FY")->Value("2015 - 2016");
    ASSERT_EQ(r->PageCount(), 2);
    EXPECT_EQ(pageText(*r, 1),
              "TDS Projection 2015 - 2016|Page 1 of 2|Emp Code|E1|Asha Rao|Gross Salary|"
              "12,34,567.50|Income Tax|98,765.00|");
    // Marks come from the item with "mark": true, here the employee code in the group header, and
    // are kept on the page apart from its drawn text.
    EXPECT_EQ(r->page(2).marks, std::vector<std::string>{"E2"});
    EXPECT_EQ(pageText(*r, 2).find("hidden"), std::string::npos);
    auto ranges = r->GroupPages();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].first, 2);
    EXPECT_EQ(ranges[1].last, 2);
}

TEST_F(ReportTest, SelectionThroughALinkedTableAndTypedValues) {
    auto r = sheet();
    // The stored code is E2, so the match has to ignore case, and it goes through the linked table
    // instead of the sheet's own column. One page remains because each employee begins a new one.
    r->RecordSelectionFormula("{QryProjectionReport.Empid} = 'e2'");
    // A typed value is never read as formula text.
    r->FormulaFieldByName("Title")->Value("O'Brien {x} & Co");
    ASSERT_EQ(r->PageCount(), 1);
    EXPECT_EQ(r->page(1).marks, std::vector<std::string>{"E2"});
    // The title item is {@Title}, a blank and {@fy}. With fy empty the blank still prints, which
    // explains the space at the end. The quote, braces and ampersand come through untouched.
    EXPECT_EQ(r->page(1).items[0].text, "O'Brien {x} & Co ");
    EXPECT_EQ(r->FormulaFieldByName("NoSuchFormula"), nullptr);
    // A selection that does not parse is refused when it is set, and the one in force stays, as
    // the next check shows. Storing the new text before parsing it would break that.
    EXPECT_THROW(r->RecordSelectionFormula("{QryProjectionReport.Empid} = "), ReportError);
    EXPECT_EQ(r->RecordSelectionFormula(), "{QryProjectionReport.Empid} = 'e2'");
}

TEST_F(ReportTest, UnknownFieldsAndSelfReferenceAreFoundBeforeAnyPage) {
    auto r = sheet();
    // This selection is well formed, so setting it succeeds. The unknown table comes to light only
    // when the count is asked for and names are matched with the columns read.
    r->RecordSelectionFormula("{Nowhere.Empid} = 'E1'");
    try {
        r->PageCount();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("record selection"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("{Nowhere.Empid}"), std::string::npos) << e.what();
    }
    r->RecordSelectionFormula("");
    // The same report works again once its selection is cleared: the failed count must leave
    // nothing behind that would spoil the next one.
    EXPECT_EQ(r->PageCount(), 2);
    // Text replaces the formula itself, whereas Value sets a finished value. Here fy comes to
    // refer to itself, which has to be found as an error, since following it would never end.
    r->FormulaFieldByName("fy")->Text("{@Title} & {@fy}");
    EXPECT_THROW(r->PageCount(), ReportError);

    std::string noTable = kSheet;
    // Replaces the 17 letters of the source's name; the group's {rptNewProjection2.Empid} keeps
    // the old one. The report can still be built from this template, and the absent table is
    // reported when the pages are counted.
    noTable.replace(noTable.find("rptNewProjection2\", \"sort"), 17, "NoSuchTable");
    auto missing = sheet(noTable);
    EXPECT_THROW(missing->PageCount(), ReportError);
}

TEST_F(ReportTest, LongGroupsRunOnWithTheirHeaderRepeated) {
    std::vector<std::pair<std::string, double>> many;
    for (int i = 0; i < 40; ++i) many.emplace_back("Line " + std::to_string(i), i);
    addLines("E1", many);
    auto r = sheet();
    long pages = r->PageCount();
    // The body is 8000 - 720 - 720 = 6560 twips. Less the page header (400) and the group header
    // (300), 5860 remain, room for 22 lines of 260. E1's 42 lines thus need two pages and E2 takes
    // the third.
    ASSERT_EQ(pages, 3);
    auto ranges = r->GroupPages();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].first, 1);
    EXPECT_EQ(ranges[1].first, ranges[0].last + 1);
    EXPECT_EQ(ranges[1].last, pages);
    // The marked code sits in the group header, so finding E1 on each page of its range shows that
    // "repeatHeader" printed the header again after the break.
    for (long p = ranges[0].first; p <= ranges[0].last; ++p)
        EXPECT_EQ(r->page(p).marks, std::vector<std::string>{"E1"}) << "page " << p;
    // Items stay inside the page's body.
    for (long p = 1; p <= pages; ++p)
        for (const PageItem& it : r->page(p).items)
            EXPECT_LE(it.y + it.h, r->PageHeight() - r->BottomMargin()) << it.text;
}

TEST_F(ReportTest, MarginsMoveTheLayout) {
    auto r = sheet();
    // Copied as a number, because changing a margin makes the report lay its pages out afresh and
    // a reference into the old page could not be relied on.
    double before = r->page(1).items[0].x;
    r->LeftMargin(1440);
    r->TopMargin(994);
    // The first item stands at 0 in its section, so its place is the margin itself: 720 before,
    // 1440 after. The wider margin also shrinks the content, but shrinking 0 changes nothing, so
    // the move is exactly 720.
    EXPECT_EQ(r->page(1).items[0].x, before + 720);
    EXPECT_EQ(r->page(1).items[0].y, 994);
}

// Margins wider than the template's own fit its content between them: it
// shrinks as a whole (nothing cut, no text lost), in the pages and in the
// exported PDF; margins that leave more room leave the content as designed,
// centred between them (margins of none as much as one side's alone).
TEST_F(ReportTest, TheContentKeepsWithinTheLeftAndRightMargins) {
    auto texts = [](Report& r) {
        std::vector<std::string> all;
        for (const PageItem& it : r.page(1).items)
            if (it.kind == PageItem::Text) all.push_back(it.text);
        return all;
    };
    auto designed = sheet();
    const std::vector<std::string> designedTexts = texts(*designed);
    const PageItem designedFirst = designed->page(1).items[0];
    // The designed width is 11906 - 720 - 720 = 10466 twips. Margins of 720 and 2880 leave 8306
    // and must shrink the content to about 0.79, while 0 and 1440 leave exactly 10466, the
    // boundary at which it must keep its size.
    struct Case {
        long left, right;
        bool shrinks;
    } cases[] = {{720, 2880, true}, {1440, 1440, true}, {720, 720, false},
                 {360, 0, false},   {0, 0, false},      {0, 1440, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("left " + std::to_string(c.left) + ", right " + std::to_string(c.right));
        auto r = sheet();
        r->LeftMargin(c.left);
        r->RightMargin(c.right);
        const double edge = r->PageWidth() - c.right;
        double rightmost = 0;
        for (long p = 1; p <= r->PageCount(); ++p) {
            for (const PageItem& it : r->page(p).items) {
                EXPECT_GE(it.x, c.left - 0.5) << it.text;
                EXPECT_LE(it.x + it.w, edge + 0.5) << it.text;
                EXPECT_TRUE(showsWhole(it)) << it.text;
                rightmost = std::max(rightmost, it.x + it.w);
            }
        }
        EXPECT_EQ(texts(*r), designedTexts);
        const PageItem& first = r->page(1).items[0];
        // For margins of 720 and 2880 the right edge is 9026, so the widest items should end near
        // 720 + 10000 * 8306 / 10466, about 8656. The font has to shrink along with the places, or
        // texts would no longer fit their narrowed boxes.
        if (c.shrinks) {
            // The sheet's widest items (10000 twips of the 10466 its margins
            // leave) are as much narrower as the room is.
            EXPECT_NEAR(rightmost, c.left + 10000 * (edge - c.left) / 10466, 1);
            EXPECT_LT(first.font.size, designedFirst.font.size);
        } else {
            // With margins of 360 and 0, 11546 twips are free for 10466 of content. Half of the
            // 1080 left over goes to each side, so the first item starts at 360 + 540 = 900.
            EXPECT_EQ(first.font.size, designedFirst.font.size);
            // The 10466 twips the template's margins leave, as wide between
            // these margins, the room left over split evenly on either side.
            EXPECT_NEAR(first.x, c.left + (edge - c.left - 10466) / 2 + designedFirst.x - 720, 0.5);
        }
        // What the PDF shows keeps within the margins too.
        const std::string pdf = dbs.folder.file("margins.pdf");
        r->Export(ExportFormat::Pdf, 1, 1, pdf);
        const std::vector<tds::testing::PdfWord> words = tds::testing::pdfWords(pdf, 1);
        // An empty list would let the loop below pass without checking a word, so the words have
        // to be there first.
        ASSERT_FALSE(words.empty());
        for (const tds::testing::PdfWord& w : words) {
            // The PDF measures in points and the margins in twips, 20 to a point; hence the
            // division. One point of leeway allows for how the drawn letters are measured.
            EXPECT_GE(w.xMin, c.left / 20.0 - 1) << w.text;
            EXPECT_LE(w.xMax, edge / 20.0 + 1) << w.text;
        }
    }
}

TEST_F(ReportTest, PdfAndRtfReadBackByOtherPrograms) {
    auto r = sheet();
    r->FormulaFieldByName("Title")->Value("TDS Projection");
    std::string pdf = dbs.folder.file("all.pdf");
    r->Export(ExportFormat::Pdf, 1, r->PageCount(), pdf);
    EXPECT_TRUE(tds::testing::qpdfCheck(pdf));
    EXPECT_EQ(tds::testing::pdfPageCount(pdf), 2);
    std::string second = tds::testing::pdfText(pdf, 2);
    EXPECT_NE(second.find("Vikram Menon"), std::string::npos) << second;
    EXPECT_NE(second.find("5,00,000.00"), std::string::npos) << second;
    // Page 2 belongs to E2 alone, so the other employee's name on it would mean that pages ran
    // together in the file.
    EXPECT_EQ(second.find("Asha"), std::string::npos) << second;

    std::string rtf = dbs.folder.file("page2.rtf");
    r->Export(ExportFormat::Rtf, 2, 2, rtf);
    std::ifstream in(rtf);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto label = raw.find("Emp Code");
    ASSERT_NE(label, std::string::npos);
    // The first \cf1 after the label has to be the one that opens the group around E2; the 1 taken
    // off steps back to that group's brace. If neither were found the two sides would still
    // differ, so the check cannot pass on a file without colour.
    EXPECT_EQ(raw.find("{\\cf1 E2}", label), raw.find("\\cf1", label) - 1);
    EXPECT_EQ(raw.find("\\cf1"), raw.find("\\cf1", label)) << "no colour 1 before the label";
    std::string plain = tds::testing::rtfPlainText(rtf);
    EXPECT_NE(plain.find("Emp Code"), std::string::npos) << plain;
    EXPECT_NE(plain.find("E2"), std::string::npos) << plain;

    std::string png = dbs.folder.file("p1.png");
    r->RenderPng(1, png, 60);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // The image a window shows is the file's, made without one.
    EXPECT_EQ(r->PngImage(1, 60), os::readAllText(png));
    EXPECT_THROW(r->PngImage(999, 60), ReportError);

    // The report has two pages, so a range reaching to page 3 is refused as a whole instead of
    // being cut down to what exists.
    EXPECT_THROW(r->Export(ExportFormat::Pdf, 2, 3, pdf), ReportError);
    // A text that is not UTF-8 cannot be drawn: the export fails and leaves no
    // part of a file behind.
    r->FormulaFieldByName("Title")->Value(std::string("Caf\xE9 r\xE9sum\xE9"));
    const std::string bad = dbs.folder.file("bad.pdf");
    EXPECT_THROW(r->Export(ExportFormat::Pdf, 1, r->PageCount(), bad), ReportError);
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_THROW(r->Export(ExportFormat::Pdf, 1, 1, dbs.folder.file("no/such/folder.pdf")),
                 ReportError);
}

// An export onto a disk with no room left names the full disk and its mount,
// whether the room ran out while the pages were written or when the file
// was completed, and leaves no part of a file behind.
TEST_F(ReportTest, AnExportOntoAFullDiskNamesTheFullDisk) {
    // Pages enough to fill more than a write's buffer.
    char id[8];
    // With E1 and E2 from SetUp these 58 employees make 60, one page each. The buffer of 8 holds
    // "E060" and its closing zero with room to spare.
    for (int e = 3; e <= 60; ++e) {
        std::snprintf(id, sizeof id, "E%03d", e);
        addEmployee(dbs, {.empId = id, .firstName = "Name", .lastName = id});
        addLines(id, {{"Gross Salary", 1000.0 * e}, {"Income Tax", 10.0 * e}});
    }
    auto r = sheet();
    // With 0 bytes left the first data already finds no room; with 8192 the first part of the file
    // fits and the room runs out later. Both moments have to give the same message.
    const std::pair<ExportFormat, std::uintmax_t> cases[] = {{ExportFormat::Pdf, 0},
                                                             {ExportFormat::Pdf, 8192},
                                                             {ExportFormat::Rtf, 0},
                                                             {ExportFormat::Rtf, 8192}};
    for (const auto& [format, leave] : cases) {
        SCOPED_TRACE(std::to_string(leave) + (format == ExportFormat::Pdf ? " pdf" : " rtf"));
        const std::string mount = dbs.folder.file("small");
        tds::testing::SmallDisk disk(mount, "64k");
        // Mounting needs rights that a build machine may not grant. The test is then reported as
        // skipped, so it is not mistaken for a pass.
        if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
        disk.fillLeaving(leave);
        const std::string file = mount + "/sheet" + (format == ExportFormat::Pdf ? ".pdf" : ".rtf");
        try {
            r->Export(format, 1, r->PageCount(), file);
            FAIL() << "the full disk took the report";
        } catch (const ReportError& e) {
            const std::string message = e.what();
            // rfind with position 0 matches only at the start, so the message must open with the
            // file's name. The later check for "output stream" keeps the wording of a lower layer
            // from reaching the user in place of the cause.
            EXPECT_EQ(message.rfind("Cannot write the report \"" + file + "\"", 0), 0u) << message;
            EXPECT_NE(message.find("the disk mounted at '" + mount + "' is full"),
                      std::string::npos)
                << message;
            EXPECT_EQ(message.find("output stream"), std::string::npos) << message;
        }
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(mount, ec))
            EXPECT_EQ(entry.path().filename(), "filler");
    }
}

// Exported pages hold an employee's salary: each file is its user's alone
// whatever the umask, and a link under the file's name is never written
// through.
TEST_F(ReportTest, ExportedFilesArePrivateAndNeverWrittenThroughALink) {
    auto r = sheet();
    // Under this mask a file created in the ordinary way with 0666 would end up as 0644, so
    // finding 0600 shows that the writer sets the mode itself. The mask belongs to the whole
    // process, so the old one is put back before the checks.
    const mode_t oldMask = ::umask(022);
    const std::string pdf = dbs.folder.file("page.pdf"), rtf = dbs.folder.file("page.rtf"),
                      png = dbs.folder.file("page.png");
    r->Export(ExportFormat::Pdf, 1, 1, pdf);
    r->Export(ExportFormat::Rtf, 1, 1, rtf);
    r->RenderPng(1, png, 60);
    ::umask(oldMask);
    for (const auto& file : {pdf, rtf, png}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        // st_mode also holds the file's type; masking with 0777 leaves only the permission bits to
        // compare.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    EXPECT_TRUE(tds::testing::qpdfCheck(pdf));

    const std::string target = dbs.folder.file("target.txt");
    std::ofstream(target) << "kept";
    // Two kinds of link are tried. Writing through the first would overwrite an existing file;
    // writing through the second would create the file it points to, although opening its target
    // beforehand would fail.
    ASSERT_EQ(::symlink(target.c_str(), dbs.folder.file("link.pdf").c_str()), 0);
    ASSERT_EQ(
        ::symlink(dbs.folder.file("nowhere").c_str(), dbs.folder.file("dangling.rtf").c_str()), 0);
    // The refusal names the file written, not the template it came from.
    const auto refusal = [&](const std::function<void()>& write) {
        try {
            write();
        } catch (const ReportError& e) {
            return std::string(e.what());
        }
        return std::string("written");
    };
    for (const auto& [file, write] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"link.pdf", [&] { r->Export(ExportFormat::Pdf, 1, 1, dbs.folder.file("link.pdf")); }},
             {"dangling.rtf",
              [&] { r->Export(ExportFormat::Rtf, 1, 1, dbs.folder.file("dangling.rtf")); }},
             {"link.pdf", [&] { r->RenderPng(1, dbs.folder.file("link.pdf"), 60); }}}) {
        const std::string message = refusal(write);
        EXPECT_EQ(message.rfind("Cannot write the report \"" + dbs.folder.file(file) + "\"", 0), 0u)
            << message;
        EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
    }
    // Refusing is not enough: the link's target must hold its old text and the dangling link must
    // not have brought a file into being.
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_FALSE(std::filesystem::exists(dbs.folder.file("nowhere")));
}

// An export to a disk that fills says the disk is full, naming the file, in
// every format, and leaves nothing of the report on the disk.
TEST_F(ReportTest, AnExportToAFullDiskSaysTheDiskIsFull) {
    auto r = sheet();
    tds::testing::SmallDisk disk(dbs.folder.file("small"), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    disk.fillLeaving(0);
    const std::string pdf = dbs.folder.file("small/page.pdf"),
                      rtf = dbs.folder.file("small/page.rtf"),
                      png = dbs.folder.file("small/page.png");
    // Each entry pairs a file with the action that writes it, so the same checks run for the three
    // formats. The PNG goes through RenderPng, which writes a single page and not a range.
    for (const auto& [file, write] : std::vector<std::pair<std::string, std::function<void()>>>{
             {pdf, [&] { r->Export(ExportFormat::Pdf, 1, r->PageCount(), pdf); }},
             {rtf, [&] { r->Export(ExportFormat::Rtf, 1, r->PageCount(), rtf); }},
             {png, [&] { r->RenderPng(1, png, 60); }}}) {
        SCOPED_TRACE(file);
        try {
            write();
            ADD_FAILURE() << "the full disk took it";
        } catch (const ReportError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Cannot write the report \"" + file + "\"", 0), 0u) << message;
            EXPECT_NE(
                message.find("the disk mounted at '" + dbs.folder.file("small") + "' is full"),
                std::string::npos)
                << message;
            EXPECT_EQ(message.find("output stream"), std::string::npos) << message;
        }
    }
    // Comparing the whole listing also catches a partly written file left under some other name,
    // which a look at the three expected paths would miss.
    EXPECT_EQ(tds::os::listFiles(dbs.folder.file("small")), std::vector<std::string>{"filler"});
}

// A run killed while it writes an export leaves under the file's name what
// was there before, or nothing: never part of a report.
TEST_F(ReportTest, AnExportKilledHalfWayLeavesNoPartOfAFileUnderItsName) {
    auto r = sheet();
    const std::string pdf = dbs.folder.file("sheet.pdf"), rtf = dbs.folder.file("sheet.rtf");
    // Gives the PDF an earlier version for the killed run to leave alone. The RTF has none, so the
    // two cases cover both outcomes: the old file unchanged, or no file at all.
    r->Export(ExportFormat::Pdf, 1, r->PageCount(), pdf);
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string earlier = bytesOf(pdf);
    for (const auto& [format, path] :
         {std::pair{ExportFormat::Pdf, pdf}, {ExportFormat::Rtf, rtf}}) {
        SCOPED_TRACE(path);
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        // Only the child writes. SIGKILL cannot be caught and ends it at once, so no destructor
        // gets to remove the half-made file, and the child never runs on into the rest of the
        // test.
        if (pid == 0) {
            PageFile file(*r, format, path);
            file.add(r->page(1));
            ::raise(SIGKILL);  // killed before the second page
        }
        // The child must be seen to have died by a signal. Had it ended in any other way, for
        // example through an error before the kill, the checks on the files would prove nothing.
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(bytesOf(pdf), earlier);
    EXPECT_TRUE(tds::testing::qpdfCheck(pdf));
    EXPECT_FALSE(std::filesystem::exists(rtf));
    // The next export replaces the earlier one whole.
    r->Export(ExportFormat::Pdf, 2, 2, pdf);
    // The new export covers page 2 alone, so one page shows that it took the place of the two-page
    // file and was not added to it.
    EXPECT_EQ(tds::testing::pdfPageCount(pdf), 1);
}

// A card per employee: a growing name in a box, a fixed one-line field
// beside it and a label under it, whose line touches the name's a little
// (as the lines of a form often do): it still moves down with the name.
constexpr const char* kCard = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
  "data": {"source": "Employee", "sort": ["EmpId"]},
  "sections": [
    {"kind": "detail", "height": 800, "items": [
      {"type": "box", "w": 8000, "h": 800},
      {"type": "field", "value": "{FName}", "x": 100, "y": 40, "w": 2500, "canGrow": true},
      {"type": "field", "value": "{LName}", "x": 2700, "y": 40, "w": 2500},
      {"type": "text", "text": "Below the name", "x": 100, "y": 270, "w": 2500}]}
  ]
})j";

TEST_F(ReportTest, GrowingTextsWrapWholeAndPushDownWhatFollows) {
    const std::string name =
        "Venkata Lakshmi Narasimha Subrahmanya Chandrasekhara Ramakrishnan Iyer";
    // Without a blank there is nowhere to break between words, so this value has to be split
    // inside the word and still lose no letter.
    const std::string word(90, 'W');  // one word wider than its box
    const std::string address(200, 'a');
    ASSERT_EQ(name.size(), 70u);
    // The employees from SetUp go first, so that the page holds exactly the two cards whose boxes
    // are matched by position below.
    dbs.temp->Execute("DELETE FROM Employee");
    insertRow(*dbs.temp, "Employee", {{"EmpId", "E1"}, {"FName", name}, {"LName", address}});
    insertRow(*dbs.temp, "Employee", {{"EmpId", "E2"}, {"FName", word}, {"LName", "Short"}});
    auto r = sheet(kCard);
    ASSERT_EQ(r->PageCount(), 1);
    const auto& items = r->page(1).items;
    std::vector<const PageItem*> boxes;
    for (const PageItem& it : items)
        if (it.kind == PageItem::Box) boxes.push_back(&it);
    ASSERT_EQ(boxes.size(), 2u);
    // The second card starts below the first card's grown box.
    EXPECT_GE(boxes[1]->y, boxes[0]->y + boxes[0]->h - 1);
    const std::string wholes[] = {name, word};
    for (int card = 0; card < 2; ++card) {
        const PageItem& box = *boxes[card];
        std::string joined;
        const PageItem *first = nullptr, *last = nullptr, *label = nullptr;
        for (const PageItem& it : items) {
            // Texts are assigned to a card by height: only those whose top lies within this card's
            // box count. This works because the second box starts below the first one's grown end.
            if (it.kind != PageItem::Text || it.y < box.y || it.y >= box.y + box.h) continue;
            if (it.text == "Below the name") label = &it;
            // The growing name starts at the left margin of 720 plus its own 100, hence 820. The
            // label has the same x and is told apart by its text; the last name stands further
            // right, at 3420.
            if (it.x != 820 || it.text == "Below the name") continue;
            EXPECT_NE(it.text.back(), ' ') << it.text;
            joined += it.text;
            // A line drops the blank it breaks at, so blanks cannot be compared. They are taken
            // out of both the joined lines and the original, which still shows any letter lost,
            // repeated or out of order.
            std::erase(joined, ' ');
            if (!first) first = &it;
            last = &it;
        }
        // The whole value, on several lines inside the box, which grew; the
        // label moved below the last line. Lines end without the blank they
        // break at.
        std::string whole = wholes[card];
        std::erase(whole, ' ');
        EXPECT_EQ(joined, whole);
        ASSERT_TRUE(first && last && label);
        // Two steps of at least 200 twips between the first and the last line mean three lines or
        // more, without tying the test to an exact line height.
        EXPECT_GE(last->y - first->y, 2 * 200) << "at least three lines";
        EXPECT_GE(label->y, last->y + last->h - 1);
        // The designed height is 800, and the box must have gained at least the distance from the
        // name's first line to its last; otherwise the label pushed down by the name would stand
        // outside the frame.
        EXPECT_GE(box.h, 800 + (last->y - first->y));
        EXPECT_LE(label->y + label->h, box.y + box.h);
    }
    // Every line shows whole; a fixed field keeps to one line, one item with the
    // whole value that the drawing cuts.
    int fixed = 0;
    for (const PageItem& it : items) {
        if (it.text == address) {
            ++fixed;
            // The fixed field keeps its 200 letters in one item though they do not fit. The page
            // carries the full value and only the drawing cuts it, so here showsWhole has to be
            // false.
            EXPECT_FALSE(showsWhole(it));
        } else {
            EXPECT_TRUE(showsWhole(it)) << it.text;
        }
    }
    EXPECT_EQ(fixed, 1);
}

// A statement of lines: a page header, one section per employee whose
// subreport lists his lines under its own headings inside a frame, a footer.
constexpr const char* kStatement = R"j({
  "page": {"width": 11906, "height": 6000,
           "margins": {"top": 500, "left": 720, "bottom": 500, "right": 720}},
  "data": {"source": "Employee", "sort": ["EmpId"]},
  "subreports": [{"name": "Lines", "data": {"source": "NewProjection1", "sort": ["Srno"]},
    "link": {"Empid": "EmpId"}, "rowHeight": 250,
    "header": {"height": 300, "items": [
      {"type": "text", "text": "Heading of the line", "w": 4000},
      {"type": "text", "text": "Amount", "x": 6000, "w": 2000}]},
    "items": [
      {"type": "field", "value": "{Heading}", "w": 5000},
      {"type": "field", "value": "{Total}", "x": 6000, "w": 2000, "format": "amount0"}]}],
  "sections": [
    {"kind": "pageHeader", "height": 400, "items": [
      {"type": "text", "text": "Statement of lines", "w": 6000}]},
    {"kind": "detail", "height": 900, "items": [
      {"type": "field", "value": "'Employee ' & {EmpId}", "w": 4000},
      {"type": "box", "y": 300, "w": 10000, "h": 600},
      {"type": "subreport", "name": "Lines", "y": 300}]},
    {"kind": "pageFooter", "height": 300, "items": [
      {"type": "field", "value": "'Page ' & PageNumber()", "w": 3000}]}
  ]
})j";

TEST_F(ReportTest, ListsRunOnOverPagesWithTheirHeadingsAndNeverOverTheFooter) {
    std::vector<std::pair<std::string, double>> many;
    char heading[16];
    for (int i = 1; i <= 120; ++i) {
        std::snprintf(heading, sizeof heading, "Line %03d", i);
        many.emplace_back(heading, i);
    }
    // SetUp's lines would join these and upset the count of 122 different texts at the end.
    dbs.temp->Execute("DELETE FROM NewProjection1");
    addLines("E1", many);
    addLines("E2", {{"Line A", 1}, {"Line B", 2}});
    auto r = sheet(kStatement);
    const long pages = r->PageCount();
    // Between the margins, header and footer 6000 - 500 - 500 - 400 - 300 = 4300 twips remain.
    // With 300 for the list's headings that is 16 lines of 250 at most, so 120 lines need 8 pages
    // or more; 5 is a loose lower bound that ensures the list really breaks several times.
    ASSERT_GE(pages, 5);
    const double footerTop = r->PageHeight() - r->BottomMargin() - 300;
    std::map<std::string, int> seen;
    for (long p = 1; p <= pages; ++p) {
        const Page& page = r->page(p);
        // A value of -1 means not seen yet on this page. Only the first heading and the first line
        // are noted, because a second list may begin further down the same page with headings of
        // its own.
        double headingY = -1, firstLineY = -1, framed = 0;
        for (const PageItem& it : page.items) {
            // The page number is the one item that belongs in the footer, so it must not start
            // above it. The jump to the next item then spares it the check that keeps the others
            // out.
            if (it.text.rfind("Page ", 0) == 0) {
                EXPECT_GE(it.y, footerTop - 1);
                continue;
            }
            EXPECT_LE(it.y + it.h, footerTop + 1) << "page " << p << ": " << it.text;
            if (it.kind == PageItem::Box) framed += it.h;
            if (it.text == "Heading of the line" && headingY < 0) headingY = it.y;
            if (it.text.rfind("Line ", 0) == 0) {
                ++seen[it.text];
                if (firstLineY < 0) firstLineY = it.y;
            }
        }
        EXPECT_EQ(page.items.front().text, "Statement of lines") << "page " << p;
        if (firstLineY >= 0) {
            // The list's headings stand above its first line on every page.
            EXPECT_GE(headingY, 0) << "page " << p;
            EXPECT_LT(headingY, firstLineY) << "page " << p;
            EXPECT_GT(framed, 0) << "page " << p << ": the frame runs on";
        }
    }
    // 120 lines of E1 and 2 of E2. The number of different texts shows that no line was lost at a
    // page break, and the counts of 1 that none was printed on both sides of it.
    EXPECT_EQ(seen.size(), 122u);
    for (const auto& [line, count] : seen) EXPECT_EQ(count, 1) << line;
}

// Certificates as the certificate templates print them: one report id to a
// page, each with its lines, restricted to one report id by f_Did (0 shows
// every one).
constexpr const char* kCertificates = R"j({
  "page": {"width": 11906, "height": 8000,
           "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
  "data": {"source": "form16", "sort": ["ReportId"]},
  "formulas": {"f_Did": "0"},
  "selection": "{@f_Did} = 0 or {form16.ReportId} = {@f_Did}",
  "groups": [{"by": "{form16.ReportId}", "newPagePerGroup": true}],
  "subreports": [{"name": "Lines", "data": {"source": "Form16F2", "sort": ["Id"]},
    "link": {"reportid": "ReportId"}, "rowHeight": 250,
    "items": [{"type": "field", "value": "{Head}", "w": 4000},
              {"type": "field", "value": "{Amount}", "x": 5000, "w": 2000, "format": "amount"}]}],
  "sections": [
    {"kind": "pageHeader", "height": 300, "items": [
      {"type": "field", "value": "'Page ' & PageNumber() & ' of ' & TotalPageCount()", "w": 4000}]},
    {"kind": "groupHeader", "group": 0, "height": 300, "items": [
      {"type": "field", "value": "{empid}", "w": 2000, "mark": true},
      {"type": "field", "value": "{DeducteeName}", "x": 2500, "w": 4000}]},
    {"kind": "detail", "height": 300, "items": [{"type": "subreport", "name": "Lines"}]}
  ]
})j";

// Adds certificates to the rows of ReportTest, for templates that select by report id and list
// lines through a subreport.
class CertificateReportTest : public ReportTest {
  protected:
    // Certificate n gets n lines, so a page holding the wrong subreport rows differs in length as
    // well as in text. The third has "no date" as the start of its period, which a later check
    // uses as a row whose computed date cannot be read.
    void SetUp() override {
        ReportTest::SetUp();
        for (int id = 1; id <= 3; ++id) {
            const std::string emp = "E" + std::to_string(id);
            insertRow(*dbs.temp, "form16",
                      {{"ReportId", id},
                       {"empid", emp},
                       {"DeducteeName", "Employee " + emp},
                       {"FromthePeriod", id == 3 ? "no date" : "01/04/2015"}});
            for (int line = 1; line <= id; ++line)
                insertRow(*dbs.temp, "Form16F2",
                          {{"reportid", id},
                           {"Id", std::to_string(line)},
                           {"Head", emp + " line " + std::to_string(line)},
                           {"Amount", 1000.0 * line}});
        }
    }
    std::vector<std::string> pages(Report& r) {
        std::vector<std::string> texts;
        for (long p = 1; p <= r.PageCount(); ++p) texts.push_back(pageText(r, p));
        return texts;
    }
};

TEST_F(CertificateReportTest, ASelectionPutToTheDatabaseKeepsTheSelectionsPages) {
    // The same selection in a form the database is not asked about: "not"
    // is never put to it.
    const std::string alone = "{@f_Did} = 0 or not ({form16.ReportId} <> {@f_Did})";
    // An id of 9 matches no certificate and still gives one page with its header, counted as "Page
    // 1 of 1". With 0 the first half of the selection is true and all three are printed.
    struct Case {
        int did;
        std::vector<std::string> pages;
    } cases[] = {
        {0,
         {"Page 1 of 3|E1|Employee E1|E1 line 1|1,000.00|",
          "Page 2 of 3|E2|Employee E2|E2 line 1|1,000.00|E2 line 2|2,000.00|",
          "Page 3 of 3|E3|Employee E3|E3 line 1|1,000.00|E3 line 2|2,000.00|E3 line 3|3,000.00|"}},
        {2, {"Page 1 of 1|E2|Employee E2|E2 line 1|1,000.00|E2 line 2|2,000.00|"}},
        {9, {"Page 1 of 1|"}},
    };
    for (const Case& c : cases) {
        auto asked = sheet(kCertificates);
        asked->FormulaFieldByName("f_Did")->Value(c.did);
        auto decided = sheet(kCertificates);
        decided->RecordSelectionFormula(alone);
        decided->FormulaFieldByName("f_Did")->Value(c.did);
        EXPECT_EQ(pages(*asked), c.pages) << "f_Did " << c.did;
        EXPECT_EQ(pages(*decided), c.pages) << "f_Did " << c.did;
    }

    // The database reads only the rows asked for: a row it leaves out is
    // never read, here one whose computed column cannot be.
    dbs.temp->QueryDefs().Create(
        "qryCheckedForm16", "SELECT form16.*, CDate(form16.FromthePeriod) AS FromDate FROM form16");
    std::string checked = kCertificates;
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        // Searching goes on behind the text just put in. Starting again at the same place would
        // loop for ever if a replacement contained the text it replaces.
        for (std::size_t at = checked.find(from); at != std::string::npos;
             at = checked.find(from, at + to.size()))
            checked.replace(at, from.size(), to);
    };
    replaceAll("form16.ReportId", "qryCheckedForm16.ReportId");
    replaceAll("\"source\": \"form16\"", "\"source\": \"qryCheckedForm16\"");
    // Printing the date makes FromDate a column the template uses; an unused one would not be
    // read, and the certificate without a date would never cause an error.
    replaceAll("{DeducteeName}", "{DeducteeName} & ' ' & ToText({FromDate})");
    auto one = sheet(checked);
    one->FormulaFieldByName("f_Did")->Value(2);
    // Certificate 2 prints although certificate 3 cannot be read, which is possible only if the
    // condition reached the database and left the third row out.
    EXPECT_EQ(pages(*one), std::vector<std::string>{
                               "Page 1 of 1|E2|Employee E2 01/04/2015|E2 line 1|1,000.00|E2 line "
                               "2|2,000.00|"});
    for (const std::string& selection :
         {std::string("{@f_Did} = 0 or {qryCheckedForm16.ReportId} = {@f_Did}"),
          std::string("{@f_Did} = 0 or not ({qryCheckedForm16.ReportId} <> {@f_Did})")}) {
        auto all = sheet(checked);
        all->RecordSelectionFormula(selection);
        // Both pairings make the query read each certificate: f_Did 0 leaves no condition, and
        // with 2 the "not" is never passed on. The row with "no date" is then read and has to fail
        // the count, even where the selection would have rejected it.
        all->FormulaFieldByName("f_Did")->Value(selection.find("not") == std::string::npos ? 0 : 2);
        EXPECT_THROW(all->PageCount(), ReportError) << selection;
    }
}

// A report longer than the pages a report keeps: every page is laid out
// again where it is asked for, and still counts the pages of the whole.
TEST_F(ReportTest, PageNOfMIsRightOnEveryPageOfALongReport) {
    dbs.temp->Execute("DELETE FROM NewProjection1");
    dbs.temp->Execute("DELETE FROM Employee");
    // Well above the 64 pages a report is kept whole for, so most pages asked for below must be
    // made again and not taken from a store.
    const int count = 150;
    char id[8];
    for (int e = 1; e <= count; ++e) {
        std::snprintf(id, sizeof id, "E%03d", e);
        addEmployee(dbs, {.empId = id, .firstName = "Name", .lastName = id});
        addLines(id, {{"Gross Salary", 1000.0 * e}, {"Income Tax", 10.0 * e}});
    }
    auto r = sheet();
    ASSERT_EQ(r->PageCount(), count);
    const std::vector<PageRange> ranges = r->GroupPages();
    ASSERT_EQ(ranges.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(ranges.back().first, count);
    // The preview asks in any order; each page is the same whatever came before.
    std::map<long, std::string> seen;
    // The order covers a jump to the end, a jump back to the middle, one page back, forward past
    // it, and pages 150 and 1 a second time. A pass that carried state from one request to the
    // next would show up in one of these.
    for (long n : {1L, 2L, 150L, 75L, 74L, 76L, 3L, 150L, 1L}) {
        std::snprintf(id, sizeof id, "E%03ld", n);
        const std::string text = pageText(*r, n);
        // The leading blank is the page title: Title and fy are both empty, and only the space
        // between them prints.
        EXPECT_EQ(text.rfind(" |Page " + std::to_string(n) + " of 150|Emp Code|" + id + "|", 0), 0u)
            << text;
        EXPECT_EQ(r->page(n).marks, std::vector<std::string>{id});
        if (seen.count(n)) {
            EXPECT_EQ(seen[n], text) << "page " << n;
        }
        seen[n] = text;
    }
    // The PDF and a rich-text page (as mailed) print the same count.
    const std::string pdf = dbs.folder.file("long.pdf");
    r->Export(ExportFormat::Pdf, 1, count, pdf);
    ASSERT_EQ(tds::testing::pdfPageCount(pdf), count);
    // 64 and 65 lie on either side of the limit for keeping a report whole; 1 and 150 are its
    // ends.
    for (int n : {1, 64, 65, 150}) {
        std::snprintf(id, sizeof id, "E%03d", n);
        const std::string text = tds::testing::pdfText(pdf, n);
        EXPECT_NE(text.find("Page " + std::to_string(n) + " of 150"), std::string::npos) << text;
        EXPECT_NE(text.find(id), std::string::npos) << text;
    }
    const std::string rtf = dbs.folder.file("page149.rtf");
    // Page 149 is written alone but has to print its number and count within the whole report, not
    // "Page 1 of 1".
    r->Export(ExportFormat::Rtf, 149, 149, rtf);
    const std::string plain = tds::testing::rtfPlainText(rtf);
    EXPECT_NE(plain.find("Page 149 of 150"), std::string::npos) << plain;
    EXPECT_NE(plain.find("E149"), std::string::npos) << plain;
    // Every page once, in order, from one pass.
    long next = 1;
    r->forEachPage(1, count, [&](long n, const Page& page) {
        // Comparing and stepping in one go catches a page that is skipped, repeated or out of
        // order; the check after the loop shows that the run did not stop early.
        EXPECT_EQ(n, next++);
        std::snprintf(id, sizeof id, "E%03ld", n);
        EXPECT_EQ(page.marks, std::vector<std::string>{id});
    });
    EXPECT_EQ(next, count + 1);
}

// Page numbers per employee, as each employee's mailed report prints them:
// "Page 2 of 2" on the second page of a two-page employee, "Page 1 of 1" on
// the next, whether the report is short enough to be kept whole or is laid
// out again for each page asked for (in any order, and in one pass).
TEST_F(ReportTest, PageNumbersPerGroupCountEachEmployeesOwnPages) {
    // With 3 employees the report has 4 pages and is kept whole; with 80 it has 81, more than the
    // 64 that are kept. Both ways of serving a page have to number it alike.
    for (const int count : {3, 80}) {
        SCOPED_TRACE(count);
        dbs.temp->Execute("DELETE FROM NewProjection1");
        // The second round adds E001 to E003 again, so the employees are removed from both
        // databases before each round.
        for (auto* db : {dbs.temp.get(), dbs.company.get()}) db->Execute("DELETE FROM Employee");
        char id[24];
        for (int e = 1; e <= count; ++e) {
            std::snprintf(id, sizeof id, "E%03d", e);
            addEmployee(dbs, {.empId = id, .firstName = "Name", .lastName = id});
            addLines(id, {{"Gross Salary", 1000.0 * e}});
        }
        std::vector<std::pair<std::string, double>> many;
        for (int i = 0; i < 40; ++i) many.emplace_back("Line " + std::to_string(i), i);
        // Together with its salary line E001 now has 41 lines, at 22 to a page, and so takes two
        // pages. That explains the one page more than there are employees.
        addLines("E001", many);
        auto r = sheet();
        r->PageNumbersPerGroup(true);
        ASSERT_EQ(r->PageCount(), count + 1);
        // Pages 1 and 2 belong to E001, and from there page n belongs to employee n - 1: page 3 is
        // E002 and reads "1 of 1". The function writes into the shared `id` buffer, so its text
        // has to be built before the buffer is used for anything else.
        auto expected = [&](long n) {
            std::snprintf(id, sizeof id, "E%03ld", n <= 2 ? 1 : n - 1);
            const std::string number = n == 1 ? "1 of 2" : n == 2 ? "2 of 2" : "1 of 1";
            return " |Page " + number + "|Emp Code|" + id + "|";
        };
        // Starting at the last page and then going back means a page's own number cannot come from
        // simply counting on from the page asked for before.
        for (long n : {static_cast<long>(count) + 1, 2L, 1L, 3L, 2L}) {
            const std::string text = pageText(*r, n);
            EXPECT_EQ(text.rfind(expected(n), 0), 0u) << "page " << n << ": " << text;
        }
        r->forEachPage(1, count + 1, [&](long n, const Page& page) {
            std::string text;
            for (const PageItem& it : page.items)
                if (it.kind == PageItem::Text) text += it.text + "|";
            EXPECT_EQ(text.rfind(expected(n), 0), 0u) << "page " << n << ": " << text;
        });
        r->PageNumbersPerGroup(false);
        // Switching the setting off must take effect on a report already counted: page 3 read "1
        // of 1" a moment ago and now counts through the whole report, as "3 of 4" or "3 of 81".
        EXPECT_EQ(pageText(*r, 3).rfind(" |Page 3 of " + std::to_string(count + 1), 0), 0u);
    }
    // A template of certificates, one an employee, numbers them so itself.
    std::string certificates = kSheet;
    const std::string group = R"("repeatHeader": true)";
    // Slips the setting into the template's only group, right after "repeatHeader". The report
    // then starts with it switched on and no call is needed, while the unchanged sheet still
    // starts with it off.
    certificates.replace(certificates.find(group), group.size(),
                         group + R"(, "pageNumbersPerGroup": true)");
    auto r = sheet(certificates);
    EXPECT_TRUE(r->PageNumbersPerGroup());
    EXPECT_EQ(pageText(*r, 3).rfind(" |Page 1 of 1", 0), 0u) << pageText(*r, 3);
    EXPECT_FALSE(sheet()->PageNumbersPerGroup());
}

}  // namespace
}  // namespace tds::report
