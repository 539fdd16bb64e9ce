/*
 * Pairs each payroll head with its settings row of the assessment year, lists the heads of the
 * fixed head tables, and writes the settings back. Databases and year come from the shared
 * context, so they must be set before a call. Heads and settings sit in different databases, so
 * the pairing is done in memory. After saveIncomeTaxSettings, publishIncomeTaxSettings passes the
 * stored rows on to the projection.
 */
#include "heads/income_tax_settings_records.h"

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "heads/head_codes.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

// A text for a Jet criteria literal: single quotes doubled.
std::string quoted(const std::string& text) {
    return "'" + vb::Replace(text, "'", "''") + "'";
}

}  // namespace

std::string settingsTable() {
    return "TDSSettings" + context().AssessmentYear;
}

std::vector<HeadTableHead> readHeadTableHeads() {
    std::vector<HeadTableHead> heads;
    db::Database& company = *context().CompanyDatabase;
    for (const char* table : {"2-1", "2-2"}) {
        auto rs = company.OpenRecordset(std::string("Select * From [") + table + "]");
        for (; !rs.Eof(); rs.MoveNext()) {
            // A Null caption becomes an empty text and a Null ID becomes 0, so such a row still
            // gets its entry.
            const vb::Variant& head = rs["Head"];
            heads.push_back(
                {head.isNull() ? "" : head.toString(),
                 HeadTableRowCode(table, static_cast<long>(vb::NumericReading(NZ(rs["ID"], 0))))});
        }
    }
    return heads;
}

std::vector<HeadSettings> readHeadSettings() {
    // UNION matches columns by position and drops identical rows: the constant True fills
    // EarningDeduction for the virtual heads.
    auto heads = context().CompanyDatabase->OpenRecordset(
        "SELECT HeadAlias.EarningHead, HeadAlias.EarningAlias, "
        "HeadAlias.EarningDeduction,TDSCode,IsSingleUpdate,PrintingPrefrenceNo From HeadAlias "
        "order by "
        "EarningHead,EarningDeduction,System,IsPF,ISEsic UNION SELECT HeadVirtual.EarningHead, "
        "HeadVirtual.EarningAlias,True,TDSCode,HeadVirtual.IsSingleUpdate,HeadVirtual."
        "PrintingPrefrenceNo from "
        "HeadVirtual ");
    auto settings = context().TdsDatabase->OpenRecordset("Select * From " + settingsTable());
    std::vector<HeadSettings> list;
    for (; !heads.Eof(); heads.MoveNext()) {
        HeadSettings h;
        h.EarningHead = NZ(heads["EarningHead"], "").toString();
        h.EarningAlias = NZ(heads["EarningAlias"], "").toString();
        // With no settings rows, or none for this head, stored stays false and the fields below it
        // keep their defaults.
        if (settings.RecordCount() != 0) {
            // The one open recordset is searched anew for each head; Driver's Pay is looked up as
            // 'Driver''s Pay'.
            settings.FindFirst("EarningHead=" + quoted(h.EarningHead));
            if (!settings.NoMatch()) {
                auto tick = [&](const char* field) { return NZ(settings[field], false).toBool(); };
                h.stored = true;
                h.TDSCode = NZ(settings["TDSCode"], "").toString();
                h.IsSingleUpdate = tick("IsSingleUpdate");
                h.MaximumExemption = NZ(settings["MaximumExemption"], 0);
                h.MonthlyExemption = NZ(settings["MonthlyExemption"], 0);
                h.RepeatLastMonth = tick("RepeatLastMonth");
                h.IsOnSpotDed = tick("IsOnSpotDed");
            }
        }
        list.push_back(std::move(h));
    }
    return list;
}

void saveIncomeTaxSettings(const std::vector<SettingsRow>& rows) {
    db::Database& tds = *context().TdsDatabase;
    const std::string table = settingsTable();
    // An empty list of rows commits the delete alone and leaves the table empty.
    db::inTransaction(tds, [&] {
        tds.Execute("Delete * From " + table);
        // Values bind by position: the arguments must keep the order of the column list,
        // MonthlyExemption before MaximumExemption.
        for (const SettingsRow& r : rows)
            tds.Execute("INSERT INTO " + table +
                            " (EarningHead, TDSCode, IsSingleUpdate, MonthlyExemption, "
                            "MaximumExemption, "
                            "RepeatLastMonth, IsOnSpotDed) VALUES (?, ?, ?, ?, ?, ?, ?)",
                        r.EarningHead, r.TDSCode, r.IsSingleUpdate, r.MonthlyExemption,
                        r.MaximumExemption, r.RepeatLastMonth, r.IsOnSpotDed);
    });
}

void publishIncomeTaxSettings() {
    // The next projection rebuilds its heads cache from these settings.
    context().TdsHeadsLoaded = false;
    // The flag is already down here, so a copy that throws still leaves the heads cache to be
    // rebuilt.
    CopySettingsToTempDB();
}

// The update has no WHERE: each call lowers every row by one, and two calls step back two
// versions.
void stepBackTdsVersion() {
    context().TdsDatabase->Execute("Update TDSVersion" + context().AssessmentYear +
                                   " set TDSVersion=TDSVersion-1");
}

}  // namespace tds
