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

// The columns of the loans the rebuild reads, with the bank's rate of every
// assessment year the table carries.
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

double number(const vb::Variant& v) {
    return (v.isNull() || v.isEmpty()) ? 0.0 : v.toDouble();
}

void rewriteQueries(db::Database& database, long firstMonth, const std::string& employeeFilter) {
    database.QueryDefs("qryPerksInstallmentAlreadyPaid")
        .SQL(
            "SELECT LoanRecovered.LDID, Sum(LoanRecovered.Amount) AS AmountPaid FROM "
            "LoanRecovered WHERE Val(LoanRecovered.Monthval) < " +
            std::to_string(firstMonth) + " GROUP BY LoanRecovered.LDID");
    std::string given = kLoanGivenColumns;
    if (vb::Trim(employeeFilter).empty()) {
        given += " WHERE LoanDistribution.EmpId <> '0' AND LoanDistribution.IsConnectToTDS = True";
    } else {
        given += db::replaceJetColumn(employeeFilter, "EmpId", "LoanDistribution.EmpId") +
                 " and LoanDistribution.IsConnectToTDS = True";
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
    rewriteQueries(database, firstMonth, employeeFilter);

    auto loans = database.OpenRecordset("qryPerksLoanGiven");
    CommitOnExit transaction(database);
    database.Execute("DELETE FROM tblInterestFreeLoan");

    const long firstYear = firstMonth / 100;
    const long lastYear = lastMonth / 100;
    for (; !loans.Eof(); loans.MoveNext()) {
        const vb::Variant ldid = loans["LDID"];
        const double loanAmount = number(loans["LoanAmount"]);
        const long takenOn = static_cast<long>(number(loans["LoanTakenOn"]));
        const double bankRate = number(NZ(loans[rate], 0));
        const double installment = number(loans["InstallmentAmount"]);
        const double interestRate = number(loans["InterestRate"]);
        const bool fixedInterest = !loans["FixedInt"].isNull() && loans["FixedInt"].toBool();
        const double maximum = number(NZ(loans["MaximumDeduction"], 0));

        if (takenOn <= lastMonth) {
            // The loan's recorded repayments by month (the first row of a month counts).
            std::map<long, std::pair<double, double>> recovered;
            {
                auto rs = database.OpenRecordset(
                    "SELECT SumOfAmount, LoanRecoveredOn, SumOfInterest FROM qryPerksLoanRecovered "
                    "WHERE LDID = ?",
                    ldid);
                for (; !rs.Eof(); rs.MoveNext())
                    recovered.emplace(
                        static_cast<long>(number(rs["LoanRecoveredOn"])),
                        std::pair{number(rs["SumOfAmount"]), number(rs["SumOfInterest"])});
            }
            long start = std::max(takenOn, firstMonth) % 100;
            if (start < 4) start += 12;
            double balance = loanAmount;
            for (long p = start; p <= 15; ++p) {
                const long month = p <= 12 ? firstYear * 100 + p : lastYear * 100 + (p - 12);
                const double opening = balance;
                double principal = 0;
                double interest = 0;
                std::string remark = "Actual";
                auto found = recovered.find(month);
                if (found != recovered.end()) {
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
