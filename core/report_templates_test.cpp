// Every report template printed with the longest values its fields take: a
// name of three long parts, an address of long parts, descriptions and
// remarks of a full line, amounts of 99 crore. As the engine lays them out
// and read back from the PDF as a person would see it, no text is cut, none
// stands over another and none runs past the margins. At the margins clerks
// give them, headings stay with their lines and totals with what they sum,
// and no line stands over a heading or a footer; a PAN prints in capitals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "testing/db_fixture.h"
#include "testing/read_back.h"
#include "testing/report_sample.h"

namespace tds {
namespace {

namespace fs = std::filesystem;

// Words of the length of real ones, so that a long value breaks where a
// person's name or address would.
std::string longText(std::size_t length, const std::string& seed) {
    static const char* const kWords[] = {
        "Venkataramanaswamy", "Srinivasaraghavan", "Lakshminarasimha", "Chandrasekharan",
        "Subrahmanyeswara",   "Industrial",        "Co-operative",     "Maharashtra",
        "Pimpri-Chinchwad",   "Kasarwadi"};
    std::string text;
    std::size_t i = seed.size();
    while (text.size() < length) {
        if (!text.empty()) text += ' ';
        text += kWords[i++ % std::size(kWords)];
    }
    text.resize(length);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The longest text a column of the host's tables holds, by what it is.
std::size_t longestLength(const std::string& column) {
    const std::string c = vb::LCase(column);
    auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return c == n; });
    };
    auto has = [&](const char* part) { return c.find(part) != std::string::npos; };
    if (is({"empid", "pan", "eepan", "erpan", "panofemp", "tan", "tdno", "refno"})) return 10;
    if (has("pincode") || is({"pin"})) return 6;
    if (is({"gender"})) return 6;
    if (has("name") || is({"son", "father", "signatory", "fname", "mname", "lname"})) return 40;
    if (is({"flat", "premise", "premises", "road", "area", "town", "state", "country", "erflat",
            "erpremise", "erroad", "erarea", "ertown", "erstate", "ercountry", "place"}))
        return 45;
    if (has("address")) return 150;
    if (has("desc") || has("desi") || is({"heading", "remarks", "tdscircle"})) return 60;
    return 12;
}

class ReportTemplatesTest : public tds::testing::DatabaseTest {
  protected:
    static std::string templatePath(const std::string& name) {
        const char* source = std::getenv("TDS_SOURCE_DIR");
        return source ? (fs::path(source) / "templates" / (name + ".rpt")).string() : "";
    }
    static std::unique_ptr<report::Report> open(const std::string& name,
                                                const std::shared_ptr<db::Database>& database) {
        auto report = report::Report::open(templatePath(name));
        for (auto& t : report->Tables()) t.Location(database);
        for (auto& sub : report->Subreports())
            for (auto& t : sub.Tables()) t.Location(database);
        return report;
    }
    // The page (1-based) of the first text that `matches`; 0 when none does.
    static long pageOf(report::Report& report,
                       const std::function<bool(const std::string&)>& matches) {
        long found = 0;
        report.forEachPage(1, report.PageCount(), [&](long n, const report::Page& page) {
            for (const report::PageItem& it : page.items)
                if (!found && it.kind == report::PageItem::Text && matches(it.text)) found = n;
        });
        return found;
    }

