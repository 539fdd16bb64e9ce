#pragma once
// The income-tax settings of the payroll's heads: TDSSettings<AY> in the TDS
// database, one row per earning head (EarningHead) with the tax head it is
// matched to (TDSCode) and its exemption caps and ticks; the heads
// themselves come from the company database (HeadAlias and HeadVirtual),
// the head tables' own heads from [2-1] and [2-2].
//
// Promises of this module:
// - the save replaces every settings row in one transaction on the TDS
//   database: a failure rolls it back, the earlier settings stay, and the
//   failure rises as vb::VbError;
// - every value reaches SQL as a bound parameter; a head's name meets a
//   find criterion with its quotes doubled.
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace tds {

// "TDSSettings" followed by the context's assessment year.
std::string settingsTable();

// A head of the head tables [2-1] and [2-2], in table and row order: its
// caption and the code that names its row.
struct HeadTableHead {
    std::string caption;
    std::string code;
};
std::vector<HeadTableHead> readHeadTableHeads();

// One head of the payroll as the settings grid shows it, with its stored
// settings when it has a row.
struct HeadSettings {
    std::string EarningHead;
    std::string EarningAlias;
    bool stored = false;  // the fields below hold the head's settings row
    std::string TDSCode;
    bool IsSingleUpdate = false;
    vb::Variant MaximumExemption;  // Null read as 0
    vb::Variant MonthlyExemption;
    bool RepeatLastMonth = false;
    bool IsOnSpotDed = false;
};
// The heads of HeadAlias, then those of HeadVirtual, each with its settings.
std::vector<HeadSettings> readHeadSettings();

// One settings row to store; the caps are a number or Null.
struct SettingsRow {
    std::string EarningHead;
    std::string TDSCode;
    bool IsSingleUpdate = false;
    vb::Variant MonthlyExemption;
    vb::Variant MaximumExemption;
    bool RepeatLastMonth = false;
    bool IsOnSpotDed = false;
};
void saveIncomeTaxSettings(const std::vector<SettingsRow>& rows);
// After a save: the table copied to the Temp DB, where the projection reads
// it, and the projection's heads cache marked stale.
void publishIncomeTaxSettings();

// The maintenance step back of the TDS database's version number, so the
// host checks the database again.
void stepBackTdsVersion();

}  // namespace tds
