#pragma once
// The deductor sheet of the return workbook (sheet 2, values in column C):
// the employer's particulars from Company and the quarter's particulars from
// its ReturnInfo<AY> row, filled in by the build and stored back when the
// user proceeds. Both add the quarter's ReturnInfo row (Quarter alone) when
// it is missing. A first build of quarters 2 to 4 proposes the previous
// quarter's particulars when that quarter has a row. The TAN registration
// number is the host's and is shown, never stored back. Errors rise.
#include "platform/grid/spread.h"

namespace tds {

void fillDeductorSheet(grid::Spread& workbook, int quarterNo);
void storeDeductorSheet(grid::Spread& workbook, int quarterNo);

}  // namespace tds
