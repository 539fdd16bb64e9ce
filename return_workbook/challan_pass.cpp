// The challan passes: each appends the challan rows of one kind to the
// challan sheet and, under each challan, the deductee rows of the employees
// whose tax it carries. A failing step shows its error and the pass goes on
// with the next one, so one bad value costs one cell, never the return.
#include <cmath>
#include <functional>
#include <unordered_map>

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/projection_master.h"
#include "return_workbook/annexure2.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_builder.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

using Pass = ChallanPass;

// One challan of a pass: a recorded challan's columns, or a constant one.
struct Challan {
    // The defaults describe a challan that is not recorded: id 0, zero amounts, and a date left
    // empty until one is set. The zero and nil challans start from these and change few of them.
    vb::Variant depositId = 0.0;
    vb::Variant incomeTax = 0.0, surcharge = 0.0, ecess = 0.0, interest = 0.0, others = 0.0,
                fee = 0.0, gross = 0.0;
    vb::Variant instrumentNo = std::string(), paidInBankId = 0.0, depositDate;
    vb::Variant customId = std::string(), bookEntry = false, binReceiptNo = std::string();
    vb::Variant transferVoucher = false, minorHead = std::string();
    vb::Variant quarterInterest = 0.0, quarterOthers = 0.0;
    int monthNo = 0;  // the month of a zero challan for tax not deposited
    std::string monthValue;
};

// Copies the columns as they come, Null included; put and truthy deal with Null later. The Q1 to
// Q4 columns are read for a quarter from 1 to 4, and for another number both quarter amounts stay
// 0.
Challan recordedChallan(db::Recordset& rs, int quarter) {
    Challan c;
    c.depositId = rs["DepositId"];
    c.incomeTax = rs["IncomeTax"];
    c.surcharge = rs["Surcharge"];
    c.ecess = rs["Ecess"];
    c.interest = rs["InterestAmount"];
    c.others = rs["OtherTax"];
    c.fee = rs["Fee_234E"];
    c.gross = rs["GrossAmount"];
    c.instrumentNo = rs["InstrumentNo"];
    c.paidInBankId = rs["PaidInBankId"];
    c.depositDate = rs["DepositDate"];
    c.customId = rs["CustomId"];
    c.bookEntry = rs["BookEntry"];
    c.binReceiptNo = rs["Bin_ReceiptNo"];
    c.transferVoucher = rs["TransferVoucher"];
    c.minorHead = rs["MinorHeadChallan"];
    const std::string q = std::to_string(quarter);
    if (quarter >= 1 && quarter <= 4) {
        c.quarterInterest = rs["Q" + q + "Int"];
        c.quarterOthers = rs["Q" + q + "Others"];
    }
    return c;
}

// Null and Empty count as false and are tested before toBool is reached.
bool truthy(const vb::Variant& v) {
    return !(v.isNull() || v.isEmpty()) && v.toBool();
}

// The calendar month numbers of the quarter, as the dialog handed them.
std::vector<vb::Variant> monthNumbers(const std::string& inQuery) {
    std::vector<vb::Variant> months;
    // No text gives no months, and callers must expect that: an empty list would make an empty "in
    // ()" in their SQL. The text "4,5,6" gives the numbers 4, 5 and 6.
    if (inQuery.empty()) return months;
    for (const auto& part : vb::Split(inQuery, ","))
        months.emplace_back(static_cast<std::int32_t>(vb::Val(part)));
    return months;
}

// An employee of the company database as the deductee rows need him.
struct EmployeeInfo {
    std::string empId, pan, name;
};

// One run of HandleChallan: the pass, its open look-ups and its counters.
struct ChallanPassRun {
    // The serials, the row flags and the collections live in the builder, so they carry over from
    // one pass to the next, while the look-ups below are read afresh by every run.
    ReturnBuilder& w;
    Pass pass;
    Context& cx = context();
    grid::Spread& g = w.workbook();
    const ReturnChoices& choices = w.choices();
    std::unordered_map<std::string, EmployeeInfo> employees;  // by lower-case id
    std::unordered_map<std::string, std::string> bsrCodes;    // by lower-case bank id
    int ayFirst = ret::assessmentFirstYear(context().AssessmentYear);

