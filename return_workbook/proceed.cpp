// "Proceed for eReturn": the ticked rows go, the marks of the last attempt are
// cleared, the PANs are put in capitals, the deductor sheet is stored, the
// sheets are checked, and then either the error panel opens or the workbook
// is exported and handed to the return preparation program. Also the save of
// the workbook as an Excel file.
//
// The hand-over writes the workbook into a new private folder (0700, the
// files 0600) under the system's temporary folder, and starts the program
// found in the configured program folder with an argument vector: the
// program's path and "-s" followed directly by the workbook's path. A failed
// export, a missing program or a failed start is told to the user.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/context.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_program.h"

namespace tds {

namespace {

// An error of the Proceed action, reported with the number of the statement
// it happened in.
struct ProceedStep : std::runtime_error {
    int statement;
    ProceedStep(int number, const std::string& what)
        : std::runtime_error(what), statement(number) {}
};

// Runs `work` as the Proceed action's statement `number`: an error in it is
// reported " at line " and that number.
template <class F>
void asStatement(int number, F&& work) {
    try {
        work();
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const ProceedStep&) {
        throw;
    } catch (const std::exception& e) {
        throw ProceedStep(number, e.what());
    }
}

// Deletes, bottom up, the rows of `sheet` whose tick cell holds "1".
void deleteTickedRows(grid::Spread& g, int sheet, int firstRow) {
    g.Sheet(sheet);
    for (int r = g.MaxRows(); r >= firstRow; --r)
        if (g.GetText(1, r) == "1") g.DeleteRows(r, 1);
    g.MaxRows(g.DataRowCnt());
}

}  // namespace

std::string returnProgramFolder() {
    return os::GetSetting("Qelvar Tolvana", "eReturn", "ProgramFolder", os::componentFolder());
}

void setReturnProgramFolder(const std::string& folder) {
    os::SaveSetting("Qelvar Tolvana", "eReturn", "ProgramFolder", folder);
}

std::string findReturnProgram(const std::string& folder) {
    for (const char* name : {"Dunmarel.exe", "DunmarelForTesting.exe"}) {
        const std::string path = os::joinPath(folder, name);
        if (os::fileExists(path)) return path;
    }
    return "";
}

void FrmQuarterlyReturn::cmdOkClick() {
    Context& cx = context();
    ui::userInterface().setMousePointer(ui::vbHourglass);
    try {
        // An unfinished or failed build is neither saved nor handed over.
        if (!BuildCompleted()) {
            ui::MsgBox(
                "The return was not built completely. Close this window and build the return "
                "again before proceeding.",
                ui::vbOKOnly | ui::vbExclamation, cx.ApplicationTitle);
            ui::userInterface().setMousePointer(ui::vbDefault);
            return;
        }
        asStatement(20, [&] {
            if (ChkDeleteAllowed.Value() != ui::vbChecked) return;
            deleteTickedRows(fpSpread1, ret::sheet::Deductees, 2);
            if (fpSpread1.SheetCount() >= ret::sheet::Salaries)
                deleteTickedRows(fpSpread1, ret::sheet::Salaries, ret::salary::HeaderRows + 1);
            ChkDeleteAllowed.Value(ui::vbUnchecked);
        });
        asStatement(210, [&] {
            for (int s = 1; s <= fpSpread1.SheetCount(); ++s) {
                fpSpread1.Sheet(s);
                fpSpread1.BlockMode(false);
                for (int r = 1; r <= fpSpread1.MaxRows(); ++r)
                    for (int c = 1; c <= fpSpread1.MaxCols(); ++c) {
                        fpSpread1.Col(c);
                        fpSpread1.Row(r);
                        if (fpSpread1.BackColor() != kErrorBackColor) continue;
                        fpSpread1.CellNote("");
                        fpSpread1.BackColor(kClearedBackColor);
                    }
            }
        });
        asStatement(340, [&] { TVErrors.clear(); });
        mblProcessing = true;
        asStatement(360, [&] {
            cx.AssessmentYearText = std::to_string(vb::Year(cx.FinancialYearStart) + 1) + "-" +
                                    std::to_string(vb::Year(cx.FinancialYearEnd) + 1);
        });
        asStatement(370, [&] {
            cx.FinancialYearText = std::to_string(vb::Year(cx.FinancialYearStart)) + "-" +
                                   std::to_string(vb::Year(cx.FinancialYearEnd));
        });
        cx.ReturnErrorsFound = false;
        // The PANs and the TAN are checked, stored and handed over in capitals.
        asStatement(385, [&] { PansAndTanInCapitals(fpSpread1); });
        asStatement(390, [&] { SaveData(); });
        asStatement(400, [&] { ValidateForm24Q(); });
        if (cx.ReturnErrorsFound) {
            PicErrors.Visible(true);
            CmdViewErrorList.Visible(true);
            ui::MsgBox(
                "Few errors have been found while creating TDS return. Please rectify these "
                "errors. All errors have been highlighted.",
                ui::vbOKOnly | ui::vbInformation, cx.ApplicationTitle);
        } else {
            PicErrors.Visible(false);
            handOver();
        }
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const ProceedStep& e) {
        ui::MsgBox(std::string(e.what()) + " at line " + std::to_string(e.statement) +
                   " in Prepare Return OK Module");
    }
    mblProcessing = false;
    ui::userInterface().setMousePointer(ui::vbDefault);
}

void FrmQuarterlyReturn::ValidateForm24Q() {
    if (!SheetChecks) throw std::runtime_error("The checks of the return are not available");
    for (int s = 1; s <= fpSpread1.SheetCount(); ++s) {
        fpSpread1.Sheet(s);
        fpSpread1.Protect(false);
    }
    Label1.Visible(true);
    Label2.Visible(true);
    ui::DoEvents();
    SheetChecks(fpSpread1, *this, Label1, Label2);
    for (int s = 1; s <= fpSpread1.SheetCount(); ++s) {
        fpSpread1.Sheet(s);
        fpSpread1.Protect(true);
    }
    Label1.Caption("");
    Label2.Caption("");
}

void FrmQuarterlyReturn::handOver() {
    Context& cx = context();
    // A new private folder for this hand-over, kept for the program to read.
    std::string folderTemplate =
        os::joinPath(os::tempFolder(), "tolvana-AY" + cx.AssessmentYearText + "-XXXXXX");
    if (!mkdtemp(folderTemplate.data())) {
        ui::MsgBox("Temp Folder could not be created at " + os::tempFolder() + " (" +
                   std::strerror(errno) + ")");
        return;
    }
    const std::string workbook = os::joinPath(folderTemplate, "Form24Q.xls");
    bool exported = false;
    try {
        exported = fpSpread1.ExportExcelBook(workbook, workbook + ".log");
    } catch (const std::exception&) {
        exported = false;
    }
    if (!exported) {
        // Why, in the message: on a full disk the log is not written either.
        const std::string log = workbook + ".log";
        ui::MsgBox("The return workbook could not be exported to " + workbook + ": " +
                       fpSpread1.ExportFailure() +
                       (os::fileExists(log) ? "\r\nSee the export log " + log + "." : ""),
                   ui::vbOKOnly | ui::vbCritical, cx.ApplicationTitle);
        return;
    }
    ::chmod(workbook.c_str(), 0600);
    ::chmod((workbook + ".log").c_str(), 0600);
    exportedWorkbook_ = workbook;
    const std::string folder = returnProgramFolder();
    const std::string program = findReturnProgram(folder);
    if (program.empty()) {
        ui::MsgBox(
            "The return preparation program (Dunmarel.exe or DunmarelForTesting.exe) is "
            "not installed in " +
                folder + ". The return workbook has been exported to " + workbook + ".",
            ui::vbOKOnly | ui::vbExclamation, cx.ApplicationTitle);
        return;
    }
    os::SpawnOptions options;
    options.wait = false;
    options.workingDirectory = folder;
    const os::SpawnResult started = os::spawnProcess({program, "-s" + workbook}, options);
    if (!started.started)
        ui::MsgBox("The return preparation program " + program + " could not be started (" +
                       std::strerror(started.error) +
                       "). The return workbook has been exported to " + workbook + ".",
                   ui::vbOKOnly | ui::vbCritical, cx.ApplicationTitle);
}

void FrmQuarterlyReturn::saveClick() {
    try {
        ui::FileDialogRequest request;
        request.title = "Save as Excel File";
        request.filter = "Excel Files |*.xls";
        const auto path = ui::userInterface().saveFile(request);
        if (!path || path->empty()) return;
        if (!fpSpread1.ExportExcelBook(*path, ""))
            ui::MsgBox(
                "The workbook could not be saved to " + *path + ": " + fpSpread1.ExportFailure(),
                ui::vbOKOnly | ui::vbCritical, context().ApplicationTitle);
    } catch (const ui::ScriptError&) {
        throw;
    } catch (const std::exception&) {
        // A cancelled or failed save ends without a message.
    }
}

}  // namespace tds
