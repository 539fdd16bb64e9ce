#pragma once
// The checks of a return workbook before it is handed over. The field checks
// each test one cell value and record at most one fault; a fault is recorded
// by AddValidationError, which marks the cell of the grid's current sheet
// through the workbook's error sink (green back colour, the fault as the
// cell's note, a node under the sheet's node of the error tree) and sets the
// shared ReturnErrorsFound. No check shows a message box and none changes a
// cell value; a malformed cell reference raises vb::VbError 5.
//
// Cell references are one or two column letters followed by the row number
// ("C26", "AB12") and always name a cell of the grid's current sheet, which
// each sheet validator selects itself.
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "return_workbook/return_error_sink.h"

namespace tds {

// The trimmed text of a value; the default's text for Null/Empty.
std::string NzTrim(const vb::Variant& value, const std::string& defaultValue = "");

// The error node key of a sheet ("Qelvar" + 3 digits) and of a cell (the
// sheet's key + column in 5 digits + row in 5 digits).
std::string errorSheetKey(int sheet);
std::string errorCellKey(int sheet, int col, int row);

// A value that reads as a number: optional sign, digits with at most one
// decimal point, blanks around it allowed; the empty text is not numeric.
bool isNumericText(const std::string& value);

class SubTDSValidation {
  public:
    SubTDSValidation(grid::Spread& grid, ReturnErrorSink& sink) : grid_(grid), sink_(sink) {}

    grid::Spread& grid() { return grid_; }

    void AddValidationError(const std::string& cell, const std::string& sheetLabel,
                            const std::string& message);
    // A single cell's text; a block ("A2:N11") as texts indexed [row][column] from 0.
    std::string GetSpreadValue(const std::string& cell);
    std::vector<std::vector<std::string>> GetSpreadBlock(const std::string& reference);

    void ValidateDate(const std::string& value, const std::string& cell,
                      const std::string& sheetLabel, int formType, bool withinYear);
    void ValidateSection(const std::string& value, const std::string& cell,
                         const std::string& sheetLabel, int formType);
    void ValidateChallanNo(const std::string& value, const std::string& cell,
                           const std::string& sheetLabel, int formType);
    // A blank amount is accepted and set to "0" in the caller's variable.
    void ValidateAmount(std::string& value, const std::string& cell, const std::string& sheetLabel,
                        int formType, bool allowNegative);
    void ValidateBSRCode(const std::string& value, const std::string& cell,
                         const std::string& sheetLabel, int formType);
    void ValidateDeducteeCode(const std::string& value, const std::string& cell,
                              const std::string& sheetLabel, int formType);
    void ValidatePAN(const std::string& value, const std::string& cell,
                     const std::string& sheetLabel, int formType);
    void ValidateDeducteeName(const std::string& value, const std::string& cell,
                              const std::string& sheetLabel, int formType);
    void ValidateRate(const std::string& value, const std::string& cell,
                      const std::string& sheetLabel, int formType);
    void ValidateReasonCode(const std::string& value, const std::string& cell,
                            const std::string& sheetLabel);
    void ValidateTAN(const std::string& value, const std::string& cell,
                     const std::string& sheetLabel);
    void ValidatePeriod(const std::string& value, const std::string& cell,
                        const std::string& sheetLabel);
    void ValidateStateCode(const std::string& value, const std::string& cell,
                           const std::string& sheetLabel);

  private:
    grid::Spread& grid_;
    ReturnErrorSink& sink_;
};

// The sheet validators: each selects its sheet, writes its progress into the
// two labels and records every fault; none clears earlier marks.
void ValidateDeducterSheet(SubTDSValidation& v, int formType, ui::Label& caption, ui::Label& row);
void ValidateChallanSheet(SubTDSValidation& v, int formType, ui::Label& caption, ui::Label& row);
void ValidateDeducteeSheet(SubTDSValidation& v, int formType, ui::Label& caption, ui::Label& row);

// The deductor, challan and deductee sheets of a salary return checked in
// that order: what the workbook window runs when the user proceeds.
void ValidateReturnSheets(grid::Spread& grid, ReturnErrorSink& sink, ui::Label& caption,
                          ui::Label& row);

}  // namespace tds
