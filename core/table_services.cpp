/*
 * Answers questions about tables, works out the next serial number, and moves rows from the TDS
 * database into the Temp DB. The copy selects source and target rows with one shared filter and
 * parameter list, pairs their fields by name and writes inside a single Temp DB transaction. The
 * settings refresh is a whole-table run of that copy, with a callback that names the row when an
 * amount has to be read from text. Failures travel differently: the existence test turns them into
 * false, the serial number shows a message and gives empty text, and the copy lets them reach its
 * caller.
 */
#include "core/table_services.h"

#include <algorithm>

#include <vector>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// A key value as the statement would have read it: a text between quotes, a
// number without them.
vb::Variant keyParameter(const std::string& keyValue, const std::string& quote) {
    if (!quote.empty()) return vb::Variant(keyValue);
    // An unquoted key "102" is bound as the number 102, a quoted one as the text "102". An
    // unquoted key that does not parse as a number is still bound, as text.
    double number = 0;
    if (vb::TryParseNumberStrict(keyValue, number)) return vb::Variant(number);
    return vb::Variant(keyValue);
}

}  // namespace

std::vector<std::string> AssessmentYearsOf(const db::Database& database) {
    std::vector<std::string> years;
    for (const std::string& name : database.TableDefs().Names()) {
        // A name of exactly eight characters is skipped too: a year counts only as the ending of a
        // longer name. "TDSSettings20162017" has 19 characters, so the part from position 11 on,
        // "20162017", is tested.
        if (name.size() <= 8) continue;
        const std::string year = name.substr(name.size() - 8);
        // The search through the years found so far keeps one entry per year in the order first
        // met, which sorting the list would lose.
        if (std::all_of(year.begin(), year.end(), vb::IsDigit) &&
            std::find(years.begin(), years.end(), year) == years.end())
            years.push_back(year);
    }
    return years;
}

bool TableExists(const db::Database* database, std::string_view tableName) {
    if (!database) return false;
    try {
        return database->TableDefs().Exists(tableName);
    } catch (...) {
        return false;
    }
}

bool TableExists(const std::shared_ptr<db::Database>& database, std::string_view tableName) {
    return TableExists(database.get(), tableName);
}

std::string GetMaxValue(const std::string& key, const std::string& table, const std::string& field,
                        bool bySNo, const std::string& keyField2, const std::string& keyValue2) {
    // Advanced before each step so that the handler, which cannot see where the throw happened,
    // can report the step: 2 and 3 for the TDS branch, 4 and 5 for the company branch, 6 for
    // reading the result. Keep these assignments in step with the code when moving it.
    int line = 1;
    try {
        db::Recordset rs;
        if (key.empty()) {
            line = 2;
            db::Database& tdsDb = handedDatabase(HostDatabase::Tds);
            line = 3;
            rs = tdsDb.OpenRecordset("select max(VAL(" + db::quoteIdentifier(field) +
                                     ")) as MAXID from " + db::quoteIdentifier(table));
        } else {
            line = 4;
            db::Database& company = handedDatabase(HostDatabase::Company);
            line = 5;
            if (bySNo) {
                rs = company.OpenRecordset("select max(VAL(SNo)) as MAXID from " +
                                               db::quoteIdentifier(table) + " where " +
                                               db::quoteIdentifier(field) + " = ? and " +
                                               db::quoteIdentifier(keyField2) + " = ?",
                                           key, keyValue2);
            } else {
                // Only rows whose field equals the key are looked at, so the result follows from
                // the key itself: key "12" gives "13" when a row matches and "1" when none does.
                rs = company.OpenRecordset("select max(VAL(" + db::quoteIdentifier(field) +
                                               ")) as MAXID from " + db::quoteIdentifier(table) +
                                               " where " + db::quoteIdentifier(field) + " = ?",
                                           key);
            }
        }
        line = 6;
        double next = 1;
        // An aggregate without grouping returns one row even when nothing matched, with MAXID
        // Null. Null counts as 0, so numbering starts at 1; a maximum of 41 gives "42".
        if (!rs.Eof()) {
            const vb::Variant& max = rs["MAXID"];
            next = (max.isNull() ? 0.0 : vb::NumericReading(max)) + 1;
        }
        rs.Close();
        return vb::NumberText(next);
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{"GetMaxValue", "SubFunc"}, line);
        return "";
    }
}