    // Runs one step; an error is shown and the pass goes on. False when it failed.
    bool attempt(const std::function<void()>& work) {
        // The ScriptError handler stands first so that such an error leaves the pass instead of
        // being shown here and swallowed. Calls may be nested: an inner attempt that fails shows
        // its own message and returns false, and the outer step carries on as if nothing had been
        // thrown.
        try {
            work();
            return true;
        } catch (const ui::ScriptError&) {
            throw;
        } catch (const std::exception& e) {
            ui::MsgBox(e.what());
            return false;
        }
    }
    // Writes to whichever sheet is selected at the moment, so the caller must have selected the
    // right one. Null and Empty blank the cell, strings go in as text and other values keep their
    // type. The error is caught here, which is why a bad value spoils one cell and not the row.
    void put(int col, int row, const vb::Variant& v) {
        attempt([&] {
            if (v.isNull() || v.isEmpty())
                g.SetText(col, row, "");
            else if (v.isString())
                g.SetText(col, row, v.stringRef());
            else
                g.SetValue(col, row, v);
        });
    }
    // Appends a row below the last, in the format of the row above, emptied.
    int appendRow(int sheet, int lastCol) {
        // The sheet stays selected after the return, and the writes that follow rely on it. The
        // sheet is made longer before the copy so that the target row exists. The row above serves
        // as the model, so the clearing must come after the copy or its values would show in the
        // new row.
        g.Sheet(sheet);
        const int row = g.MaxRows() + 1;
        g.MaxRows(row);
        g.CopyRowRange(row - 1, row - 1, row);
        g.ClearRange(1, row, std::max(lastCol, g.MaxCols()), row, true);
        return row;
    }

    // The two tables are read in separate steps, so a failure with the banks still leaves the
    // employees available. Keys are in lower case, so the later finds must lower their ids too.
    // Where an id occurs twice, the first row read wins.
    void loadLookUps() {
        attempt([&] {
            db::Recordset rs = cx.CompanyDatabase->OpenRecordset("Select * from CompanyBank");
            for (; !rs.Eof(); rs.MoveNext()) {
                const std::string id = vb::LCase(NZText(rs["CBankId"]));
                if (!bsrCodes.count(id)) bsrCodes[id] = NZText(rs["BSRCode"]);
            }
        });
        attempt([&] {
            db::Recordset rs = cx.CompanyDatabase->OpenRecordset("Select * from Employee");
            for (; !rs.Eof(); rs.MoveNext()) {
                const std::string id = NZText(rs["EmpId"]);
                const std::string key = vb::LCase(id);
                if (employees.count(key)) continue;
                // The id is kept as the table spells it beside the lower-case key, because the
                // projection and salary row calls are given this spelling.
                employees[key] = {id, NZText(rs["PAN"]), GetEmployeeFullName(rs)};
            }
        });
    }