    // The values the report output and the certificate runs give the
    // templates' formulas, at their longest.
    static const std::map<std::string, vb::Variant>& longestFormulas() {
        static const std::map<std::string, vb::Variant> formulas = {
            {"empname", longText(100, "company")},
            {"deductername", longText(100, "company")},
            {"address", longText(200, "address")},
            {"title", "Income Tax Projection and Computation Statement"},
            {"noofemployees", 99999},
            {"fy", "2015 - 2016"},
            {"ay", "2016 - 2017"},
            {"dateofrev", vb::DateSerial(2016, 1, 15)},
            {"citadd", longText(120, "cit")},
            {"citcity", longText(30, "city")},
            {"citpincode", "411001"},
            {"q1", "QRSTUVWX"},
            {"q2", "QRSTUVWX"},
            {"q3", "QRSTUVWX"},
            {"q4", "QRSTUVWX"},
        };
        return formulas;
    }
    static std::vector<std::string> templateNames() {
        std::vector<std::string> names;
        for (const auto& entry :
             fs::directory_iterator(fs::path(std::getenv("TDS_SOURCE_DIR")) / "templates"))
            if (entry.path().extension() == ".rpt") names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::unique_ptr<report::Report> openFilled(
        const std::string& name, const std::shared_ptr<db::Database>& database) {
        auto report = open(name, database);
        for (const auto& [formula, value] : longestFormulas())
            if (auto* f = report->FormulaFieldByName(formula)) f->Value(value);
        return report;
    }

    // Every table of the Temp DB gets one row of its longest values; a column
    // of one name holds one value in every table, so the stored queries join
    // the rows as they join an employee's.
    void fillLongest() {
        std::vector<std::string> tables;
        for (auto rs = dbs.temp->OpenRecordset(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
             !rs.Eof(); rs.MoveNext())
            tables.push_back(rs["name"].toString());
        for (const std::string& table : tables) {
            std::vector<std::pair<std::string, vb::Variant>> row;
            for (auto rs = dbs.temp->OpenRecordset("PRAGMA table_info([" + table + "])"); !rs.Eof();
                 rs.MoveNext()) {
                const std::string column = rs["name"].toString();
                const std::string type = vb::UCase(rs["type"].toString());
                if (vb::EqualsIgnoreCase(column, "Srno") || type.find("AUTO") != std::string::npos)
                    continue;
                if (type.find("DATE") != std::string::npos)
                    row.emplace_back(column, vb::DateSerial(2015, 12, 28));
                else if (type.find("BOOL") != std::string::npos)
                    row.emplace_back(column, true);
                else if (type.find("TEXT") != std::string::npos ||
                         type.find("CHAR") != std::string::npos)
                    row.emplace_back(column, longText(longestLength(column), vb::LCase(column)));
                else
                    row.emplace_back(column, 999999999.99);
            }
            if (!row.empty()) tds::testing::insertRow(*dbs.temp, table, row);
        }
    }
};

// Laid out by the engine itself: every text of every template shows whole
// in its box, its longest values wrapped onto the lines they need.
TEST_F(ReportTemplatesTest, EveryTemplateLaysItsLongestValuesOutWhole) {
    fillLongest();
    const std::vector<std::string> names = templateNames();
    EXPECT_GE(names.size(), 13u);
    for (const std::string& name : names) {
        auto report = openFilled(name, dbs.temp);
        ASSERT_GT(report->PageCount(), 0) << name;
        report->forEachPage(1, report->PageCount(), [&](long n, const report::Page& page) {
            for (const report::PageItem& it : page.items)
                EXPECT_TRUE(report::showsWhole(it)) << name << " page " << n << ": " << it.text;
        });
    }
}

TEST_F(ReportTemplatesTest, EveryTemplatePrintsItsLongestValuesWholeAndApart) {
    fillLongest();
    const std::vector<std::string> names = templateNames();
    EXPECT_GE(names.size(), 13u);
    for (const std::string& name : names) {
        auto report = openFilled(name, dbs.temp);
        ASSERT_GT(report->PageCount(), 0);
        // What the PDF shows: no cut word, none over another, all within the margins.
        const std::string pdf = dbs.folder.file(name + ".pdf");
        report->Export(report::ExportFormat::Pdf, 1, report->PageCount(), pdf);
        const double left = report->LeftMargin() / 20.0,
                     right = (report->PageWidth() - report->RightMargin()) / 20.0,
                     top = report->TopMargin() / 20.0,
                     bottom = (report->PageHeight() - report->BottomMargin()) / 20.0;
        constexpr double kSlack = 0.5;  // points
        for (int n = 1; n <= report->PageCount(); ++n) {
            const auto words = tds::testing::pdfWords(pdf, n);
            for (std::size_t i = 0; i < words.size(); ++i) {
                const auto& w = words[i];
                // A text cut with an ellipsis keeps the rest of its words
                // hidden behind the ellipsis, read back as one word.
                EXPECT_TRUE(w.text.find(' ') == std::string::npos &&
                            w.text.find("\xE2\x80\xA6") == std::string::npos)
                    << name << " page " << n << ": cut " << w.text;
                EXPECT_TRUE(w.xMin >= left - kSlack && w.xMax <= right + kSlack &&
                            w.yMin >= top - kSlack && w.yMax <= bottom + kSlack)
                    << name << " page " << n << ": outside the margins " << w.text;
                for (std::size_t j = i + 1; j < words.size(); ++j) {
                    const auto& v = words[j];
                    const double across = std::min(w.xMax, v.xMax) - std::max(w.xMin, v.xMin),
                                 down = std::min(w.yMax, v.yMax) - std::max(w.yMin, v.yMin);
                    EXPECT_FALSE(across > kSlack && down > kSlack)
                        << name << " page " << n << ": " << w.text << " over " << v.text;
                }
            }
        }
    }
}

// What closes a table stays with it: Form 16's challan total with the last
// challan, however many challans push it to the foot of the page, and the
// projection sheet's monthly balance with the balance it divides, however
// long the declarations after it.
TEST_F(ReportTemplatesTest, TotalsAndMonthlyBalancesStayWithTheLinesTheyClose) {
    fillLongest();
    for (int challans = 2; challans <= 24; ++challans) {
        SCOPED_TRACE(std::to_string(challans) + " challans");
        tds::testing::insertRow(*dbs.temp, "Form16Details",
                                {{"ReportId", 999999999.99},
                                 {"ChallanNo", "C" + std::to_string(challans)},
                                 {"AmountPaid", 99999.0}});
        auto form16 = open("newRPTForm16_2017Full", dbs.temp);
        const std::string last = "C" + std::to_string(challans);
        EXPECT_EQ(pageOf(*form16, [](const std::string& t) { return t == "Total"; }),
                  pageOf(*form16, [&](const std::string& t) { return t == last; }));
    }
    tds::testing::TestDatabases sheets;
    tds::testing::fillProjectionSample(*sheets.temp, 1);
    for (int declarations = 1; declarations <= 20; ++declarations) {
        SCOPED_TRACE(std::to_string(declarations) + " declarations");
        tds::testing::insertRow(*sheets.temp, "tblDeclaration",
                                {{"Empid", "E0001"},
                                 {"TDSHead", "T14-1-" + std::to_string(declarations)},
                                 {"TDSHeadDescription", "Declared investment"},
                                 {"Decalartion", 1000},
                                 {"Actual", 1000}});
        auto sheet = open("rptPROJECTION2", sheets.temp);
        EXPECT_EQ(
            pageOf(*sheet,
                   [](const std::string& t) {
                       return t.rfind("Balance Tax Deductible (Per Month", 0) == 0;
                   }),
            pageOf(*sheet, [](const std::string& t) { return t == "Balance Tax Deductible"; }));
    }
}

// A page's texts in rows, top to bottom, each row's texts left to right
// joined by " | ".
std::vector<std::string> pageRows(const report::Page& page) {
    std::map<long, std::vector<const report::PageItem*>> rows;
    for (const report::PageItem& it : page.items)
        if (it.kind == report::PageItem::Text) rows[std::lround(it.y)].push_back(&it);
    std::vector<std::string> out;
    for (auto& [y, items] : rows) {
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::string row;
        for (const report::PageItem* it : items) row += (row.empty() ? "" : " | ") + it->text;
        out.push_back(row);
    }
    return out;
}

// The rows of a sheet's page between its headings and its footer.
std::vector<std::string> sheetBody(const report::Page& page) {
    std::vector<std::string> rows = pageRows(page), body;
    bool in = false;
    for (const std::string& row : rows) {
        if (row.rfind("Particulars", 0) == 0) {
            in = true;
            continue;
        }
        if (row.find("Page ") != std::string::npos) break;
        if (in) body.push_back(row);
    }
    return body;
}

bool onlyFigures(const std::string& row) {
    return !row.empty() && row.find_first_not_of("0123456789,.-() |") == std::string::npos;
}

// Margins (inches) forms are printed at: those clerks gave Form 16, the
// declaration form and the challan, even ones from none to two inches, and
// the widest a page takes above and below or at the sides.
struct PageMargins {
    double top, left, bottom, right;  // inches; a negative one keeps the template's own
};
constexpr PageMargins kFormMargins[] = {{3.1, 0.5, 3.3, 0.5}, {3.0, 0.5, 3.3, 0.5}, {0, 0, 0, 0},
                                        {0.5, 0.5, 0.5, 0.5}, {1, 1, 1, 1},         {2, 2, 2, 2},
                                        {4.6, 0.5, 4.6, 0.5}, {0.5, 4.6, 0.5, 4.6}};

std::string marginsText(const PageMargins& m) {
    return vb::NumberText(m.top) + " / " + vb::NumberText(m.left) + " / " +
           vb::NumberText(m.bottom) + " / " + vb::NumberText(m.right) + " in";
}

void setMargins(report::Report& report, const PageMargins& m) {
    if (m.top >= 0) report.TopMargin(std::lround(m.top * 1440));
    if (m.left >= 0) report.LeftMargin(std::lround(m.left * 1440));
    if (m.bottom >= 0) report.BottomMargin(std::lround(m.bottom * 1440));
    if (m.right >= 0) report.RightMargin(std::lround(m.right * 1440));
}

// Margins in inches, top and bottom: those clerks gave the reports, and a
// range of top margins around them.
std::vector<std::pair<double, double>> clerksMargins() {
    std::vector<std::pair<double, double>> margins = {{3, 2.9}, {3.3, 3.1}};
    for (double top = 2.5; top <= 3.61; top += 0.05) margins.emplace_back(top, 2.9);
    return margins;
}

void setMargins(report::Report& report, double top, double bottom) {
    report.TopMargin(std::lround(top * 1440));
    report.BottomMargin(std::lround(bottom * 1440));
}

// The projection sheets at their own margins, at those clerks give them and
// at the widest a page takes above and below: a block's heading never ends a
// page, nor does the TDS on other income part from the TDS deducted under
// it; a total never begins one (nor the tax total, printed as a figure
// alone), every page holds two lines or more, and every line is printed.
TEST_F(ReportTemplatesTest, TheSheetsKeepHeadingsAndTotalsWithTheirLines) {
    tds::testing::fillProjectionSample(*dbs.temp, 4);
    const std::set<std::string> neverLast = {"Salary, Allowances & Perks",
                                             "(-)Exemption",
                                             "(-)Deductions",
                                             "Other Incomes",
                                             "Investments (80CCC-80U)",
                                             "(-)TDS on Other Income reported"};
    auto isTotal = [](const std::string& row) {
        for (const char* start : {"Total ", "Gross Salary", "Gross Total Income", "Taxable Income",
                                  "Balance Tax Deductible"})
            if (row.rfind(start, 0) == 0) return true;
        return onlyFigures(row);
    };
    for (const char* name : {"rptPROJECTION1", "rptPROJECTION2", "rptTDSComputation"}) {
        std::vector<PageMargins> margins = {
            {-1, -1, -1, -1}, {4.6, 0.5, 4.6, 0.5}, {4.6, 0.25, 4.6, 0.25}};
        for (const auto& [top, bottom] : clerksMargins()) margins.push_back({top, -1, bottom, -1});
        for (const PageMargins& m : margins) {
            SCOPED_TRACE(std::string(name) + " at " + marginsText(m));
            auto sheet = openFilled(name, dbs.temp);
            setMargins(*sheet, m);
            std::size_t lines = 0;
            sheet->forEachPage(1, sheet->PageCount(), [&](long n, const report::Page& page) {
                const std::vector<std::string> body = sheetBody(page);
                ASSERT_GE(body.size(), 2u) << "page " << n;
                const std::string last = body.back().substr(0, body.back().find(" | "));
                EXPECT_EQ(neverLast.count(last), 0u) << "page " << n << " ends with " << last;
                EXPECT_FALSE(isTotal(body.front()))
                    << "page " << n << " begins with " << body.front();
                lines += body.size();
            });
            EXPECT_GE(lines, 4u * 34u);
        }
    }
}

// Form 16 at the margins clerks give it: Part A's quarterly total stays
// under its quarters, the total of exempt allowances under the last of
// them and the aggregate of Chapter VI-A under the deductions it adds.
TEST_F(ReportTemplatesTest, Form16KeepsItsTotalsWithWhatTheyAddUp) {
    fillLongest();
    for (int i = 1; i <= 3; ++i)
        tds::testing::insertRow(*dbs.temp, "Form16F2",
                                {{"ReportId", 999999999.99},
                                 {"Head", "Allowance " + std::to_string(i)},
                                 {"Amount", 19200.0}});
    for (const auto& [top, bottom] : clerksMargins()) {
        SCOPED_TRACE(std::to_string(top) + " / " + std::to_string(bottom));
        auto form16 = openFilled("newRPTForm16_2017Full", dbs.temp);
        setMargins(*form16, top, bottom);
        form16->forEachPage(1, form16->PageCount(), [&](long n, const report::Page& page) {
            const std::vector<std::string> rows = pageRows(page);
            ASSERT_FALSE(rows.empty()) << "page " << n;
            for (const char* total :
                 {"Total (Rs.)", "Total of allowances exempt", "Aggregate of deductible"})
                EXPECT_EQ(rows.front().find(total), std::string::npos)
                    << "page " << n << " begins with " << rows.front();
        });
    }
}

// The computation sheet of an employer with a long address, at margins that
// leave its pages little room: no text stands over another (a line over the
// footer, the footer over the headings), every page holds a line under its
// headings, and each line prints once.
TEST_F(ReportTemplatesTest, NoLineOfTheSheetStandsOverItsHeadingsOrFooter) {
    tds::testing::fillProjectionSample(*dbs.temp, 1);
    const std::string address =
        "Plot 17, Demo Industrial Estate, Telco Road, Bhosari MIDC, Near Landewadi Chowk, "
        "Opposite Bharat Forge Gate No 2, Pimpri-Chinchwad, Pune, MAHARASHTRA, 411026, India";
    for (double margin : {4.5, 4.6, 4.7, 5.0}) {
        SCOPED_TRACE(std::to_string(margin) + " in above and below");
        auto sheet = openFilled("rptTDSComputation", dbs.temp);
        sheet->FormulaFieldByName("Address")->Value(address);
        setMargins(*sheet, margin, margin);
        std::size_t lines = 0;
        sheet->forEachPage(1, sheet->PageCount(), [&](long n, const report::Page& page) {
            std::vector<const report::PageItem*> texts;
            for (const report::PageItem& it : page.items)
                if (it.kind == report::PageItem::Text) texts.push_back(&it);
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const report::PageItem &a = *texts[i], &b = *texts[j];
                    const bool across = std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) + 1,
                               down = std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y) + 1;
                    EXPECT_FALSE(across && down)
                        << "page " << n << ": " << a.text << " over " << b.text;
                }
            const std::vector<std::string> body = sheetBody(page);
            EXPECT_FALSE(body.empty()) << "page " << n;
            lines += body.size();
        });
        // The 33 lines that print words or figures, and the closing note.
        EXPECT_EQ(lines, 33u + 1u);
    }
}