void CopyTableToTempDB(const std::string& table, const std::string& keyField,
                       const std::string& keyValue, const std::string& quote,
                       std::string& targetTable, const SourceRowName& amountRow) {
    // Written through the reference, so the caller's variable holds the table name even if the
    // copy fails later.
    if (targetTable.empty()) targetTable = table;
    db::Database& tdsDb = handedDatabase(HostDatabase::Tds);
    db::Database& temp = handedDatabase(HostDatabase::Temp);

    std::vector<vb::Variant> params;
    std::string filter;
    if (!keyField.empty()) {
        // The same filter runs against both tables, so in the keyed form the target must have the
        // key column as well.
        filter = " where " + db::quoteIdentifier(keyField) + " = ?";
        params.push_back(keyParameter(keyValue, quote));
    }
    // The delete belongs to the same transaction as the inserts; otherwise a failure halfway
    // through would leave the target emptied or partly filled.
    db::inTransaction(temp, [&] {
        // The whole-table form empties the target (the table the rows go to;
        // the source's name and the target's are the same in every such call).
        if (keyField.empty()) temp.Execute("Delete * from " + db::quoteIdentifier(targetTable));
        auto source =
            tdsDb.OpenRecordsetWith("Select * from " + db::quoteIdentifier(table) + filter, params);
        // Opened after the delete, so the whole-table form starts from an empty target.
        auto target = temp.OpenRecordsetWith(
            "Select * from " + db::quoteIdentifier(targetTable) + filter, params);
        // Source field -> target field of the same name (-1: the target lacks it).
        std::vector<int> map(static_cast<size_t>(source.FieldCount()), -1);
        // Names are matched once here, so the row loop works with indexes alone. Source fields A,
        // B, C against target fields c, a give the map 1, -1, 0.
        for (int i = 0; i < source.FieldCount(); ++i) {
            const std::string& name = source.Fields(i).Name();
            if (!target.HasField(name)) continue;
            for (int j = 0; j < target.FieldCount(); ++j)
                if (vb::EqualsIgnoreCase(target.Fields(j).Name(), name)) {
                    map[static_cast<size_t>(i)] = j;
                    break;
                }
        }
        // In the keyed form the n-th source row of the key updates the n-th
        // target row of the key; source rows beyond the target's are added.
        const bool keyed = !keyField.empty();
        while (!source.Eof()) {
            // With three source rows and two target rows for a key, the first two are edited and
            // the third is added. With fewer source rows than target rows, the surplus target rows
            // stay unchanged.
            if (keyed && !target.Eof())
                target.Edit();
            else
                target.AddNew();
            for (size_t i = 0; i < map.size(); ++i) {
                // Target columns without a source counterpart are never assigned, so an edited row
                // keeps its own values there.
                if (map[i] < 0) continue;
                db::Field& targetField = target.Fields(map[i]);
                db::Field& sourceField = source.Fields(static_cast<int>(i));
                vb::Variant value = db::valueForCopy(sourceField.Value(), targetField.Kind());
                const bool number = targetField.Kind() == db::FieldKind::Double ||
                                    targetField.Kind() == db::FieldKind::Long;
                // Runs on the converted value: only a result that is still text and bound for a
                // Double or Long column is read as an amount. The row's name is built only in that
                // case, not for each row copied.
                if (amountRow && number && value.isString())
                    value = StoredAmount(value, tdsDb, table, sourceField.Name(),
                                         AmountRow{.name = amountRow(source)});
                targetField.Value(value);
            }
            target.Update();
            // Steps on only while a target row is left; once the target has run out, the remaining
            // source rows go through AddNew.
            if (keyed && !target.Eof()) target.MoveNext();
            source.MoveNext();
        }
    });
}

void CopyTableToTempDB(const std::string& table, const std::string& keyField,
                       const std::string& keyValue, const std::string& quote) {
    std::string target;
    // The local name starts empty, so the full form fills it with the source's name; the caller
    // has no use for the result.
    CopyTableToTempDB(table, keyField, keyValue, quote, target);
}

std::string SettingRowName(const vb::Variant& earningHead, const vb::Variant& tdsCode) {
    const std::string head = NZText(earningHead), code = NZText(tdsCode);
    std::string name = "the setting";
    if (!head.empty()) name += " of pay head " + head;
    // The code stands in brackets only after a pay head. Head "102" with code "X" gives "the
    // setting of pay head 102 (head code X)", the code alone gives "the setting of head code X",
    // and neither gives "the setting".
    if (!code.empty()) name += head.empty() ? " of head code " + code : " (head code " + code + ")";
    return name;
}

void CopySettingsToTempDB() {
    std::string target;
    // The empty key field selects the whole-table form, where the quote argument has no effect.
    CopyTableToTempDB("TDSSettings" + context().AssessmentYear, "", "", "'", target,
                      [](db::Recordset& setting) {
                          return SettingRowName(setting["EarningHead"], setting["TDSCode"]);
                      });
}

db::Recordset EditEmployeeRow(const std::string& table, const std::string& empid) {
    // The context's TDS database must be set before this call, since the pointer is dereferenced
    // without a test.
    return EditEmployeeRow(*context().TdsDatabase, table, empid);
}

db::Recordset EditEmployeeRow(db::Database& tds, const std::string& table,
                              const std::string& empid) {
    db::Recordset rs =
        tds.OpenRecordset("SELECT * FROM " + table + " WHERE Empid = ?", vb::Variant(empid));
    // The Empid is written only on a new row; an existing row was found by it and already carries
    // it. Either way the recordset is returned with its edit pending, and nothing is stored until
    // the caller's Update.
    if (rs.Eof()) {
        rs.AddNew();
        rs("Empid").Value(vb::Variant(empid));
    } else {
        rs.Edit();
    }
    return rs;
}

}  // namespace tds
