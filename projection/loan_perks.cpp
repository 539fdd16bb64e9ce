#include "projection/loan_perks.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "projection/temp_transaction.h"

namespace tds {
namespace {

// The columns of the loans the stored query of the loans given shows, with
// the bank's rate of every assessment year the table carries.
constexpr const char* kLoanGivenColumns =
    "SELECT LoanDistribution.LDID, LoanDistribution.EmpId, LoanDistribution.LCode, "
    "Val(Format(LoanDistribution.LoanDate,'yyyymm')) AS LoanTakenOn, "
    "LoanDistribution.AmountTaken - Nz(qryPerksInstallmentAlreadyPaid.AmountPaid,0) AS "
    "LoanAmount, LoanDistribution.SBIRATE, LoanDistribution.SBIRATEAY0910, "
    "LoanDistribution.SBIRATEAY1011, LoanDistribution.SBIRATEAY1112, "
    "LoanDistribution.SBIRATEAY1213, LoanDistribution.SBIRATEAY1415, "
    "LoanDistribution.SBIRATEAY1516, LoanDistribution.SBIRATEAY1617, "
    "LoanDistribution.SBIRATEAY1314, LoanDistribution.IsConnectToTDS, "
    "LoanDistribution.InterestRate, LoanDistribution.InstallmentAmount, "
    "LoanDistribution.FixedInt, LoanDistribution.MaximumDeduction FROM LoanDistribution LEFT "
    "JOIN qryPerksInstallmentAlreadyPaid ON LoanDistribution.LDID = "
    "qryPerksInstallmentAlreadyPaid.LDID";

// The loan's row in words, for a message about one of its amounts.
std::string loanName(const vb::Variant& ldid) {
    return "the loan " + NZText(ldid);
}

// A month of LoanRecovered as a message may name it: YYYYMM of a calendar
// month, else 0 (none).
long namedMonth(long yyyymm) {
    const long month = yyyymm % 100;
    return yyyymm >= 100001 && month >= 1 && month <= 12 ? yyyymm : 0;
}

// One loan's repayments: the principal repaid before the year began, and
// the principal and interest recorded for each month from then on.
struct Repayments {
    double before = 0;
    std::map<long, std::pair<double, double>> byMonth;
};

// Every amount of the loan's rows of LoanRecovered, summed here rather than
// by the database, so that each is read by the run's one rule for the host's
// amounts and a text that is no amount is named with the employee and month.
Repayments repaymentsOf(db::Database& database, const vb::Variant& ldid, const std::string& empId,
                        long firstMonth) {
    Repayments r;
    database.ForEachRow(
        "SELECT Val(Monthval), Amount, Interest FROM LoanRecovered WHERE LDID = ? ORDER BY rowid",
        {ldid}, [&](const db::RowView& row) {
            const long month = static_cast<long>(row.Number(0));
            const AmountRow named{empId, namedMonth(month), loanName(ldid)};
            const double amount =
                StoredAmount(row.Value(1), database, "LoanRecovered", "Amount", named);
            if (month < firstMonth) {
                r.before += amount;
                return;
            }
            const double interest =
                StoredAmount(row.Value(2), database, "LoanRecovered", "Interest", named);
            auto& [principal, paid] = r.byMonth[month];
            principal += amount;
            paid += interest;
        });
    return r;
}

void rewriteQueries(db::Database& database, long firstMonth, const std::string& employeeFilter) {
    database.QueryDefs("qryPerksInstallmentAlreadyPaid")
        .SQL(
            "SELECT LoanRecovered.LDID, Sum(LoanRecovered.Amount) AS AmountPaid FROM "
            "LoanRecovered WHERE Val(LoanRecovered.Monthval) < " +
            std::to_string(firstMonth) + " GROUP BY LoanRecovered.LDID");
    std::string given = kLoanGivenColumns;
    if (vb::Trim(employeeFilter).empty()) {
        given += " WHERE LoanDistribution.EmpId <> '0' AND LoanDistribution.IsConnectToTDS <> 0";
    } else {
        given += db::replaceJetColumn(employeeFilter, "EmpId", "LoanDistribution.EmpId") +
                 " and LoanDistribution.IsConnectToTDS <> 0";
    }
    database.QueryDefs("qryPerksLoanGiven").SQL(given);
    database.QueryDefs("qryPerksLoanRecovered")
        .SQL(
            "SELECT LoanRecovered.LDID, Sum(LoanRecovered.Amount) AS SumOfAmount, "
            "Val(LoanRecovered.Monthval) AS LoanRecoveredOn, Sum(LoanRecovered.Interest) AS "
            "SumOfInterest FROM LoanRecovered GROUP BY LoanRecovered.LDID, "
            "Val(LoanRecovered.Monthval)");
    database.QueryDefs("rptInterestFreePerks")
        .SQL(
            "SELECT Employee.EmpId, Employee.FName & ' ' & Employee.mname & ' ' & "
            "Employee.lname AS Name, Loan.LDescription, LoanDistribution.LoanDate, "
            "LoanDistribution.AmountTaken, LoanDistribution.SBIRATE, "
            "LoanDistribution.SBIRATEAY0910, LoanDistribution.SBIRATEAY1011, "
            "LoanDistribution.SBIRATEAY1112, tblInterestFreeLoan.OpeningAmt, "
            "tblInterestFreeLoan.ReceivedAmt, tblInterestFreeLoan.BalanceAmt, "
            "tblInterestFreeLoan.IntReceived, tblInterestFreeLoan.IntIncomeTax, "
            "tblInterestFreeLoan.zMonthYear, tblInterestFreeLoan.Remarks, "
            "LoanDistribution.InstallmentAmount FROM ((Employee INNER JOIN LoanDistribution ON "
            "Employee.EmpId = LoanDistribution.EmpId) INNER JOIN Loan ON LoanDistribution.LCode "
            "= Loan.LCode) INNER JOIN tblInterestFreeLoan ON LoanDistribution.LDID = "
            "tblInterestFreeLoan.LDID_F");
}

// The bank's rate column of the assessment year: "20162017" -> SBIRATEAY1617.
std::string rateColumn(const std::string& assessmentYear) {
    if (assessmentYear.size() < 8) throw vb::VbError(vb::kTypeMismatch);
    return "SBIRATEAY" + assessmentYear.substr(2, 2) + assessmentYear.substr(6, 2);
}

}  // namespace

void BuildInterestFreeLoanPerks(long firstMonth, long lastMonth, long lastPayrollMonth,
                                db::Database& database, const std::string& employeeFilter) {
    const std::string rate = rateColumn(context().AssessmentYear);
    // The stored queries keep describing the table for the reports that read
    // them; the rebuild reads the loans and their repayments itself.
    rewriteQueries(database, firstMonth, employeeFilter);

    std::string loansSql =
        "SELECT *, Val(Format(LoanDate,'yyyymm')) AS LoanTakenOn FROM LoanDistribution";
    if (vb::Trim(employeeFilter).empty())
        loansSql += " WHERE EmpId <> '0' AND IsConnectToTDS <> 0";
    else
        loansSql += employeeFilter + " and IsConnectToTDS <> 0";
    auto loans = database.OpenRecordset(loansSql);
    CommitOnExit transaction(database);
    database.Execute("DELETE FROM tblInterestFreeLoan");

    const long firstYear = firstMonth / 100;
    const long lastYear = lastMonth / 100;
    for (; !loans.Eof(); loans.MoveNext()) {
        const vb::Variant ldid = loans["LDID"];
        const long takenOn = static_cast<long>(NZAmount(loans["LoanTakenOn"]));
        if (takenOn <= lastMonth) {
            // Every amount of the loan by the run's one rule for the host's amounts.
            const std::string empId = NZText(loans["EmpId"]);
            const AmountRow named{empId, 0, loanName(ldid)};
            auto amount = [&](const std::string& column) {
                return StoredAmount(loans[column], database, "LoanDistribution", column, named);
            };
            const double bankRate = amount(rate);
            const double installment = amount("InstallmentAmount");
            const double interestRate = amount("InterestRate");
            // The fixed-interest flag as VB reads a Boolean (True, False or a
            // number); a text it cannot read is named as the amounts are.
            const vb::Variant& flag = loans["FixedInt"];
            bool fixedInterest = false;
            if (!flag.isNull()) {
                try {
                    fixedInterest = flag.toBool();
                } catch (const vb::VbError&) {
                    fixedInterest = amount("FixedInt") != 0;
                }
            }
            const double maximum = amount("MaximumDeduction");
            const Repayments repaid = repaymentsOf(database, ldid, empId, firstMonth);
            // The balance at the start of the year (none for a loan without its amount).
            const double loanAmount =
                loans["AmountTaken"].isNull() ? 0.0 : amount("AmountTaken") - repaid.before;

            long start = std::max(takenOn, firstMonth) % 100;
            if (start < 4) start += 12;
            double balance = loanAmount;
            for (long p = start; p <= 15; ++p) {
                const long month = p <= 12 ? firstYear * 100 + p : lastYear * 100 + (p - 12);
                const double opening = balance;
                double principal = 0;
                double interest = 0;
                std::string remark = "Actual";
                auto found = repaid.byMonth.find(month);
                if (found != repaid.byMonth.end()) {
                    principal = found->second.first;
                    interest = found->second.second;
                    balance -= GetMinValue({principal, balance});
                } else if (month > lastPayrollMonth) {
                    interest = fixedInterest ? interestRate : opening * interestRate / 100;
                    principal = maximum == 0
                                    ? GetMinValue({balance, installment})
                                    : GetMinValue({balance, std::max(maximum - interest, 0.0)});
                    balance -= principal;
                    remark = "Projected";
                }
                const double bankInterest = RoundOff(vb::Variant(balance * bankRate / 100 / 12), 0);
                db::insertRow(database, "tblInterestFreeLoan",
                              {{"LDID_F", ldid},
                               {"OpeningAmt", opening},
                               {"ReceivedAmt", principal},
                               {"BalanceAmt", balance},
                               {"IntReceived", interest},
                               {"IntIncomeTax", bankInterest},
                               {"zMonthYear", std::to_string(month)},
                               {"Remarks", remark}});
            }
        }
        if (context().ProjectionCancelled) break;
    }
}

}  // namespace tds
