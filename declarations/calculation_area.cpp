/*
 * Lays out the heading rows of an input column and a panel of captioned amounts, both through a
 * FormLayout cursor, so the order of the calls is the order on screen.
 */
#include "declarations/calculation_area.h"

namespace tds {

void layOutCalculatorHeading(ui::FormLayout& layout, ui::Label& heading, ui::Label& dateLabel,
                             ui::DTPicker& date) {
    layout.place(heading, kCalculatorColumn).nextRow();
    // The date shows as "30 (Day) / 12 (Mon) / 2015": wider than an amount.
    layout.field(dateLabel, date, ui::captionWidth(dateLabel.Caption()), 3300).nextRow();
}

void layOutCalculationArea(ui::FormLayout& layout, ui::PictureBox& area, double width,
                           ui::Label& help, ui::Label& completed, ui::Label& calculation,
                           const std::vector<std::pair<ui::Label*, ui::Label*>>& lines) {
    using namespace ui::layout;
    // The height of 0 only holds the place; fit at the end sizes the panel once its rows are laid
    // out.
    layout.place(area, width, 0);
    ui::FormLayout inside(layout, area);
    const double full = width - 2 * kMargin;
    // Caption, gap and amount add up to full, so each pair fills the row between the margins.
    const double amount = 1500;
    // A rule's caption may take two lines beside its amount.
    const double caption = full - amount - kGap;
    const double twoLines = kLabelHeight + kTextLine;
    inside.place(help, full).nextRow();
    inside.place(completed, full).nextRow();
    inside.place(calculation, full).nextRow();
    for (const auto& [text, value] : lines) {
        text->WordWrap(true);
        inside.rowHeight(twoLines).place(*text, caption, twoLines).place(*value, amount).nextRow();
    }
    inside.fit(width);
}

}  // namespace tds
