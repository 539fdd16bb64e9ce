#include "apps/tds/projection_table.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "apps/tds/text_table.h"
#include "platform/db/database.h"
#include "platform/db/key_pages.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace tds::app {
namespace {

// The sheet's per-month line starts so; the number of months follows "for ".
constexpr std::string_view kPerMonthHeading = "Balance Tax Deductible (Per Month";

int monthsOfHeading(const std::string& heading) {
    const auto at = heading.find(" for ");
    if (at == std::string::npos) return 0;
    return static_cast<int>(vb::Val(heading.substr(at + 5)));
}

std::string amount(double value) {
    return vb::Format(value, "#,##0");
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Amounts in CSV: plain numbers, as a script reads them.
std::string csvAmount(double value) {
    return vb::NumberText(value);
}

}  // namespace

const std::vector<std::string>& projectionColumns() {
    static const std::vector<std::string> columns = {"Code",
                                                     "Name",
                                                     "Gross salary",
                                                     "Taxable income",
                                                     "Tax with cess",
                                                     "TDS so far",
                                                     "Previous employer's TDS",
                                                     "Balance",
                                                     "Months left",
                                                     "Per month"};
    return columns;
}

void forEachProjectionLine(db::Database& company, db::Database& temp,
                           const std::function<void(const ProjectionLine&)>& line) {
    // Ids and codes compare without regard to case, as the tables compare them.
    auto key = [](const std::string& text) { return vb::UCase(text); };
    db::KeyPages employees(temp, "ProjectionMaster", "Empid");
    for (auto ids = employees.next(); !ids.empty(); ids = employees.next()) {
        std::vector<ProjectionLine> lines;
        std::map<std::string, size_t> index;  // employee id (upper case) -> line
        for (const auto& id : ids) {
            index[key(id)] = lines.size();
            lines.push_back(ProjectionLine{id});
        }
        // The page's ids, first and last, bound every query of the page; the
        // rows are read in place.
        const std::string page = " BETWEEN ? AND ?";
        const vb::Variant first(ids.front()), last(ids.back());
        company.ForEachRow("SELECT EmpId, FName, MName, LName FROM Employee WHERE EmpId" + page,
                           {first, last}, [&](const db::RowView& row) {
                               const auto it = index.find(key(row.Text(0)));
                               if (it == index.end()) return;
                               std::string name;
                               for (int part = 1; part <= 3; ++part) {
                                   const std::string p = row.Text(part);
                                   if (!p.empty()) name += (name.empty() ? "" : " ") + p;
                               }
                               lines[it->second].name = name;
                           });

        // The employee's first row of each code counts, as every reader of
        // the result rows takes it. The index on EmpId and Tbl keeps the rows
        // of one employee and code in the order they were written, as a scan
        // of the table does, so the first met is the first written.
        std::map<std::pair<size_t, std::string>, bool> seen;
        temp.ForEachRow(
            "SELECT EmpId, Tbl, Total, Taxable FROM ProjectionReport WHERE Tbl IN ('T2-4', "
            "'T12', 'T17', 'T28', 'T30', 'T31') AND EmpId" +
                page,
            {first, last}, [&](const db::RowView& row) {
                const auto it = index.find(key(row.Text(0)));
                if (it == index.end()) return;
                const std::string code = key(row.Text(1));
                if (!seen.try_emplace({it->second, code}, true).second) return;
                ProjectionLine& l = lines[it->second];
                const double taxable = row.Number(3);
                if (code == "T2-4")
                    l.grossSalary = row.Number(2);
                else if (code == "T12")
                    l.taxableIncome = taxable;
                else if (code == "T17")
                    l.taxWithCess = taxable;
                else if (code == "T28")
                    l.previousEmployerTds = taxable;
                else if (code == "T30")
                    l.taxDeducted = taxable;
                else if (code == "T31")
                    l.balance = taxable;
            });

        // The last line of an employee counts: his lines come in the order
        // they were written, from the index on Empid as from the table.
        temp.ForEachRow(
            "SELECT Empid, Heading, Total FROM NewProjection1 WHERE Left(Heading, 33) = ? AND "
            "Empid" +
                page,
            {vb::Variant(std::string(kPerMonthHeading)), first, last}, [&](const db::RowView& row) {
                const auto it = index.find(key(row.Text(0)));
                if (it == index.end()) return;
                lines[it->second].balancePerMonth = row.Number(2);
                lines[it->second].monthsLeft = monthsOfHeading(row.Text(1));
            });
        for (const auto& l : lines) line(l);
    }
}

namespace {

// The formatted rows of a table, kept in a private temporary file between
// measuring them and printing them: the figures are read once and a payroll
// of any size is printed in the same memory. Each cell is written as its
// length and its bytes.
class SpilledRows {
  public:
    SpilledRows() {
        const std::optional<std::string> path = os::createTempFile("projection-table");
        if (!path) {
            // A disk whose file slots are used up takes no new file, however
            // many of its blocks are free: its mount is named, as for a full one.
            const std::string folder = os::tempFolder();
            const std::string inFolder = os::joinPath(folder, "projection-table");
            if (os::outOfInodes(inFolder))
                throw std::runtime_error("Disk full: " + os::noRoomText(inFolder, ENOSPC) +
                                         ", so no temporary file for the table can be made in '" +
                                         folder + "'");
            throw std::runtime_error("cannot make a temporary file for the table in '" + folder +
                                     "'");
        }
        path_ = *path;
        file_ = std::fopen(path_.c_str(), "w+b");
        if (!file_) throw std::runtime_error("cannot write the temporary file " + path_);
    }
    ~SpilledRows() {
        if (file_) std::fclose(file_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    SpilledRows(const SpilledRows&) = delete;
    SpilledRows& operator=(const SpilledRows&) = delete;

    void add(const std::vector<std::string>& row) {
        const auto cells = static_cast<std::uint32_t>(row.size());
        write(&cells, sizeof cells);
        for (const auto& cell : row) {
            const auto size = static_cast<std::uint32_t>(cell.size());
            write(&size, sizeof size);
            write(cell.data(), cell.size());
        }
    }

    // Calls `row` for every row added, in their order.
    template <class F>
    void replay(F&& row) {
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) fail();
        std::vector<std::string> cells;
        std::uint32_t count = 0;
        while (std::fread(&count, sizeof count, 1, file_) == 1) {
            cells.resize(count);
            for (auto& cell : cells) {
                std::uint32_t size = 0;
                read(&size, sizeof size);
                cell.resize(size);
                read(cell.data(), size);
            }
            row(cells);
        }
        if (std::ferror(file_)) fail();
    }

  private:
    void write(const void* data, size_t size) {
        if (size && std::fwrite(data, size, 1, file_) != 1) fail();
    }
    void read(void* data, size_t size) {
        if (size && std::fread(data, size, 1, file_) != 1) fail();
    }
    // A disk that has no room left is named by its mount (error 61, "Disk
    // full"), as every write of the program names it.
    [[noreturn]] void fail() const {
        const int error = errno;
        if (os::isNoRoom(error)) os::raiseWriteError(path_, error);
        throw std::runtime_error("cannot keep the table's rows in the temporary file " + path_ +
                                 ": " + std::strerror(error));
    }
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace

void printProjectionTable(db::Database& company, db::Database& temp, std::ostream& out) {
    std::vector<bool> right(projectionColumns().size(), true);
    right[0] = right[1] = false;
    TextTable table(projectionColumns(), right);
    SpilledRows rows;
    ProjectionLine total;
    long count = 0;
    forEachProjectionLine(company, temp, [&](const ProjectionLine& l) {
        const std::vector<std::string> cells = {l.empId,
                                                l.name,
                                                amount(l.grossSalary),
                                                amount(l.taxableIncome),
                                                amount(l.taxWithCess),
                                                amount(l.taxDeducted),
                                                amount(l.previousEmployerTds),
                                                amount(l.balance),
                                                std::to_string(l.monthsLeft),
                                                amount(l.balancePerMonth)};
        table.measure(cells);
        rows.add(cells);
        ++count;
        total.grossSalary += l.grossSalary;
        total.taxableIncome += l.taxableIncome;
        total.taxWithCess += l.taxWithCess;
        total.taxDeducted += l.taxDeducted;
        total.previousEmployerTds += l.previousEmployerTds;
        total.balance += l.balance;
        total.balancePerMonth += l.balancePerMonth;
    });
    const std::string employees = std::to_string(count) + (count == 1 ? " employee" : " employees");
    const std::vector<std::string> totals = {"Total",
                                             employees,
                                             amount(total.grossSalary),
                                             amount(total.taxableIncome),
                                             amount(total.taxWithCess),
                                             amount(total.taxDeducted),
                                             amount(total.previousEmployerTds),
                                             amount(total.balance),
                                             "",
                                             amount(total.balancePerMonth)};
    table.measure(totals);
    table.printHead(out);
    rows.replay([&](const std::vector<std::string>& cells) { table.printRow(cells, out); });
    table.printRow(totals, out);
}

void printProjectionCsv(db::Database& company, db::Database& temp, std::ostream& out) {
    std::string header;
    for (const auto& column : projectionColumns())
        header += (header.empty() ? "" : ",") + csvField(column);
    out << header << "\n";
    forEachProjectionLine(company, temp, [&](const ProjectionLine& l) {
        out << csvField(l.empId) << "," << csvField(l.name) << "," << csvAmount(l.grossSalary)
            << "," << csvAmount(l.taxableIncome) << "," << csvAmount(l.taxWithCess) << ","
            << csvAmount(l.taxDeducted) << "," << csvAmount(l.previousEmployerTds) << ","
            << csvAmount(l.balance) << "," << l.monthsLeft << "," << csvAmount(l.balancePerMonth)
            << "\n";
    });
}

}  // namespace tds::app
