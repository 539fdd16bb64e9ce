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

// Previews (or, with `mail`, mails page by page) `reportName` over the Temp DB;
// the report that prints the declarations gets them afresh first
// (declaration_report_data.h).
void showProjectionReport(const std::string& reportName, const std::vector<FormulaValue>& formulas,
                          const std::string& selectionFormula, bool mail);

// The date of revision the projection reports print: the one the projection
// window shows while it is loaded, the present moment when it is not. The
// window hands its date over as it changes (Empty when it unloads), so a
// report never has to load that window to learn it.
vb::Variant projectionDateOfRevision();
void setProjectionDateOfRevision(const vb::Variant& date);

}  // namespace tds
