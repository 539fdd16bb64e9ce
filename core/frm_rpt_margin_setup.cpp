#include "core/frm_rpt_margin_setup.h"

#include "core/report_margins.h"
#include "core/value_helpers.h"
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
    // An error (no margin table, a locked database) rises to the window's
    // dispatcher, which shows it; the window stays open with what was typed.
    SaveReportMargins(prpFortheRptName, vb::Val(txtTop.Text()), vb::Val(txtLeft.Text()),
                      vb::Val(txtBottom.Text()), vb::Val(txtRight.Text()));
    Unload();
}

}  // namespace tds