// What a template keeps together, read from the template itself: each block
// its sections declare and each frame (a box taller than a cell), by the
// first and the last of its own texts; each table by its column headings and
// the texts of its rows.
struct KeptBlock {
    std::string first, last;
    double height = 0;  // as designed, twips
};
struct KeptTable {
    std::vector<std::string> headings, rows;
};
struct KeptTogether {
    std::vector<KeptBlock> blocks;
    std::vector<KeptTable> tables;
    double headings = 0;  // what stands above the body of every page, twips
    double footers = 0;
};

// The texts of items whose designed top lies in [top, bottom) and, for a
// frame, within its width, in reading order; with `words`, those of two
// words or more (found again as themselves, not within other lines).
std::vector<std::string> textsWithin(const std::vector<report::ItemDef>& items, double top,
                                     double bottom, bool words = true, double left = -1,
                                     double right = 1e9) {
    std::vector<const report::ItemDef*> within;
    for (const report::ItemDef& it : items)
        if (it.kind == report::ItemDef::Text && !it.text.empty() &&
            (!words || it.text.find(' ') != std::string::npos) && it.y >= top && it.y < bottom &&
            it.x >= left && it.x + it.w <= right + 1)
            within.push_back(&it);
    std::stable_sort(within.begin(), within.end(), [](const auto* a, const auto* b) {
        return a->y < b->y || (a->y == b->y && a->x < b->x);
    });
    std::vector<std::string> texts;
    for (const auto* it : within) texts.push_back(it->text);
    return texts;
}

