#include "projection/heads_cache.h"

#include "core/context.h"
#include "heads/head_codes.h"
#include "platform/db/database.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

// The same database: the one the weak reference was taken of, still open.
bool sameOpenDatabase(const std::weak_ptr<db::Database>& built,
                      const std::shared_ptr<db::Database>& now) {
    return !built.expired() && !built.owner_before(now) && !now.owner_before(built);
}

// The context still holds the databases and year the cache was built from.
bool builtFromContext(const Context& ctx) {
    const TdsHeadsSource& from = ctx.TdsHeadsBuiltFrom;
    return from.assessmentYear == ctx.AssessmentYear &&
           sameOpenDatabase(from.company, ctx.CompanyDatabase) &&
           sameOpenDatabase(from.tds, ctx.TdsDatabase) &&
           sameOpenDatabase(from.temp, ctx.TempDatabase);
}

std::string underscored(std::string code) {
    for (char& c : code)
        if (c == '-') c = '_';
    return code;
}

std::string flagText(const vb::Variant& v) {
    return (!v.isNull() && !v.isEmpty() && v.toBool()) ? "1" : "0";
}

// A head code of the TDS database's settings that no payroll head feeds, as
// the Temp DB's copy of the settings (which the head lists are read from)
// tells it: the copy is only as new as the host's last refresh of it, and
// ShowESSModule makes none.
vb::VbError noPayrollHead(db::Database& temp, const std::string& settings,
                          const std::string& code) {
    const std::string copy =
        "the Temp DB's copy of the income-tax settings " + settings.substr(1, settings.size() - 2);
    const std::string refresh =
        "the host copies them from the TDS database with ShowTDSAdjustment, or any Show... "
        "method that opens a window, before ShowESSModule, which does not copy them";
    std::string why;
    if (temp.OpenRecordset("SELECT count(*) AS N FROM " + settings)["N"].toLong() == 0)
        why = copy + " is empty: " + refresh;
    else if (temp.OpenRecordset("SELECT count(*) AS N FROM " + settings + " WHERE TDSCode = ?",
                                code)["N"]
                 .toLong() == 0)
        why = copy + " has no row of the head code " + code +
              ", which the TDS database's settings map: it is older than them, and " + refresh;
    else
        why = "no payroll head feeds the head code " + code;
    return vb::VbError(db::kDbNoCurrentRecord, "No current record. (" + why + ")");
}

}  // namespace

std::string PayrollColumnName(const std::string& earningHead, bool isDeduction, bool isComputed) {
    return (isDeduction && !isComputed) ? "D" + earningHead : earningHead;
}

void markTdsHeadsStale() {
    context().TdsHeadsLoaded = false;
}

const TdsHeadsTable& LoadTDSHeads() {
    Context& ctx = context();
    if (ctx.TdsHeadsLoaded && builtFromContext(ctx)) return ctx.TdsHeadsCache;
    // Unbuilt until the build below goes through: nothing of another year's
    // or company's heads is kept.
    ctx.TdsHeadsLoaded = false;
    ctx.TdsHeadsCache.clear();
    ctx.TdsHeadsBuiltFrom = {};
    db::Database& tdsDb = handedDatabase(HostDatabase::Tds);
    db::Database& tempDb = handedDatabase(HostDatabase::Temp);
    const std::string settings = "[TDSSettings" + ctx.AssessmentYear + "]";

    auto codes = tdsDb.OpenRecordset("SELECT DISTINCT TDSCode FROM " + settings);
    const long count = codes.RecordCount();
    if (count == 0) return ctx.TdsHeadsCache;

    // The code's payroll heads from the Temp DB, where the settings copy sits
    // beside the pay heads: pay heads and computed heads in printing order.
    const std::string headsSql =
        "SELECT EarningHead, EarningAlias, EarningDeduction, PrintingPrefrenceNo, 0 AS Computed "
        "FROM HeadAlias WHERE EarningHead IN (SELECT EarningHead FROM " +
        settings +
        " WHERE TDSCode = ?) UNION SELECT EarningHead, EarningAlias, False, PrintingPrefrenceNo, "
        "1 FROM HeadVirtual WHERE EarningHead IN (SELECT EarningHead FROM " +
        settings + " WHERE TDSCode = ?) ORDER BY PrintingPrefrenceNo, Computed, EarningHead";
    const std::string flagsSql =
        "SELECT IsSingleUpdate, RepeatLastMonth FROM " + settings + " WHERE TDSCode = ?";

    TdsHeadsTable table(static_cast<size_t>(count));
    size_t next = 0;
    for (; !codes.Eof(); codes.MoveNext()) {
        const vb::Variant code = codes["TDSCode"];
        if (code.isNull() || code.toString().empty() || code.toString() == "0") continue;
        TdsHeadEntry& entry = table[next++];
        entry.headCode = code.toString();

        auto heads = tempDb.OpenRecordset(headsSql, entry.headCode, entry.headCode);
        if (heads.Eof()) throw noPayrollHead(tempDb, settings, entry.headCode);
        const vb::Variant alias = heads["EarningAlias"];
        entry.description = alias.isNull() ? std::string() : alias.toString();
        entry.group = HeadGroupOf(entry.headCode);

        auto flags = tdsDb.OpenRecordset(flagsSql, entry.headCode);
        if (!flags.Eof()) {
            entry.singleUpdate = flagText(flags["IsSingleUpdate"]);
            entry.repeatLastMonth = flagText(flags["RepeatLastMonth"]);
        } else {
            entry.singleUpdate = entry.repeatLastMonth = "0";
        }

        std::string sum;
        for (; !heads.Eof(); heads.MoveNext()) {
            const vb::Variant deduction = heads["EarningDeduction"];
            const bool isDeduction = !deduction.isNull() && !deduction.toBool();
            const bool isComputed = heads["Computed"].toLong() != 0;
            const std::string column =
                PayrollColumnName(heads["EarningHead"].toString(), isDeduction, isComputed);
            sum += (sum.empty() ? "[" : "+[") + column + "]";
            entry.columnList += (entry.columnList.empty() ? "'" : ",'") + column + "'";
            entry.columns.push_back(column);
        }
        entry.sumExpression = "Sum(" + sum + ") as " + underscored(entry.headCode);
    }
    ctx.TdsHeadsCache = std::move(table);
    ctx.TdsHeadsBuiltFrom = {ctx.CompanyDatabase, ctx.TdsDatabase, ctx.TempDatabase,
                             ctx.AssessmentYear};
    ctx.TdsHeadsLoaded = true;
    return ctx.TdsHeadsCache;
}

TdsHeadsTable GetTDSHeads() {
    return LoadTDSHeads();
}

}  // namespace tds
