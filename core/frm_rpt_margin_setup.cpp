#include "core/frm_rpt_margin_setup.h"

#include <algorithm>
#include <cmath>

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

// Margins (inches) are judged by what the report prints at them: it is laid
// out there by the engine, and its first pages measured. Margins whose pages
// print some text (a footer, a caption, an address as much as the body)
// smaller than a person reads, break blocks the report's own margins keep
// whole, or give the report more pages than its own margins do, are stored
// only when the clerk says so; the message gives what was measured: the
// smallest text, the blocks that break and the pages, against the pages at
// the report's own margins.
bool frmrptMarginSetup::leavesRoomOrConfirmed(double top, double left, double bottom,
                                              double right) {
    if (!prpFortheReport) return true;
    report::Report& r = *prpFortheReport;
    // Enough pages for the first employees' forms and sheets.
    constexpr long kFirstPages = 16;
    report::Report::Printed typed, own;
    try {
        typed = r.Measure(
            {marginTwips(top), marginTwips(left), marginTwips(bottom), marginTwips(right)},
            kFirstPages);
        own = r.Measure(r.OwnMargins(), kFirstPages);
    } catch (const report::ReportError&) {
        return true;  // a report that cannot be laid out has no pages to judge
    }
    // A report whose own margins print smaller than that is judged by its own.
    const double readable = own.smallestPage != 0
                                ? std::min(report::kReadablePoints, own.smallestPoints)
                                : report::kReadablePoints;
    const bool small = typed.smallestPage != 0 && typed.smallestPoints < readable - 0.005;
    const bool parts = typed.partedBlocks > own.partedBlocks;
    const bool morePages = typed.pages > own.pages;
    if (!small && !parts && !morePages) return true;
    // Points to two decimals, never rounded up to the size they fall short of.
    auto points = [](double size) {
        return vb::NumberText(std::floor(size * 100 + 1e-6) / 100) + " pt";
    };
    std::string prompt = "At these margins the report prints:";
    if (typed.smallestPage != 0) {
        prompt += "\n- its smallest text at " + points(typed.smallestPoints) + " (\"" +
                  typed.smallestText + "\", page " + std::to_string(typed.smallestPage) + ")";
        if (small)
            prompt += readable < report::kReadablePoints
                          ? ", smaller than the " + points(readable) + " of its own margins"
                          : ", smaller than the " + points(readable) + " a person reads";
        prompt += ";";
    }
    prompt += "\n- ";
    if (typed.partedBlocks == 0)
        prompt += "no block broken over pages;";
    else
        prompt += std::to_string(typed.partedBlocks) +
                  (typed.partedBlocks == 1 ? " block" : " blocks") +
                  " too tall for its pages, broken over them (the first from page " +
                  std::to_string(typed.firstPartedPage) + ")" +
                  (own.partedBlocks == 0
                       ? ", where its own margins break none;"
                       : ", where its own margins break " + std::to_string(own.partedBlocks) + ";");
    prompt += "\n- " + std::to_string(typed.pages) + (typed.pages == 1 ? " page" : " pages") +
              ", against " + std::to_string(own.pages) + " at its own margins.";
    prompt += "\n\nStore these margins anyway?";
    if (ui::MsgBox(prompt, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, Caption()) ==
        ui::vbYes)
        return true;
    const report::Report::Margins mine = r.OwnMargins();
    const bool wider = marginTwips(left) + marginTwips(right) > mine.left + mine.right;
    (small && wider ? txtLeft : txtTop).SetFocus();
    return false;
}

}  // namespace tds