    // The date zero and nil challans carry: the last day of the quarter (of
    // the statutory quarter with the March-to-February year).
    std::string zeroChallanDate() const {
        // The last month value is cut into a four-digit year and a month: "201906" gives June
        // 2019. With the March-to-February year the month moves on by one, so "202002" gives March
        // 2020, and a move past 12 goes to January of the next year. Without month values the date
        // is empty and the date cell is blanked.
        if (w.QuarterMonthValues.empty()) return "";
        const std::string& last = w.QuarterMonthValues.back();
        int year = static_cast<int>(vb::Val(last.substr(0, 4)));
        int month = static_cast<int>(vb::Val(last.substr(4)));
        if (cx.TdsMarchToFebSetting) {
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        return ret::lastDayText(month, year);
    }

    // A failed read is shown and then counts as no row, so no constant challan is made.
    bool companyHasRow() {
        bool has = false;
        attempt([&] { has = !cx.CompanyDatabase->OpenRecordset("Select * from Company").Eof(); });
        return has;
    }

    // Builds the list for the pass without touching the sheets. An error in opening or reading the
    // recorded challans ends the whole pass through the attempt in run, whereas the month sums of
    // the not-paid case are caught one by one.
    std::vector<Challan> challans() {
        std::vector<Challan> list;
        const std::string ay = cx.AssessmentYear;
        auto readAll = [&](db::Recordset rs) {
            for (; !rs.Eof(); rs.MoveNext()) list.push_back(recordedChallan(rs, choices.QuarterNo));
        };
        switch (pass) {
            case Pass::Paid: {
                const auto months = monthNumbers(choices.vMonthStringForInQuery);
                if (months.empty()) break;
                // The details are matched in a subquery rather than a plain join, so a challan
                // with many detail rows in these months comes back once. The assessment year is
                // part of the table names, and the months are bound as parameters.
                const std::string sql =
                    "Select * from DepositSalary" + ay +
                    " where DepositId in (Select DepositSalary" + ay +
                    ".DepositId from DepositSalary" + ay + " inner join DepositSalaryDetails" + ay +
                    " on DepositSalary" + ay + ".DepositId=DepositSalaryDetails" + ay +
                    ".DepositId where DepositSalaryDetails" + ay + ".MonthNo in (" +
                    db::Placeholders(months.size()) + "))";
                readAll(cx.TdsDatabase->OpenRecordsetWith(sql, months));
                break;
            }
            case Pass::NotPaid:
                for (const std::string& mv : w.QuarterMonthValues) {
                    // The month value becomes part of a table name below, so one that is malformed
                    // or has no payroll month is passed over.
                    if (!IsMonthValue(mv) || !PayrollMonthExists(mv)) continue;
                    const int month = static_cast<int>(vb::Val(mv.substr(4)));
                    // Both sums start at 0 and keep it if their query fails. A failed deduction
                    // sum therefore gives no challan for the month, while a failed deposit sum
                    // makes the month look undeposited.
                    double deducted = 0, deposited = 0;
                    attempt([&] {
                        deducted = NZAmount(cx.TempDatabase
                                                ->OpenRecordset("Select Sum(" + cx.T30Column +
                                                                ") from PayDetails" + mv)
                                                .Fields(0)
                                                .Value());
                    });
                    attempt([&] {
                        deposited = NZAmount(
                            cx.TdsDatabase
                                ->OpenRecordset("Select Sum(Amount) from depositSalaryDetails" +
                                                    ay + " where MonthNo=?",
                                                month)
                                .Fields(0)
                                .Value());
                    });
                    // One zero challan is made for a month whose deposits fall short of the tax
                    // deducted. With 50000 deducted and 42000 deposited the month gets one; with
                    // 50000 deposited it does not. The month is kept in the challan because
                    // details reads the pay rows by it.
                    if (deposited < deducted && companyHasRow()) {
                        Challan c;
                        c.depositDate = zeroChallanDate();
                        c.monthNo = month;
                        c.monthValue = mv;
                        list.push_back(c);
                    }
                }
                break;
            case Pass::Nil:
            case Pass::NotDeducted:
                if (companyHasRow()) {
                    Challan c;
                    // An id other than 0 gives this challan a key of its own in ChallansAdded,
                    // apart from the nil and not-paid challans, which carry 0.
                    if (pass == Pass::NotDeducted) c.depositId = 0.1;
                    c.depositDate = zeroChallanDate();
                    list.push_back(c);
                }
                break;
            case Pass::InterestOnly:
                readAll(cx.TdsDatabase->OpenRecordset(
                    "Select * from DepositSalary" + ay +
                    " where (InterestAmount>0 or PenaltyAmount>0) and IncomeTax<=0 and "
                    "Surcharge<=0 and ECess<=0"));
                break;
            // Depends on what earlier passes put into ChallansAdded: their ids are excluded here,
            // so this pass has to run after them or a challan could be listed twice.
            case Pass::QuarterInterest: {
                std::vector<vb::Variant> added;
                for (long i = 1; i <= w.ChallansAdded.Count(); ++i)
                    added.push_back(w.ChallansAdded.Item(i));
                // With nothing added the "not in" list would be empty, and a quarter outside 1 to
                // 4 has no columns to read; both cases give no challans. In the query a Null
                // counts as 0, so a Null interest with others of 150 adds up to 150 and the
                // challan is taken.
                if (added.empty() || choices.QuarterNo < 1 || choices.QuarterNo > 4) break;
                const std::string n = std::to_string(choices.QuarterNo);
                readAll(cx.TdsDatabase->OpenRecordsetWith(
                    "Select * from DepositSalary" + ay + " where iif(isnull(Q" + n +
                        "int)=True,0,Q" + n + "int) + iif(isnull(Q" + n + "Others)=True,0,Q" + n +
                        "Others)>0 and DepositId not in(" + db::Placeholders(added.size()) + ")",
                    added));
                break;
            }
        }
        return list;
    }

    // Expects the challan sheet to be selected, as appendRow leaves it. The serial written is the
    // current ChallanSerial; run raises it afterwards, and only if the row stays.
    void writeChallanRow(const Challan& c, int row) {
        using namespace ret::challan;
        put(Serial, row, vb::Variant(static_cast<std::int32_t>(w.ChallanSerial)));
        put(Section, row, vb::Variant(std::string("192")));  // a row the checks read as a challan
        put(IncomeTax, row, c.incomeTax);
        put(Surcharge, row, c.surcharge);
        put(Ecess, row, c.ecess);
        put(Interest, row, c.interest);
        put(Others, row, c.others);
        put(Fee234E, row, c.fee);
        put(Gross, row, c.gross);
        put(InstrumentNo, row, c.instrumentNo);
        std::string bsr;
        attempt([&] {
            // A transfer voucher shows its receipt number in the bank code column; another challan
            // shows the code of the bank it was paid into. A bank id not among the look-ups leaves
            // the cell empty.
            if (truthy(c.transferVoucher)) {
                bsr = NZText(c.binReceiptNo);
            } else {
                auto it = bsrCodes.find(vb::LCase(NZText(c.paidInBankId)));
                if (it != bsrCodes.end()) bsr = it->second;
            }
        });
        put(BsrCode, row, vb::Variant(bsr));
        attempt([&] {
            const vb::Variant d = c.depositDate;
            if (d.isNull() || d.isEmpty() || NZText(d).empty()) {
                g.SetText(DepositDate, row, "");
                return;
            }
            // The time of day is dropped, so the cell holds a plain date. The zero and nil
            // challans bring their date as text, which toDate converts on the same path.
            g.SetValue(DepositDate, row, vb::Variant(vb::DateOnly(d.toDate())));
        });
        put(ChallanNo, row, c.customId);
        put(BookEntry, row, vb::Variant(std::string(truthy(c.bookEntry) ? "Yes" : "No")));
        const std::string minor = NZText(c.minorHead);
        // A challan without a gross amount gets no minor head. Otherwise an empty one becomes
        // "200": a gross of 5000 with no minor head shows "200", and with "400" recorded it shows
        // "400".
        put(MinorHead, row,
            vb::Variant(
                std::string(NZAmount(c.gross) == 0 ? "" : (minor.empty() ? "200" : minor))));
        put(QuarterInterest, row, c.quarterInterest);
        put(QuarterOthers, row, c.quarterOthers);
    }

    // A detail row of a deductee query.
    struct Detail {
        // The paid pass fills amount and its parts from the deposit details; the two passes that
        // read pay rows fill tds instead and leave those at 0. writeDeductees chooses between them
        // by the pass.
        std::string empId, payCode;
        int monthNo = 0;
        double amount = 0, it = 0, surcharge = 0, ecess = 0, tds = 0;
    };

    std::vector<Detail> details(const Challan& c) {
        std::vector<Detail> list;
        const std::string ay = cx.AssessmentYear;
        switch (pass) {
            case Pass::Paid: {
                // The deposit id comes first and the months after it, in the order of the
                // placeholders in the query. The month list cannot be empty here, since challans
                // returns no paid challan without months.
                std::vector<vb::Variant> params = {c.depositId};
                const auto months = monthNumbers(choices.vMonthStringForInQuery);
                params.insert(params.end(), months.begin(), months.end());
                db::Recordset rs =
                    cx.TdsDatabase->OpenRecordsetWith("Select * from DepositSalaryDetails" + ay +
                                                          " where DepositId=? and (monthno in (" +
                                                          db::Placeholders(months.size()) + "))",
                                                      params);
                for (; !rs.Eof(); rs.MoveNext()) {
                    Detail d;
                    d.empId = NZText(rs["EmpId"]);
                    d.payCode = NZText(rs["Paycode"]);
                    d.monthNo = static_cast<int>(NZAmount(rs["MonthNo"]));
                    d.amount = NZAmount(rs["Amount"]);
                    d.it = NZAmount(rs["IT"]);
                    d.surcharge = NZAmount(rs["Surcharge"]);
                    d.ecess = NZAmount(rs["Ecess"]);
                    list.push_back(d);
                }
                break;
            }
            case Pass::NotPaid:
                // A not-paid challan stands for a single month, so the pay rows of that month with
                // tax above 0 are read.
                payRows(c.monthValue, c.monthNo, ">0", list);
                break;
            case Pass::NotDeducted: {
                bool any = false;
                // The one challan of this pass covers the whole quarter, so the rows of its months
                // are gathered into one list. A month without a pay table is skipped, so that it
                // does not fail the rows of the others.
                for (const auto& m : monthNumbers(choices.vMonthStringForInQuery)) {
                    const int month = m.toLong();
                    const std::string mv =
                        ret::monthValueText(month, ayFirst, cx.TdsMarchToFebSetting);
                    if (!TableExists(cx.TempDatabase, "Paydetails" + mv)) continue;
                    any = true;
                    payRows(mv, month, "=0", list);
                }
                (void)any;  // no month table: no deductee row
                break;
            }
            default:
                break;
        }
        return list;
    }

    // The pay rows of a month whose tax column compares as `test`, employees
    // of disabled grades left out.
    void payRows(const std::string& mv, int month, const char* test, std::vector<Detail>& list) {
        // The text is joined into the table name, so anything that is not a month value gives no
        // rows.
        if (!IsMonthValue(mv)) return;
        const std::string t30 = cx.T30Column;
        // The tax column is second in the select list because it is read by position, Fields(1),
        // its name being a setting. The grade filter is joined straight after the comparison, so
        // it must be empty or go on with the where clause, beginning with its own "and".
        db::Recordset rs = cx.TempDatabase->OpenRecordset(
            "Select Employee.EmpId, " + t30 + "," + std::to_string(month) +
            " as MonthNo,PayCode from Paydetails" + mv + " inner join Employee on Paydetails" + mv +
            ".empid=Employee.Empid where " + t30 + test + " " + cx.DisabledGradesFilter);
        for (; !rs.Eof(); rs.MoveNext()) {
            Detail d;
            d.empId = NZText(rs["EmpId"]);
            d.payCode = NZText(rs["PayCode"]);
            d.monthNo = month;
            d.tds = NZAmount(rs.Fields(1).Value());
            list.push_back(d);
        }
    }

    // The query must have three placeholders, in the order employee, month, pay code. A failed
    // query is shown and counts as 0.
    double sumOf(const std::string& sql, const Detail& d) {
        double sum = 0;
        attempt([&] {
            sum = NZAmount(cx.TdsDatabase->OpenRecordset(sql, d.empId, d.monthNo, d.payCode)
                               .Fields(0)
                               .Value());
        });
        return sum;
    }

    // Writes the deductee rows of a challan; the number written.
    int writeDeductees(const Challan& c) {
        // The other passes carry challans without deductees. If the details cannot be read, 0 is
        // returned as well, and run then takes the challan's row off again.
        if (pass != Pass::Paid && pass != Pass::NotPaid && pass != Pass::NotDeducted) return 0;
        std::vector<Detail> rows;
        if (!attempt([&] { rows = details(c); })) return 0;
        const std::string ay = cx.AssessmentYear;
        int written = 0;
        for (const Detail& d : rows) {
            double amount = 0, it = 0, surcharge = 0, ecess = 0, deposited = 0, refund = 0;
            const std::string refundSql = "Select Sum(Amount) from tblTDSAdjustments" + ay +
                                          " where EmpId=? and Monthno=? and Paymentcode=?";
            if (pass == Pass::Paid) {
                // The detail row holds what was deposited, so the tax and the deposited amount are
                // the same figure. The refund is looked up here for the salary share in
                // writeDeducteeRow and does not change the tax.
                amount = deposited = d.amount;
                it = d.it;
                surcharge = d.surcharge;
                ecess = d.ecess;
                refund = sumOf(refundSql, d);
            } else if (pass == Pass::NotPaid) {
                // What is still owed is the month's tax less earlier deposits plus adjustments:
                // 5000 deducted and 3000 deposited leave 2000. Results below 0 are raised to 0,
                // and an employee with nothing owed gets no row. The deposited amount stays 0.
                const double already = sumOf("Select Sum(Amount) from DepositSalaryDetails" + ay +
                                                 " where EmpId=? and Monthno=? and Paycode=?",
                                             d);
                refund = sumOf(refundSql, d);
                amount = std::max(0.0, d.tds - already + refund);
                if (!(amount > 0)) continue;
            }
            auto found = employees.find(vb::LCase(d.empId));
            // An employee missing from the company database has no PAN or name to show, so his row
            // is left out and is not counted.
            if (found == employees.end()) continue;
            const EmployeeInfo& e = found->second;
            if (pass == Pass::NotDeducted && !IsValidPAN(e.pan)) continue;
            // Whatever part of the amount the three parts do not cover goes to income tax, so that
            // they add up to the total. An amount of 1000 with tax 900, surcharge 0 and cess 30
            // makes the tax 970. A not-paid row starts with no parts, so its whole amount becomes
            // income tax.
            if (amount > it + surcharge + ecess) it = amount - surcharge - ecess;

            w.DeducteeRowAdded = 1;
            int row = 0;
            if (!attempt([&] { row = appendRow(ret::sheet::Deductees, ret::deductee::LastCol); }))
                continue;
            writeDeducteeRow(d, e, row, amount, it, surcharge, ecess, deposited, refund);
            ++written;
        }
        return written;
    }

    // Fills the row just appended, with the deductee sheet selected. The amount and its parts come
    // settled from writeDeductees; the dates, the salary share, the reason and the employee serial
    // are worked out here.
    void writeDeducteeRow(const Detail& d, const EmployeeInfo& e, int row, double amount, double it,
                          double surcharge, double ecess, double deposited, double refund) {
        using namespace ret::deductee;
        using vb::Variant;
        const bool marchToFeb = cx.TdsMarchToFebSetting;
        const int year = ret::yearOfMonth(d.monthNo, ayFirst, marchToFeb);
        // Year and month joined as one number: June 2019 gives 201906. It looks up the saved dates
        // and names the pay table read below.
        const long monthValue = year * 100L + d.monthNo;

        // Rows without deduction belong to the challan before the one just written, whose own row
        // run deletes afterwards. If the current serial is 4, they carry 3.
        put(ChallanSerial, row,
            Variant(static_cast<std::int32_t>(pass == Pass::NotDeducted ? w.ChallanSerial - 1
                                                                        : w.ChallanSerial)));
        put(Section, row, Variant(std::string("192")));
        put(Code, row, Variant(std::string("2")));
        put(Pan, row, Variant(HandlePAN(e.pan)));
        put(Name, row, Variant(e.name));

        std::string payment, deduction;
        const PaymentDates* saved = nullptr;
        if (cx.TdsReturnDatesEnabled) saved = w.paymentDates(d.empId, monthValue);
        // A saved date comes first. Without the saved-dates setting, the March-to-February year
        // pays on the last day of the following month: with ayFirst 2020, February gives March
        // 2020 and March gives April 2019. In the remaining cases the last day of the month itself
        // is taken.
        if (saved && !saved->dateOfPayment.empty()) {
            payment = saved->dateOfPayment;
        } else if (!cx.TdsReturnDatesEnabled && marchToFeb) {
            const int next = d.monthNo == 12 ? 1 : d.monthNo + 1;
            payment = ret::lastDayText(next, next <= 3 ? ayFirst : ayFirst - 1);
        } else {
            payment = ret::lastDayText(d.monthNo, year);
        }
        // Without a saved deduction date, tax counts as deducted on the day of payment.
        deduction =
            saved && !saved->dateOfTaxDeduction.empty() ? saved->dateOfTaxDeduction : payment;
        put(PaymentDate, row, Variant(payment));

        double tds = 0, gross = 0;
        // Totals of the employee's month under this pay code. If the read fails, both stay 0 and
        // the share below is worked out from that.
        attempt([&] {
            const std::string mv = std::to_string(monthValue);
            db::Recordset rs = cx.TempDatabase->OpenRecordset(
                "Select Sum(" + cx.T30Column +
                    ") as SumOfTDS,Sum(GrossSalary) as SumofGross from PayDetails" + mv +
                    " where Empid=? and PayCode=?",
                d.empId, d.payCode);
            if (!rs.Eof()) {
                tds = NZAmount(rs["SumOfTDS"]);
                gross = NZAmount(rs["SumofGross"]);
            }
        });
        const double base = tds + refund;
        double paid;
        // The salary is shared in proportion to the tax this row carries. With tax 5000, gross
        // 60000 and an amount of 2000 the row shows 24000. Equality is tested first, so a row with
        // no tax at all (0 equals 0) shows the full salary; the test for 0 then keeps the division
        // from a zero base.
        if (base == amount)
            paid = gross;
        else if (base == 0)
            paid = 0;  // no tax of the month to share the salary by
        else
            paid = vb::RoundHalfEven(amount * gross / base, 2);
        put(AmountPaid, row, Variant(paid));
        put(8, row, Variant(std::string()));
        put(9, row, Variant(std::string()));
        put(IncomeTax, row, Variant(it));
        put(Surcharge, row, Variant(surcharge));
        put(Ecess, row, Variant(ecess));
        put(TotalTax, row, Variant(amount));
        // Nothing was deducted in the not-deducted pass, so the date stays blank although payment
        // has one.
        put(DeductionDate, row, Variant(pass == Pass::NotDeducted ? std::string() : deduction));
        put(15, row, Variant(std::string()));
        // Reason "C", deducted at the higher rate for want of a PAN. In the
        // fourth quarter the year's projection has just run, and the reason
        // is given exactly where the employee's salary row says the higher
        // rate decided his tax; earlier quarters have no projection to ask.
        std::string reason;
        // Outside the fourth quarter two things must hold together: the employee's
        // customisedtaxrate is set and his PAN fails checkpan. If the look-up fails, the reason
        // stays blank and the rest of the row is still written.
        attempt([&] {
            if (!w.higherRateTicked()) return;
            const bool atHigherRate =
                choices.QuarterNo == 4
                    ? HigherRateDecided(e.empId, e.pan)
                    : truthy(GetProjectionInformation(e.empId, "customisedtaxrate")) &&
                          !checkpan(e.pan);
            if (atHigherRate) reason = "C";
        });
        put(Reason, row, Variant(reason));
        put(17, row, Variant(std::string()));
        put(Deposited, row, Variant(deposited));

        if (choices.QuarterNo == 4) {
            attempt([&] {
                const std::string key = "QelvarKey" + e.empId;
                long salaryRow;
                // An employee appears once for every month and pay code but has one salary row.
                // The first deductee row that needs it writes it and stores its number; later ones
                // find it under the same key and point to the same row.
                if (ExistsInCollection(w.SalaryRowByEmployee, key)) {
                    salaryRow = w.SalaryRowByEmployee.Item(key).toLong();
                } else {
                    annexureIIRoutines().WriteAnnexure2Row(w, e.empId, e.name);
                    w.SalaryRowByEmployee.Add(Variant(static_cast<std::int32_t>(w.SalaryLastRow)),
                                              key);
                    salaryRow = w.SalaryLastRow;
                }
                // Writing the salary row may leave another sheet selected, and put writes to the
                // selected one, so the deductee sheet is chosen again first. The serial counts
                // from the end of the headings: row 7 below 4 heading rows would be serial 3.
                g.Sheet(ret::sheet::Deductees);
                put(EmployeeSerial, row,
                    Variant(static_cast<std::int32_t>(salaryRow - w.SalaryHeaderRows)));
            });
        } else if (!checkpan(e.pan)) {
            put(EmployeeSerial, row, Variant(static_cast<std::int32_t>(0)));
        }
    }

    // For every challan the order is fixed: append its row, write it, write its deductees, then
    // decide whether it stays. The deductees must be written under the current serial, so the
    // serial moves on after them.
    void run() {
        loadLookUps();
        std::vector<Challan> list;
        if (!attempt([&] { list = challans(); })) return;
        if (pass == Pass::NotPaid && list.empty()) return;
        for (const Challan& c : list) {
            w.ChallanRowAdded = 1;
            attempt([&] {
                // The id is noted before the row exists, so it counts as added whatever becomes of
                // the row. The zero challans share id 0, hence the test for a key already there.
                const std::string key = "QelvarKey" + NZText(c.depositId);
                if (!w.ChallansAdded.Contains(key)) w.ChallansAdded.Add(c.depositId, key);
            });
            int row = 0;
            if (!attempt([&] { row = appendRow(ret::sheet::Challans, ret::challan::LastCol); }))
                continue;
            writeChallanRow(c, row);
            const int written = writeDeducteeRows(c);
            // A challan of a pass with deductees stays only if at least one was written; challans
            // of the interest and nil passes stay without any.
            const bool stays = written > 0 || pass == Pass::InterestOnly ||
                               pass == Pass::QuarterInterest || pass == Pass::Nil;
            // writeDeducteeRows may have left the deductee sheet selected, and the row removal
            // below must act on the challan sheet.
            g.Sheet(ret::sheet::Challans);
            if (stays) {
                ++w.ChallanSerial;
            } else {
                // The rejected challan is still the last row, so shortening the sheet by one
                // removes it. The serial is not raised, and the next challan takes the same
                // number.
                g.MaxRows(g.MaxRows() - 1);
            }
            // This challan's row served to gather the rows without deduction, which carry the
            // serial before it, so it goes again. The serial has already moved on: for a challan
            // written as 4 it is now 5 and row 6 is deleted. That relies on serial n standing in
            // row n + 2.
            if (pass == Pass::NotDeducted && stays) {
                g.DeleteRows(w.ChallanSerial + 1, 1);
                g.MaxRows(g.MaxRows() - 1);
            }
        }
        cx.PassedEmpsFilter.clear();
    }

    int writeDeducteeRows(const Challan& c) { return writeDeductees(c); }
};

}  // namespace

void ReturnBuilder::HandleChallan(ChallanPass pass) {
    // Salaries paid without deduction belong under a challan: when none is on
    // the sheet yet, the nil challan is made first to carry them.
    if (pass == Pass::NotDeducted && ChallanSerial == 1) ChallanPassRun{*this, Pass::Nil}.run();
    // The nil run above raises ChallanSerial from 1 to 2 when its challan is made, so the rows
    // without deduction find challan 1 to belong to.
    ChallanPassRun{*this, pass}.run();
}

}  // namespace tds
