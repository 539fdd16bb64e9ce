#pragma once
// What the gratuity and leave-encashment calculators share on screen: the
// column of inputs down the left, headed by the window's caption and the
// date of retirement, and the calculation area at the right: a panel holding
// the " Help" heading, the completed-years line, the line that names the
// rule, and the rule's lines, each a caption with its amount beside it.
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form_layout.h"

namespace tds {

// The input column: its labels (two lines where a caption is long), its
// amount boxes, and the whole column's width.
inline constexpr double kCalculatorLabels = 3900;
inline constexpr double kCalculatorBoxes = 1500;
inline constexpr double kCalculatorColumn =
    kCalculatorLabels + ui::layout::kGap + kCalculatorBoxes + ui::layout::kMargin;
inline constexpr double kCalculatorTwoLines = ui::layout::kLabelHeight + ui::layout::kTextLine;

// The heading and the date of retirement at the top of the input column.
void layOutCalculatorHeading(ui::FormLayout& layout, ui::Label& heading, ui::Label& dateLabel,
                             ui::DTPicker& date);

// Places `area` at the layout's cursor, `width` wide, and lays its labels
// out inside it, one line to a row.
void layOutCalculationArea(ui::FormLayout& layout, ui::PictureBox& area, double width,
                           ui::Label& help, ui::Label& completed, ui::Label& calculation,
                           const std::vector<std::pair<ui::Label*, ui::Label*>>& lines);

}  // namespace tds
