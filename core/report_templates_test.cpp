// Every report template printed with the longest values its fields take: a
// name of three long parts, an address of long parts, descriptions and
// remarks of a full line, amounts of 99 crore. Read back from the PDF as a
// person would see it, no text is cut, none stands over another and none
// runs past the margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

TEST_F(ReportTemplatesTest, EveryTemplatePrintsItsLongestValuesWholeAndApart) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fillLongest();
    // The values the report output and the certificate runs give the
    // templates' formulas.
    const std::map<std::string, vb::Variant> formulas = {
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
    int templates = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "templates")) {
        if (entry.path().extension() != ".rpt") continue;
        const std::string name = entry.path().stem().string();
        ++templates;
        auto report = open(name, dbs.temp);
        for (const auto& [formula, value] : formulas)
            if (auto* f = report->FormulaFieldByName(formula)) f->Value(value);
        ASSERT_GT(report->PageCount(), 0);
        // What the engine lays out fits each text's box.
        report->forEachPage(1, report->PageCount(), [&](long n, const report::Page& page) {
            for (const report::PageItem& it : page.items)
                EXPECT_TRUE(report::showsWhole(it)) << name << " page " << n << ": " << it.text;
        });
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
    EXPECT_GE(templates, 13);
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

}  // namespace
}  // namespace tds
