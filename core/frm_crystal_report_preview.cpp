#include "core/frm_crystal_report_preview.h"

#include <functional>

#include "core/frm_rpt_margin_setup.h"
#include "core/report_margins.h"

namespace tds {

namespace {

// The buttons' steps each go on when one fails, as the window has always done:
// a printer dialog or a margin table that fails must not leave them disabled.
void step(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception&) {
    }
}

}  // namespace

FrmCrystalReportPreview::FrmCrystalReportPreview() : Form("FrmCrystalReportPreview") {
    Caption("Report Preview");
    BorderStyle(ui::vbSizable);
    Width(11130);
    Height(7140);
    PicLeft.Align(ui::vbAlignTop);
    PicLeft.Move(0, 0, 11130, 855);
    PicLeft.BackColor(ui::vbButtonFace);
    CmdPageSetup.Caption("Choose &Printer");
    CmdPageSetup.Move(60, 120, 1185, 525);
    cmdMargingSetup.Caption("&Margin Setup");
    cmdMargingSetup.Move(1320, 120, 1185, 525);
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    CmdClose.Move(2580, 120, 1185, 525);
    for (ui::Control* c :
         {static_cast<ui::Control*>(&CmdPageSetup), static_cast<ui::Control*>(&cmdMargingSetup),
          static_cast<ui::Control*>(&CmdClose), static_cast<ui::Control*>(&Image8)})
        c->Container(&PicLeft);
    // The logo stands inside the strip, at its right end.
    Image8.Move(8700, 0, 2250, 855);
    Image8.BorderStyle(0);
    CRView.Move(0, 870, 11115, 6255);
    CRView.DisplayGroupTree = false;
    CRView.DisplayToolbar = true;
    CRView.EnableProgressControl = false;
    CRView.EnableAnimationCtrl = false;

    onResize = [this] { layoutViewer(); };
    CmdPageSetup.onClick = [this] { choosePrinter(); };
    cmdMargingSetup.onClick = [this] { marginSetup(); };
    CmdClose.onClick = [this] { Unload(); };
}

void FrmCrystalReportPreview::enableButtons(bool on) {
    CmdClose.Enabled(on);
    cmdMargingSetup.Enabled(on);
    CmdPageSetup.Enabled(on);
}

void FrmCrystalReportPreview::layoutViewer() {
    double top = PicLeft.Top() + PicLeft.Height();
    CRView.Top(top);
    CRView.Left(0);
    // The viewer fills the window's inside below the strip, whatever frame the
    // desktop draws: an allowance fixed in twips would hide its bottom edge
    // and scroll bar under a taller title bar. A window made too small keeps
    // the viewer's last good size.
    if (ScaleWidth() > 0) CRView.Width(ScaleWidth());
    if (ScaleHeight() - top > 0) CRView.Height(ScaleHeight() - top);
}

void FrmCrystalReportPreview::choosePrinter() {
    enableButtons(false);
    step([this] {
        std::optional<std::string> printer = ui::userInterface().choosePrinter();
        if (printer && CRView.ReportSource()) CRView.ReportSource()->PrinterName(*printer);
    });
    step([this] { CRView.Refresh(); });
    enableButtons(true);
}

void FrmCrystalReportPreview::marginSetup() {
    enableButtons(false);
    step([this] {
        frmrptMarginSetup setup;
        setup.prpFortheRptName = prpFortheRptName;
        if (report::Report* r = CRView.ReportSource()) {
            setup.prpFortheTop = r->TopMargin();
            setup.prpFortheLeft = r->LeftMargin();
            setup.prpFortheBottom = r->BottomMargin();
            setup.prpFortheRight = r->RightMargin();
            setup.prpFortheReport = r;
        }
        setup.ShowModal();
    });
    step([this] { SetMargins(); });
    enableButtons(true);
}

void FrmCrystalReportPreview::SetMargins() {
    enableButtons(false);
    ReportMargins m = GetReportMargins(prpFortheRptName);
    if (m.userDefined && CRView.ReportSource()) {
        applyReportMargins(*CRView.ReportSource(), m);
        CRView.Refresh();
    }
    enableButtons(true);
}

}  // namespace tds