KeptTogether keptTogether(const report::TemplateDef& t) {
    KeptTogether kept;
    // A block is found by texts that stand once in the template, within no
    // other text.
    std::vector<std::string> all;
    for (const report::SectionDef& sec : t.sections)
        for (const report::ItemDef& it : sec.items) all.push_back(it.text);
    for (const report::SubreportDef& sub : t.subreports)
        for (const auto* items : {&sub.items, &sub.header})
            for (const report::ItemDef& it : *items) all.push_back(it.text);
    auto once = [&](const std::string& text) {
        return std::count_if(all.begin(), all.end(), [&](const std::string& other) {
                   return other.find(text) != std::string::npos;
               }) == 1;
    };
    auto block = [&](std::vector<std::string> texts, double height) {
        texts.erase(std::remove_if(texts.begin(), texts.end(), [&](auto& x) { return !once(x); }),
                    texts.end());
        if (texts.size() >= 2) kept.blocks.push_back({texts.front(), texts.back(), height});
    };
    for (const report::SectionDef& sec : t.sections) {
        const bool repeated =
            sec.kind == report::SectionKind::PageHeader ||
            (sec.kind == report::SectionKind::GroupHeader && t.groups[sec.group].repeatHeader);
        if (repeated) kept.headings += sec.height;
        if (sec.kind == report::SectionKind::PageFooter) kept.footers += sec.height;
        if (repeated || sec.kind == report::SectionKind::PageFooter) continue;
        // The column headings come again on every page of their table.
        auto notHeadings = [&](std::vector<std::string> texts) {
            if (sec.columnHeadings)
                for (const std::string& h :
                     textsWithin(sec.items, sec.columnHeadings->top, sec.columnHeadings->bottom))
                    texts.erase(std::remove(texts.begin(), texts.end(), h), texts.end());
            return texts;
        };
        for (const report::BlockDef& b : sec.blocks)
            block(notHeadings(textsWithin(sec.items, b.top, b.bottom)), b.bottom - b.top);
        for (const report::ItemDef& it : sec.items)
            if (it.kind == report::ItemDef::Box && it.h > 1440)
                block(textsWithin(sec.items, it.y, it.y + it.h, true, it.x, it.x + it.w), it.h);
        if (const auto& h = sec.columnHeadings)
            kept.tables.push_back({textsWithin(sec.items, h->top, h->bottom, false),
                                   textsWithin(sec.items, h->bottom, h->rowsEnd)});
    }
    return kept;
}

// Where a text stands in the PDF: the lines that hold its first three words.
std::vector<tds::testing::PdfLine> linesWith(const std::vector<tds::testing::PdfLine>& lines,
                                             const std::string& text) {
    std::string start;
    int words = 0;
    for (std::size_t i = 0; i < text.size() && words < 3; ++i) {
        if (text[i] == ' ' && ++words == 3) break;
        start += text[i];
    }
    std::vector<tds::testing::PdfLine> found;
    for (const auto& line : lines)
        if (line.text.find(start) != std::string::npos) found.push_back(line);
    return found;
}

