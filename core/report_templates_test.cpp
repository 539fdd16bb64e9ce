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
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/vb/date.h"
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

// The projection sheets at the margins clerks give them: a block's heading
// never ends a page, a total never begins one (nor the tax total, printed
// as a figure alone), and every line is printed.
TEST_F(ReportTemplatesTest, TheSheetsKeepHeadingsAndTotalsWithTheirLines) {
    tds::testing::fillProjectionSample(*dbs.temp, 4);
    const std::set<std::string> headings = {"Salary, Allowances & Perks", "(-)Exemption",
                                            "(-)Deductions", "Other Incomes",
                                            "Investments (80CCC-80U)"};
    auto isTotal = [](const std::string& row) {
        for (const char* start : {"Total ", "Gross Salary", "Gross Total Income", "Taxable Income",
                                  "Balance Tax Deductible"})
            if (row.rfind(start, 0) == 0) return true;
        return onlyFigures(row);
    };
    for (const char* name : {"rptPROJECTION1", "rptPROJECTION2", "rptTDSComputation"}) {
        for (const auto& [top, bottom] : clerksMargins()) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(top) + " / " +
                         std::to_string(bottom));
            auto sheet = openFilled(name, dbs.temp);
            setMargins(*sheet, top, bottom);
            std::size_t lines = 0;
            sheet->forEachPage(1, sheet->PageCount(), [&](long n, const report::Page& page) {
                const std::vector<std::string> body = sheetBody(page);
                ASSERT_GE(body.size(), 2u) << "page " << n;
                const std::string heading = body.back().substr(0, body.back().find(" | "));
                EXPECT_EQ(headings.count(heading), 0u) << "page " << n << " ends with " << heading;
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

// A PAN (and a TAN) stored in small letters prints in capitals on every
// report that prints it, as the return sends it.
TEST_F(ReportTemplatesTest, APanPrintsInCapitalsWhereverItIsPrinted) {
    fillLongest();
    for (const auto& [table, columns] :
         std::map<std::string, std::vector<std::string>>{{"Employee", {"PAN"}},
                                                         {"form16", {"EEPAn", "erpan", "TDNO"}},
                                                         {"Perks12BA", {"PANofEmp", "TAN"}},
                                                         {"269", {"PAN", "TDANo"}}})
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
          "Declaration_1617", "Challan281", "Challan281Color"})
        EXPECT_EQ(inCapitals.count(name), 1u) << name;
}

}  // namespace
}  // namespace tds
