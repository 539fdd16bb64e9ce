#include "core/frm_rpt_margin_setup.h"

#include <algorithm>

#include "core/report_margins.h"
#include "core/value_helpers.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/vb_error.h"

namespace tds {

namespace {

constexpr double kTwipsPerInch = 1440;

// A margin as the boxes show it: inches to two decimals, point as separator.
std::string inchesText(double twips) {
    return vb::NumberText(RoundOff(vb::Variant(twips / kTwipsPerInch), 2));
}

}  // namespace

frmrptMarginSetup::frmrptMarginSetup() : Form("frmrptMarginSetup") {
    Caption("Page Setup");
    Width(4440);
    Height(1665);
    struct Row {
        ui::Label& label;
        const char* caption;
        double labelY;
        ui::TextBox& box;
        double boxY;
        ui::Label& unit;
        double unitY;
        ui::CommandButton* button;  // at the end of the row, if any
        double buttonY;
    } rows[] = {{lblTop, "&Top", 150, txtTop, 90, lblUnitTop, 120, &cmdOk, 90},
                {lblLeft, "&Left Margin", 510, txtLeft, 480, lblUnitLeft, 450, &cmdClose, 510},
                {lblBottom, "&Bottom Margin", 900, txtBottom, 870, lblUnitBottom, 840, nullptr, 0},
                {lblRight, "&Right Margin", 1320, txtRight, 1260, lblUnitRight, 1260, nullptr, 0}};
    cmdOk.Caption("Ok");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    // Each label reaches up to its box, so its caption is never cut. The
    // buttons stand at the right of the first two rows; Tab runs through the
    // four margins first, top to bottom, and only then to Ok and Close.
    int tab = 0;
    for (Row& r : rows) {
        r.label.Caption(r.caption);
        r.label.Move(150, r.labelY, 1350 - 150 - 30, 315);
        r.label.TabIndex(tab++);
        r.box.Move(1350, r.boxY, 1215, 300);
        r.box.FontName("Verdana");
        r.box.TabIndex(tab++);
        r.unit.Caption("in");
        r.unit.Move(2610, r.unitY, 585, 315);
        r.unit.TabIndex(tab++);
        if (r.button) r.button->Move(3240, r.buttonY, 1125, 375);
    }
    cmdOk.TabIndex(tab++);
    cmdClose.TabIndex(tab++);
    onLoad = [this] { load(); };
    cmdOk.onClick = [this] { save(); };
    cmdClose.onClick = [this] { Unload(); };
}

void frmrptMarginSetup::load() {
    txtTop.Text(inchesText(prpFortheTop));
    txtLeft.Text(inchesText(prpFortheLeft));
    txtBottom.Text(inchesText(prpFortheBottom));
    txtRight.Text(inchesText(prpFortheRight));
    // The stored margins, when there are any; a margin table that cannot be
    // read leaves the report's own margins in the boxes.
    ReportMargins m;
    try {
        m = GetReportMargins(prpFortheRptName);
    } catch (const vb::VbError&) {
        return;
    }
    if (!m.userDefined) return;
    txtTop.Text(vb::NumberText(m.top));
    txtLeft.Text(vb::NumberText(m.left));
    txtBottom.Text(vb::NumberText(m.bottom));
    txtRight.Text(vb::NumberText(m.right));
}

void frmrptMarginSetup::save() {
    const double top = vb::Val(txtTop.Text()), left = vb::Val(txtLeft.Text()),
                 bottom = vb::Val(txtBottom.Text()), right = vb::Val(txtRight.Text());
    if (!leavesRoomOrConfirmed(top, left, bottom, right)) return;
    // An error (no margin table, a locked database) rises to the window's
    // dispatcher, which shows it; the window stays open with what was typed.
    SaveReportMargins(prpFortheRptName, top, left, bottom, right);
    Unload();
}

// Margins (inches) that leave the report's pages no room for its tallest
// block (or for a few lines) under their headings would break its blocks or
// print page after page of little or nothing, and side margins that shrink
// its text below a readable size print what nobody reads: the clerk is told
// how much the margins may take, and stores them only when he says so. The
// room is judged by the report as it is laid out, its headings and blocks as
// tall as the company's address and the employees' names make them.
bool frmrptMarginSetup::leavesRoomOrConfirmed(double top, double left, double bottom,
                                              double right) {
    if (!prpFortheReport) return true;
    constexpr int kFewLines = 3;
    // A negative margin is laid out as none.
    const double down = (std::max(top, 0.0) + std::max(bottom, 0.0)) * kTwipsPerInch,
                 across = (std::max(left, 0.0) + std::max(right, 0.0)) * kTwipsPerInch;
    report::Report::MarginLimits limit;
    try {
        limit = prpFortheReport->MarginLimit(across, kFewLines);
    } catch (const report::ReportError&) {
        return true;  // a report that cannot be laid out has no pages to judge
    }
    // Within half a twip: the boxes hold inches to two decimals.
    const bool wide = across > limit.leftAndRight + 0.5, tall = down > limit.topAndBottom + 0.5;
    if (!tall && !wide) return true;
    std::string prompt = "These margins leave no room for the report as it is printed:";
    if (wide)
        prompt += " the left and right margins together may take at most " +
                  inchesText(limit.leftAndRight) + " in; wider ones print its text smaller than " +
                  vb::NumberText(report::kReadablePoints) + " pt.";
    if (tall) {
        const bool block = limit.tallestBlock >= limit.body - 0.5;
        prompt += std::string(wide ? " With" : " with") + " left and right margins of " +
                  inchesText(std::min(across, limit.leftAndRight)) +
                  " in together, the top and bottom margins together may take at most " +
                  inchesText(std::max(limit.topAndBottom, 0.0)) + " in of the page's " +
                  inchesText(prpFortheReport->PageHeight()) +
                  " in; taller ones leave a page no room under its headings for " +
                  (block ? "the report's largest block (" + inchesText(limit.tallestBlock) +
                               " in), which then breaks over pages"
                         : std::to_string(kFewLines) + " lines of the report") +
                  ".";
    }
    prompt += "\n\nStore these margins anyway?";
    if (ui::MsgBox(prompt, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, Caption()) ==
        ui::vbYes)
        return true;
    (wide ? txtLeft : txtTop).SetFocus();
    return false;
}

}  // namespace tds