// Every template printed at the margins of kFormMargins with the longest
// values its fields take, and the lists of Form 16 filled, keeps what belongs
// together whole, as the PDF's words stand: each block (a numbered heading
// with its lines, a sentence with the signature under it) and each frame on
// one page wherever a page holds it, and a table that goes on to another
// page under its column headings again.
TEST_F(ReportTemplatesTest, EveryTemplateKeepsItsBlocksWholeAtEveryMargin) {
    fillLongest();
    const vb::Variant reportId = 999999999.99;
    for (int i = 1; i <= 3; ++i)
        tds::testing::insertRow(*dbs.temp, "Form16F2",
                                {{"ReportId", reportId},
                                 {"Id", "x"},
                                 {"Head", longText(60, "a" + std::to_string(i))},
                                 {"Amount", 19200.0}});
    for (int i = 1; i <= 6; ++i)
        tds::testing::insertRow(*dbs.temp, "form16f9",
                                {{"reportid", reportId},
                                 {"Id", "(" + std::to_string(i) + ")"},
                                 {"Head", longText(60, "d" + std::to_string(i))},
                                 {"GAmount", 150000.0},
                                 {"QAmount", 150000.0},
                                 {"DAmount", 150000.0},
                                 {"DType", i <= 4 ? "80C" : "80D"}});
    for (int i = 1; i <= 4; ++i)
        tds::testing::insertRow(*dbs.temp, "Form16Details",
                                {{"ReportId", reportId},
                                 {"ChallanNo", "C" + std::to_string(i)},
                                 {"AmountPaid", 99999.0}});
    std::set<std::string> seen;  // a template that is a copy of another is not printed again
    for (const std::string& name : templateNames()) {
        std::ifstream file(templatePath(name));
        if (!seen.insert(std::string(std::istreambuf_iterator<char>(file), {})).second) continue;
        const report::TemplateDef def = report::loadTemplate(templatePath(name));
        const KeptTogether kept = keptTogether(def);
        // The forms clerks found parted keep at least these blocks and tables.
        static const std::map<std::string, std::pair<std::size_t, std::size_t>> kAtLeast = {
            {"Challan281", {5, 0}},
            {"Challan281Color", {5, 0}},
            {"Declaration_1617", {1, 1}},
            {"newRPTForm16_2017", {9, 1}},
            {"newRPTForm16_2014", {9, 1}},
            {"newRPTForm16_2017Full", {9, 1}},
            {"newRPTForm16_2014Full", {9, 1}},
            {"rptPerks12BA", {5, 1}}};
        if (const auto least = kAtLeast.find(name); least != kAtLeast.end()) {
            EXPECT_GE(kept.blocks.size(), least->second.first) << name;
            EXPECT_GE(kept.tables.size(), least->second.second) << name;
        }
        for (const PageMargins& m : kFormMargins) {
            SCOPED_TRACE(name + " at " + marginsText(m));
            auto report = openFilled(name, dbs.temp);
            report->TopMargin(std::lround(m.top * 1440));
            report->LeftMargin(std::lround(m.left * 1440));
            report->BottomMargin(std::lround(m.bottom * 1440));
            report->RightMargin(std::lround(m.right * 1440));
            // No frame goes on to a page in a part that holds nothing: no
            // page begins with an empty sliver of a box.
            report->forEachPage(1, report->PageCount(), [&](long n, const report::Page& page) {
                double firstText = 1e12;
                for (const report::PageItem& it : page.items)
                    if (it.kind == report::PageItem::Text) firstText = std::min(firstText, it.y);
                for (const report::PageItem& box : page.items)
                    EXPECT_FALSE(box.kind == report::PageItem::Box && box.h > 1 &&
                                 box.y + box.h <= firstText + 1)
                        << "page " << n << ": an empty part of a box at " << box.y;
            });
            if (kept.blocks.empty() && kept.tables.empty()) continue;
            const std::string pdf = dbs.folder.file(name + ".pdf");
            report->Export(report::ExportFormat::Pdf, 1, report->PageCount(), pdf);
            const auto lines = tds::testing::pdfLines(pdf);
            // The body's room on a page at the template's scale.
            const double designed = def.pageWidth - def.marginLeft - def.marginRight;
            const double scale =
                std::min(1.0, (def.pageWidth - (m.left + m.right) * 1440) / designed);
            const double room =
                (def.pageHeight - (m.top + m.bottom) * 1440) / std::max(scale, 0.1) -
                kept.headings - kept.footers;
            for (const KeptBlock& b : kept.blocks) {
                const auto first = linesWith(lines, b.first), last = linesWith(lines, b.last);
                ASSERT_EQ(first.size(), last.size()) << b.first << " ... " << b.last;
                ASSERT_FALSE(first.empty()) << b.first;
                // Grown by the longest values, a block may need half as much again.
                if (b.height * 1.5 > room) continue;
                for (std::size_t k = 0; k < first.size(); ++k)
                    EXPECT_TRUE(first[k].page == last[k].page && first[k].yMin < last[k].yMax)
                        << "\"" << b.first << "\" on page " << first[k].page << ", \"" << b.last
                        << "\" on page " << last[k].page;
            }
            for (const KeptTable& t : kept.tables) {
                for (int page = 1; page <= report->PageCount(); ++page) {
                    std::optional<double> firstRow, heading;
                    for (const std::string& row : t.rows)
                        for (const auto& line : linesWith(lines, row))
                            if (line.page == page)
                                firstRow = std::min(firstRow.value_or(line.yMin), line.yMin);
                    for (const std::string& h : t.headings)
                        for (const auto& line : linesWith(lines, h))
                            if (line.page == page)
                                heading = std::min(heading.value_or(line.yMin), line.yMin);
                    // Headings come again only over rows that go on.
                    if (heading) {
                        const double footer =
                            (def.pageHeight - m.bottom * 1440 - kept.footers * scale) / 20 - 1;
                        EXPECT_TRUE(std::any_of(
                            lines.begin(), lines.end(),
                            [&](const auto& line) {
                                return line.page == page && line.yMin > *heading + 1 &&
                                       line.yMin < footer &&
                                       std::none_of(t.headings.begin(), t.headings.end(),
                                                    [&](const std::string& h) {
                                                        return line.text.find(h) !=
                                                               std::string::npos;
                                                    });
                            }))
                            << "page " << page << " shows \"" << t.headings.front()
                            << "\" over nothing";
                    }
                    if (!firstRow) continue;
                    EXPECT_TRUE(heading && *heading < *firstRow)
                        << "page " << page << " goes on with the table without \""
                        << t.headings.front() << "\"";
                }
            }
        }
    }
}

