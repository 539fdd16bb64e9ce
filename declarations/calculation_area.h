#pragma once
// The calculation area the gratuity and leave-encashment calculators share:
// a panel holding the " Help" heading, the completed-years line, the line
// that names the rule, and the rule's lines, each a caption with its amount
// beside it.
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form_layout.h"

namespace tds {

// Places `area` at the layout's cursor, `width` wide, and lays its labels
// out inside it, one line to a row.
void layOutCalculationArea(ui::FormLayout& layout, ui::PictureBox& area, double width,
                           ui::Label& help, ui::Label& completed, ui::Label& calculation,
                           const std::vector<std::pair<ui::Label*, ui::Label*>>& lines);

}  // namespace tds
