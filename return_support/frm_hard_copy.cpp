/*
 * Lets a person pick a return text file and preview it as a printable report. The path box is the
 * only link between the two steps: showClick writes the chosen path there and printClick reads it
 * back. Printing first loads the file and opens the report only when that load succeeded.
 */
#include "return_support/frm_hard_copy.h"

#include "core/context.h"
#include "core/report_output.h"
#include "platform/os/files.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "return_support/paper_return.h"

namespace tds {

frmHardCopy::frmHardCopy() : Form("frmHardCopy") {
    Caption("Prepare Paper Return");
    Label1.Caption("Input  File Path (.txt) ");
    // Locked, so the path comes from the file dialog and not from typing.
    txtFileName.Locked(true);
    cmdShow.Caption("=");
    cmdPrint.Caption("Print");
    cmdClose.Caption("Close");
    cmdClose.actsDuringRun(true);
    // 6645 wide: the file row at the top (label, path, "="), the buttons at
    // the bottom right; as high as those two rows need.
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double width = 6645 - kWindowFrameWidth - 2 * kMargin;
    const double label = ui::captionWidth(Label1.Caption());
    // The path box takes what the label, the square "=" button and the two gaps leave of the row.
    l.field(Label1, txtFileName, label, width - label - kBoxHeight - 2 * kGap)
        .place(cmdShow, kBoxHeight, kBoxHeight)
        .nextRow(kRowGap);
    l.buttonsEndingAt({&cmdPrint, &cmdClose}, kMargin + width);
    l.fitForm();
    cmdShow.onClick = [this] { showClick(); };
    cmdPrint.onClick = [this] { printClick(); };
    cmdClose.onClick = [this] { Unload(); };
}

void frmHardCopy::showClick() {
    try {
        ui::FileDialogRequest request;
        request.filter = "*.txt";
        const auto path = ui::userInterface().openFile(request);
        // When the dialog returns no path, the box keeps the one chosen before.
        if (path) txtFileName.Text(*path);
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception&) {
        // The choice of the file shows nothing when the dialog fails.
    }
}

void frmHardCopy::printClick() {
    Context& cx = context();
    ui::userInterface().setMousePointer(ui::vbHourglass);
    const std::string path = txtFileName.Text();
    // With no path, or a file gone since it was chosen, nothing is loaded and only the pointer is
    // put back.
    if (!path.empty() && os::fileExists(path)) {
        const bool loaded = LoadReturnFileForPrint(path);
        // Put back before the message or the report opens, so that neither appears under the
        // hourglass.
        ui::userInterface().setMousePointer(ui::vbDefault);
        if (!loaded) {
            ui::MsgBox("The return file " + path + " could not be read.",
                       ui::vbOKOnly | ui::vbCritical, cx.ApplicationTitle);
            return;
        }
        ShowReport(cx.CompanyName, cx.CompanyAddress, {FormulaValue{}}, "24Q", cx.TempDatabase,
                   "rpt24Q", 0, "", false);
    }
    ui::userInterface().setMousePointer(ui::vbDefault);
}

}  // namespace tds