// Form 16, Form 12BA and the declaration form, printed for many employees,
// number each employee's pages from 1 and count his pages alone, as his form
// for signing does: read back from the PDF of the whole run, each page's
// "Page n of m" line.
TEST_F(ReportTemplatesTest, EachEmployeesFormCountsItsOwnPages) {
    fillLongest();
    // Each form's rows copied to a second employee: the tables behind them
    // and the column that names the employee.
    struct Case {
        const char* name;
        std::vector<const char*> tables;
        const char* key;
    } cases[] = {{"newRPTForm16_2017Full", {"form16"}, "ReportId"},
                 {"rptPerks12BA", {"Perks12BA"}, "empid"},
                 {"Declaration_1617", {"Employee", "EmpPP"}, "EmpId"}};
    for (const Case& c : cases)
        for (const char* table : c.tables)
            dbs.temp->ExecuteScript(std::string("CREATE TEMP TABLE copied AS SELECT * FROM [") +
                                    table + "]; UPDATE copied SET [" + c.key +
                                    "] = 1; INSERT INTO [" + table +
                                    "] SELECT * FROM copied; DROP TABLE copied;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = openFilled(c.name, dbs.temp);
        report->TopMargin(std::lround(3.1 * 1440));
        report->BottomMargin(std::lround(3.3 * 1440));
        const std::vector<report::PageRange> employees = report->GroupPages();
        ASSERT_EQ(employees.size(), 2u);
        ASSERT_GT(employees[1].last, employees[1].first);
        const std::string pdf = dbs.folder.file(std::string(c.name) + ".pdf");
        report->Export(report::ExportFormat::Pdf, 1, report->PageCount(), pdf);
        const auto lines = tds::testing::pdfLines(pdf);
        for (const report::PageRange& range : employees)
            for (long n = range.first; n <= range.last; ++n) {
                const std::string number = "Page " + std::to_string(n - range.first + 1) + " of " +
                                           std::to_string(range.last - range.first + 1);
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                        [&](const tds::testing::PdfLine& line) {
                                            return line.page == n && line.text == number;
                                        }))
                    << "page " << n << " does not say " << number;
            }
    }
}

// Form 16's Part B at its own margins and those clerks give it: the frame
// round items 10 to 19 leaves the items' numbers as much room on its left as
// it leaves the amounts on its right, rather than running through the "1" of
// "10."; as the PDF's words stand.
TEST_F(ReportTemplatesTest, Form16sFrameLeavesItsNumbersRoomAsItsAmounts) {
    fillLongest();
    for (const char* name : {"newRPTForm16_2017", "newRPTForm16_2017Full"})
        for (const PageMargins& m :
             {PageMargins{-1, -1, -1, -1}, PageMargins{3.1, 0.5, 3.3, 0.5}}) {
            SCOPED_TRACE(std::string(name) + " at " + marginsText(m));
            auto form16 = openFilled(name, dbs.temp);
            setMargins(*form16, m);
            const std::string pdf = dbs.folder.file("padded.pdf");
            form16->Export(report::ExportFormat::Pdf, 1, form16->PageCount(), pdf);
            int numbers = 0;
            for (long n = 1; n <= form16->PageCount(); ++n) {
                const std::vector<tds::testing::PdfWord> words = tds::testing::pdfWords(pdf, n);
                for (const tds::testing::PdfWord& number : words) {
                    if (number.text.size() != 3 || number.text[0] != '1' || number.text[2] != '.')
                        continue;
                    // The frame the number stands in: the tallest box round it.
                    const report::PageItem* frame = nullptr;
                    for (const report::PageItem& it : form16->page(n).items)
                        if (it.kind == report::PageItem::Box && it.h > 1440 &&
                            it.y <= number.yMin * 20 && it.y + it.h >= number.yMax * 20 &&
                            it.x <= number.xMin * 20 + 40 && (!frame || it.h > frame->h))
                            frame = &it;
                    if (!frame) continue;
                    ++numbers;
                    const double left = number.xMin - frame->x / 20;
                    EXPECT_GT(left, 2) << number.text << " on page " << n;
                    // The amount on the number's line (its rightmost word), at the
                    // frame's right, where the line prints one.
                    double amountEnd = 0;
                    for (const tds::testing::PdfWord& w : words)
                        if (std::abs(w.yMin - number.yMin) < 2)
                            amountEnd = std::max(amountEnd, w.xMax);
                    const double right = (frame->x + frame->w) / 20 - amountEnd;
                    if (right < 20) {
                        EXPECT_NEAR(left, right, 1) << number.text << " on page " << n;
                    }
                }
            }
            // Items 10 to 19.
            EXPECT_EQ(numbers, 10);
        }
}

// Form 12BA at the margins clerks give it: item 8, "Valuation of
// Perquisites", heads the table of perquisites and never ends a page alone;
// it stands on the page of the table's column headings and first
// perquisite. As the PDF's lines stand.
TEST_F(ReportTemplatesTest, Form12BAsItem8StandsOverItsTable) {
    fillLongest();
    for (const PageMargins& m : kFormMargins) {
        SCOPED_TRACE(marginsText(m));
        auto form = openFilled("rptPerks12BA", dbs.temp);
        setMargins(*form, m);
        const std::string pdf = dbs.folder.file("12ba.pdf");
        form->Export(report::ExportFormat::Pdf, 1, form->PageCount(), pdf);
        const auto lines = tds::testing::pdfLines(pdf);
        const auto heading = linesWith(lines, "Valuation of Perquisites"),
                   columns = linesWith(lines, "Nature of perquisites (see"),
                   first = linesWith(lines, "Accommodation");
        ASSERT_EQ(heading.size(), 1u);
        ASSERT_FALSE(columns.empty());
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(heading[0].page, columns[0].page);
        EXPECT_EQ(heading[0].page, first[0].page);
        EXPECT_LT(heading[0].yMax, columns[0].yMin);
    }
}

