#pragma once
// The projection reports as the projection windows print and mail them: the
// formulas every such report gets (the date of revision and the financial and
// assessment years), the selection of one employee's pages, and the call of
// the report output on the Temp DB with the title "TDS Projection".
#include <string>
#include <vector>

#include "core/report_output.h"
#include "platform/vb/variant.h"

namespace tds {

// "dateofrev", "fy" and "ay" for the context's assessment year: for
// 20162017, "2015 - 2016" and "2016 - 2017".
std::vector<FormulaValue> projectionFormulas(const vb::Variant& dateOfRevision);

// The record selection of one employee's projection, the id quoted with any
// apostrophe inside it doubled.
std::string employeeSelectionFormula(const std::string& empId);

// Previews (or, with `mail`, mails page by page) `reportName` over the Temp DB.
void showProjectionReport(const std::string& reportName, const std::vector<FormulaValue>& formulas,
                          const std::string& selectionFormula, bool mail);

// The date of revision of the projection window, loading it hidden when it is
// not open (its loading moment is then the date).
vb::Variant projectionDateOfRevision();

}  // namespace tds
