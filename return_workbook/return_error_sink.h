#pragma once
// Where the checks of a built return report what they find. The workbook
// window implements it: a fault marks its cell (green back colour, the fault
// as the cell's note) and is listed under its node key. The checks know only
// this interface, never the window.
#include <string>

namespace tds {

class ReturnErrorSink {
  public:
    virtual ~ReturnErrorSink() = default;
    // A fault in cell (col, row) of `sheet`, listed under `nodeKey`.
    virtual void markError(int sheet, int col, int row, const std::string& nodeKey,
                           const std::string& text) = 0;
};

// The colours of a marked and of a cleared cell.
inline constexpr long kErrorBackColor = 65280;       // green
inline constexpr long kClearedBackColor = 16777215;  // white

}  // namespace tds