// Form 16's Part B at the margins clerks give it, with more Chapter VI-A
// lines than a page holds: where the lines of section 80C run on to the next
// page they go on under the columns' "Gross" and "Deductible" again, never
// under the caption "(a) section 80C" that heads the list; as the PDF's words
// stand.
TEST_F(ReportTemplatesTest, AContinuedChapterVIAListRepeatsItsColumnHeadingsOnly) {
    fillLongest();
    const vb::Variant reportId = 999999999.99;
    for (int i = 1; i <= 14; ++i)
        tds::testing::insertRow(*dbs.temp, "form16f9",
                                {{"reportid", reportId},
                                 {"Id", "(" + std::to_string(i) + ")"},
                                 {"Head", "Deduction line " + std::to_string(i) + " of 80CCD"},
                                 {"GAmount", 150000.0},
                                 {"QAmount", 150000.0},
                                 {"DAmount", 150000.0},
                                 {"DType", "80C"}});
    for (const char* name : {"newRPTForm16_2017", "newRPTForm16_2017Full", "newRPTForm16_2014",
                             "newRPTForm16_2014Full"}) {
        SCOPED_TRACE(name);
        auto form16 = openFilled(name, dbs.temp);
        form16->TopMargin(std::lround(3.1 * 1440));
        form16->LeftMargin(std::lround(0.5 * 1440));
        form16->BottomMargin(std::lround(3.3 * 1440));
        form16->RightMargin(std::lround(0.5 * 1440));
        const std::string pdf = dbs.folder.file(std::string(name) + ".pdf");
        form16->Export(report::ExportFormat::Pdf, 1, form16->PageCount(), pdf);
        const auto lines = tds::testing::pdfLines(pdf);
        auto has = [](const tds::testing::PdfLine& line, const char* text) {
            return line.text.find(text) != std::string::npos;
        };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const auto& line) { return has(line, "(a) section 80C"); }),
                  1);
        std::set<int> pagesOfList;
        for (const auto& line : lines)
            if (has(line, "Deduction line")) pagesOfList.insert(line.page);
        ASSERT_GE(pagesOfList.size(), 2u) << "the list does not run on";
        for (int page : pagesOfList) {
            std::optional<double> firstRow, columns;
            for (const auto& line : lines) {
                if (line.page != page) continue;
                if (has(line, "Deduction line"))
                    firstRow = std::min(firstRow.value_or(line.yMin), line.yMin);
                if (line.text == "Gross")
                    columns = std::min(columns.value_or(line.yMin), line.yMin);
            }
            EXPECT_TRUE(columns && *columns < *firstRow)
                << "page " << page << " goes on with the list without its column headings";
        }
    }
}

// A page that must shrink to hold its rows under its headings (at 4.6 in
// above and below) stands centred between its margins: the space left of
// its rulings and frames as wide as the space right of them.
TEST_F(ReportTemplatesTest, APageThatMustShrinkStandsCentredBetweenItsMargins) {
    fillLongest();
    int shrunk = 0;
    for (const char* name : {"Declaration_1617", "rpt24Q", "rptPROJECTION1", "rptPROJECTION2",
                             "rptTDSComputation", "newRPTForm16_2017"}) {
        SCOPED_TRACE(name);
        auto report = openFilled(name, dbs.temp);
        setMargins(*report, {4.6, 0.5, 4.6, 0.5});
        const double left = report->LeftMargin(),
                     right = report->PageWidth() - report->RightMargin();
        for (long n = 1; n <= report->PageCount(); ++n) {
            double from = right, to = left;
            for (const report::PageItem& it : report->page(n).items)
                if (it.kind != report::PageItem::Text) {
                    from = std::min(from, it.x);
                    to = std::max(to, it.x + it.w);
                }
            if (to - from > (right - left) * 0.95) continue;
            ++shrunk;
            EXPECT_NEAR(from - left, right - to, 20) << "page " << n;
        }
    }
    EXPECT_GT(shrunk, 0);
}

// At every margin the page stands centred between the margins, as the PDF's
// words stand: the sheets and the certificates at margins of none (where
// they used to keep to the left, 6 pt from the page's edge and 72 pt from
// the right one), of one side alone and of an inch, their words as far in
// from the left margin as the room left over is split, and as far apart as
// at the template's own margins (or as much closer as the content shrinks).
TEST_F(ReportTemplatesTest, EveryPageStandsCentredBetweenItsMargins) {
    fillLongest();
    auto wordsAcross = [&](report::Report& r) {
        static int made = 0;
        const std::string pdf = dbs.folder.file("centred" + std::to_string(++made) + ".pdf");
        r.Export(report::ExportFormat::Pdf, 1, 1, pdf);
        double from = 1e9, to = -1e9;
        for (const tds::testing::PdfWord& w : tds::testing::pdfWords(pdf, 1)) {
            from = std::min(from, w.xMin);
            to = std::max(to, w.xMax);
        }
        return std::pair{from, to};
    };
    for (const char* name : {"rptPROJECTION1", "rptTDSComputation", "newRPTForm16_2017",
                             "rptPerks12BA", "Declaration_1617"}) {
        auto own = openFilled(name, dbs.temp);
        const auto [ownFrom, ownTo] = wordsAcross(*own);
        const double ownLeft = own->LeftMargin() / 20.0,
                     designed = (own->PageWidth() - own->LeftMargin() - own->RightMargin()) / 20.0;
        for (const PageMargins& m :
             {PageMargins{0, 0, 0, 0}, PageMargins{1, 1, 1, 1}, PageMargins{0.25, 0, 0.25, 0.75}}) {
            SCOPED_TRACE(std::string(name) + " at " + marginsText(m));
            auto report = openFilled(name, dbs.temp);
            setMargins(*report, m);
            const double left = m.left * 72,
                         room = report->PageWidth() / 20.0 - left - m.right * 72,
                         scale = std::min(1.0, room / designed);
            const auto [from, to] = wordsAcross(*report);
            EXPECT_NEAR(from, left + (room - designed * scale) / 2 + (ownFrom - ownLeft) * scale,
                        1);
            EXPECT_NEAR(to - from, (ownTo - ownFrom) * scale, 1);
            // The rulings and frames of every page: as much room left of them as right.
            for (long n = 1; n <= report->PageCount(); ++n) {
                double first = 1e9, last = -1e9;
                for (const report::PageItem& it : report->page(n).items)
                    if (it.kind != report::PageItem::Text) {
                        first = std::min(first, it.x);
                        last = std::max(last, it.x + it.w);
                    }
                if (first < last) {
                    EXPECT_NEAR(first - left * 20, room * 20 + left * 20 - last, 20)
                        << "page " << n;
                }
            }
        }
    }
}

// What Margin Setup measures is what the pages print: every template at the
// margins clerks found wanting (the sides taking 3.14 in, a sliver of a
// page, the widest above and below) and at its own, measured, then printed
// to a PDF and read back: as many pages as measured; its first pages' texts
// no smaller than the smallest measured, and one that small; and where a
// block (its first and last text) stands on two pages, and only there, the
// measure counted a broken block.
TEST_F(ReportTemplatesTest, WhatTheMarginsAreMeasuredToPrintIsWhatThePdfShows) {
    fillLongest();
    constexpr PageMargins kMeasured[] = {{-1, -1, -1, -1},     {0.5, 1.5, 0.5, 1.5},
                                         {1, 1.57, 1, 1.57},   {0.2, 2.7, 5.1, 0.1},
                                         {4.6, 0.5, 4.6, 0.5}, {3.1, 0.5, 3.3, 0.5}};
    constexpr long kFirstPages = 16;
    std::set<std::string> seen;
    for (const std::string& name : templateNames()) {
        std::ifstream file(templatePath(name));
        if (!seen.insert(std::string(std::istreambuf_iterator<char>(file), {})).second) continue;
        const KeptTogether kept = keptTogether(report::loadTemplate(templatePath(name)));
        for (const PageMargins& m : kMeasured) {
            SCOPED_TRACE(name + " at " + marginsText(m));
            auto report = openFilled(name, dbs.temp);
            report::Report::Margins twips = report->OwnMargins();
            if (m.top >= 0)
                twips = {std::lround(m.top * 1440), std::lround(m.left * 1440),
                         std::lround(m.bottom * 1440), std::lround(m.right * 1440)};
            const report::Report::Printed measured = report->Measure(twips, kFirstPages);
            // Measuring leaves the report's margins as they were.
            EXPECT_EQ(report->TopMargin(), report->OwnMargins().top);
            setMargins(*report, m);
            const std::string pdf = dbs.folder.file(name + ".pdf");
            report->Export(report::ExportFormat::Pdf, 1, report->PageCount(), pdf);
            EXPECT_EQ(tds::testing::pdfPageCount(pdf), measured.pages);
            double smallest = 1e9;
            for (long n = 1; n <= std::min(kFirstPages, report->PageCount()); ++n)
                for (const report::PageItem& it : report->page(n).items)
                    if (it.kind == report::PageItem::Text && !it.text.empty())
                        smallest = std::min(smallest, it.font.size);
            EXPECT_DOUBLE_EQ(smallest, measured.smallestPoints);
            const auto lines = tds::testing::pdfLines(pdf);
            bool parted = false;
            for (const KeptBlock& b : kept.blocks) {
                const auto first = linesWith(lines, b.first), last = linesWith(lines, b.last);
                for (std::size_t k = 0; k < std::min(first.size(), last.size()); ++k)
                    parted = parted || first[k].page != last[k].page;
            }
            EXPECT_EQ(parted, measured.partedBlocks > 0);
        }
    }
}

// A PAN (and a TAN) stored in small letters prints in capitals on every
// report that prints it, as the return sends it (the paper return too).
TEST_F(ReportTemplatesTest, APanPrintsInCapitalsWhereverItIsPrinted) {
    fillLongest();
    for (const auto& [table, columns] :
         std::map<std::string, std::vector<std::string>>{{"Employee", {"PAN"}},
                                                         {"form16", {"EEPAn", "erpan", "TDNO"}},
                                                         {"Perks12BA", {"PANofEmp", "TAN"}},
                                                         {"269", {"PAN", "TDANo"}},
                                                         {"NewReturnBatchHeader", {"F13", "F15"}},
                                                         {"NewReturnDeductee", {"F10"}},
                                                         {"NewReturnSalaryDetails", {"F6"}}})
        for (const std::string& column : columns)
            dbs.temp->Execute("UPDATE [" + table + "] SET [" + column + "] = 'acwpi1097s'");
    std::set<std::string> inCapitals;
    for (const std::string& name : templateNames()) {
        auto report = openFilled(name, dbs.temp);
        report->forEachPage(1, report->PageCount(), [&](long n, const report::Page& page) {
            for (const report::PageItem& it : page.items) {
                EXPECT_EQ(it.text.find("acwpi1097s"), std::string::npos)
                    << name << " page " << n << ": " << it.text;
                if (it.text.find("ACWPI1097S") != std::string::npos) inCapitals.insert(name);
            }
        });
    }
    for (const char* name :
         {"rptPROJECTION1", "rptPROJECTION2", "rptTDSComputation", "newRPTForm16_2017",
          "newRPTForm16_2017Full", "newRPTForm16_2014", "newRPTForm16_2014Full", "rptPerks12BA",
          "Declaration_1617", "Challan281", "Challan281Color", "rpt24Q"})
        EXPECT_EQ(inCapitals.count(name), 1u) << name;
}

}  // namespace
}  // namespace tds
