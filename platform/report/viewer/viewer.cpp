/*
 * Tracks which page of a borrowed report is shown, searches its pages for a text, and writes them
 * to a PDF or rich-text file or to a printer. Export and print both go through writePages, which
 * lets the window's events run before each page by calling DoEvents. A cancel can therefore arrive
 * while a write is under way, and writing_ keeps a second export or print from starting inside it.
 * ViewReport or Refresh has to count the pages first: until then search, export and print return
 * without doing anything.
 */
#include "platform/report/viewer/viewer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/os/process.h"
#include "platform/os/temp_files.h"
#include "platform/os/whole_file.h"
#include "platform/report/report_error.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::report {

// With the count at zero, navigation, search and printing stay idle until the new report is
// viewed, so no page number of the former report is used on this one.
void ReportViewer::ReportSource(Report* report) {
    report_ = report;
    current_ = 0;
    pages_ = 0;
}

void ReportViewer::ViewReport() {
    if (!report_) throw ReportError("The report viewer has no report to show");
    pages_ = report_->PageCount();
    current_ = pages_ > 0 ? 1 : 0;
}

void ReportViewer::Refresh() {
    Control::Refresh();
    if (!report_) return;
    pages_ = report_->PageCount();
    // A viewer that showed no page yet (0) comes to page 1 here once the report has pages.
    current_ = pages_ == 0 ? 0 : std::clamp(current_, 1L, pages_);
}

void ReportViewer::ShowFirstPage() {
    ShowNthPage(1);
}
void ReportViewer::ShowLastPage() {
    ShowNthPage(pages_);
}
void ReportViewer::ShowNextPage() {
    ShowNthPage(current_ + 1);
}
void ReportViewer::ShowPreviousPage() {
    ShowNthPage(current_ - 1);
}

// The other Show methods pass numbers that may lie outside the report, such as 0 from the first
// page or 13 from the last of 12, and rely on this clamp.
void ReportViewer::ShowNthPage(long n) {
    if (pages_ == 0) return;
    current_ = std::clamp(n, 1L, pages_);
}

// While a write runs its progress takes the place of the page shown. The total counts copies
// written to a file: two copies of 12 pages end at "Printing page 24 of 24".
std::string ReportViewer::pageStatus() const {
    if (writing_ != Writing::None)
        return std::string(doing_) + " page " + std::to_string(written_) + " of " +
               std::to_string(toWrite_);
    if (pages_ == 0) return "";
    return "Page " + std::to_string(current_) + " of " + std::to_string(pages_);
}

void ReportViewer::renderCurrentPage(const std::string& pngPath, double dpi) const {
    if (!report_ || current_ == 0) throw ReportError("The report viewer shows no page");
    report_->RenderPng(current_, pngPath, dpi);
}

// Returns the page number, or 0 when no page holds the text, and leaves current_ for the caller to
// move. Repeating a text on page 12 of 12 starts at 12 % 12 + 1 = 1; on page 5 it starts at 6.
long ReportViewer::findText(const std::string& text) {
    if (!report_ || pages_ == 0 || text.empty()) return 0;
    // A new text is looked for from the page shown; the same text again, after it.
    const long start = text == searched_ ? current_ % pages_ + 1 : std::max(current_, 1L);
    searched_ = text;
    // Visits every page once, wrapping past the end. A repeated search reaches the page shown
    // last, so a text found only there is found there again.
    for (long i = 0; i < pages_; ++i) {
        const long page = (start - 1 + i) % pages_ + 1;
        for (const PageItem& item : report_->page(page).items)
            if (item.kind == PageItem::Text && vb::InStr(item.text, text, true) > 0) return page;
    }
    return 0;
}

// Compares as findText does, with the text it stored, so the items returned are the ones that made
// the page a match.
std::vector<PageItem> ReportViewer::foundOnCurrentPage() const {
    std::vector<PageItem> found;
    if (!report_ || current_ == 0 || searched_.empty()) return found;
    for (const PageItem& item : report_->page(current_).items)
        if (item.kind == PageItem::Text && vb::InStr(item.text, searched_, true) > 0)
            found.push_back(item);
    return found;
}

void ReportViewer::userExport() {
    userAction("export", [this] {
        if (!report_ || pages_ == 0 || writing_ != Writing::None) return;
        // The dialog hands back a name of the type chosen in "Files of type",
        // which decides the format; the type chosen last is the one it opens on.
        const std::string pdf = "Portable Document Format (*.pdf)|*.pdf";
        const std::string rtfType = "Rich Text Format (*.rtf)|*.rtf";
        const std::optional<std::string> chosen = ui::userInterface().saveFile(
            {"Export", lastExport_ == ExportFormat::Rtf ? rtfType + "|" + pdf : pdf + "|" + rtfType,
             "", ""});
        if (!chosen) return;
        std::string path = *chosen;
        const std::string lower = vb::LCase(path);
        const bool rtf = lower.ends_with(".rtf");
        // A name with neither ending gets one added, not replaced: "May.txt" becomes
        // "May.txt.pdf".
        if (!rtf && !lower.ends_with(".pdf")) path += ".pdf";
        lastExport_ = rtf ? ExportFormat::Rtf : ExportFormat::Pdf;
        writePages(Writing::Export, lastExport_, path, {1, pages_});
    });
}

namespace {

// A print or an export cancelled between two pages.
struct WritingCancelled {};

constexpr int kPrinterError = 482;  // VB's "Printer error"

std::string sidesOf(ui::PrintChoice::Sides sides) {
    switch (sides) {
        case ui::PrintChoice::TwoSidedLongEdge:
            return "two-sided-long-edge";
        case ui::PrintChoice::TwoSidedShortEdge:
            return "two-sided-short-edge";
        case ui::PrintChoice::OneSided:
            return "one-sided";
        case ui::PrintChoice::AsThePrinterIsSet:
            break;
    }
    return "";
}

}  // namespace

void ReportViewer::userPrint() {
    userAction("print", [this] {
        // DoEvents inside writePages can deliver this command during a write, hence the check of
        // writing_.
        if (!report_ || pages_ == 0 || writing_ != Writing::None) return;
        const std::optional<ui::PrintChoice> choice =
            ui::userInterface().choosePrint({std::filesystem::path(report_->Path()).stem().string(),
                                             pages_, current_, report_->PrinterName()});
        if (choice) print(*choice);
    });
}

// Only raises the flag; the write stops when writePages looks at it after its next DoEvents.
void ReportViewer::userCancel() {
    userAction(
        "cancel", [this] { cancel_ = true; }, false);
}

bool ReportViewer::windowOpen() const {
    const ui::Form* form = parentForm();
    return form && form->Loaded() && form->Visible();
}

// Lists page numbers in the order they are written. Pages 1 to 3 in two copies give 1 2 3 1 2 3
// collated and 1 1 2 2 3 3 otherwise; reversed, 3 2 1 3 2 1 and 3 3 2 2 1 1.
std::vector<long> pagesInOrder(const PageOrder& order) {
    const int copies = std::max(1, order.copies);
    const int passes = order.collate ? copies : 1, each = order.collate ? 1 : copies;
    std::vector<long> pages;
    for (int pass = 0; pass < passes; ++pass)
        for (long i = 0; i <= order.last - order.first; ++i)
            pages.insert(pages.end(), each, order.reverse ? order.last - i : order.first + i);
    return pages;
}

bool ReportViewer::writePages(Writing what, ExportFormat format, const std::string& path,
                              const PageOrder& order) {
    // Resets the progress on every way out, an exception included. Otherwise writing_ would stay
    // set and block later exports and prints.
    struct Done {
        ReportViewer& viewer;
        ~Done() {
            viewer.writing_ = Writing::None;
            viewer.written_ = viewer.toWrite_ = 0;
        }
    } done{*this};
    const long count = order.last - order.first + 1;
    const std::vector<long> pages = pagesInOrder(order);
    writing_ = what;
    // Clears a cancel left from before, which would stop this write at its first page.
    cancel_ = false;
    // Before each page the window is drawn with the page's number and what
    // the person did meanwhile runs (a cancel, the window closed).
    auto next = [this](const char* doing) {
        doing_ = doing;
        ++written_;
        ui::DoEvents();
        // Thrown before the page is added, to get out through the report's forEachPage callback. A
        // hidden window counts as closed.
        if (cancel_ || !windowOpen()) throw WritingCancelled{};
    };
    const char* verb = what == Writing::Print ? "Printing" : "Exporting";
    // A file an export killed half-way left, here or elsewhere, goes now.
    os::removeKilledRunsPartialFiles();
    try {
        PageFile file(*report_, format, path);
        auto put = [&](const Page& page) {
            next(verb);
            file.add(page);
        };
        if (order.reverse) {
            // The pages are laid out once, kept aside and written in their
            // order, the last first.
            PageStore kept;
            written_ = 0;
            toWrite_ = count;
            report_->forEachPage(order.first, order.last, [&](long, const Page& page) {
                next("Preparing");
                kept.add(page);
            });
            written_ = 0;
            toWrite_ = static_cast<long>(pages.size());
            // The store counts from 0: for pages 5 to 7, page 7 is at index 2.
            for (long number : pages) put(kept.page(number - order.first));
        } else {
            // The pages are laid out as they are written, once a copy: each
            // written as often as it stands there in turn.
            toWrite_ = static_cast<long>(pages.size());
            // Each pass goes through the range in ascending order and takes the run of equal
            // numbers at `at`. So 1 1 2 2 3 3 needs one pass and 1 2 3 1 2 3 needs two.
            for (std::size_t at = 0; at < pages.size();)
                report_->forEachPage(order.first, order.last, [&](long number, const Page& page) {
                    for (; at < pages.size() && pages[at] == number; ++at) put(page);
                });
        }
        // Reached only when every page has been added; a cancel or an error leaves by exception
        // before it.
        file.finish();
    } catch (const WritingCancelled&) {
        return false;  // the file unfinished is dropped
    }
    return true;
}

void ReportViewer::print(const ui::PrintChoice& choice) {
    const long first = std::clamp(choice.first, 1L, pages_);
    // Clamping from `first` keeps the range from being empty: of 12 pages, 5 to 20 becomes 5 to
    // 12, and 8 to 3 becomes page 8 alone.
    const long last = std::clamp(choice.last, first, pages_);
    const int copies = std::max(1, choice.copies);
    const bool toFile = !choice.file.empty();
    std::string path = choice.file;
    if (!toFile) {
        const std::optional<std::string> spooled = os::createTempFile("print-", ".pdf");
        if (!spooled)
            throw vb::VbError(kPrinterError, "Could not print to the printer " + choice.printer +
                                                 ": no temporary file could be made");
        path = *spooled;
    }
    // Deletes the temporary file on every exit, after spoolToPrinter has returned. An empty path
    // marks a file the person chose, which is kept.
    struct Spooled {
        std::string path;
        ~Spooled() {
            if (!path.empty()) std::remove(path.c_str());
        }
    } spooled{toFile ? std::string() : path};
    // A file holds every copy, in the order chosen; a printer makes the
    // copies and turns the order itself.
    if (!writePages(Writing::Print, ExportFormat::Pdf, path,
                    {first, last, toFile ? copies : 1, choice.collate, toFile && choice.reverse}))
        return;
    if (toFile) return;
    const std::string why = os::spoolToPrinter(
        path, {choice.printer, std::filesystem::path(report_->Path()).stem().string(), copies,
               choice.collate, sidesOf(choice.sides), choice.reverse});
    if (!why.empty())
        throw vb::VbError(kPrinterError,
                          "Could not print to the printer " +
                              (choice.printer.empty() ? std::string("(default)") : choice.printer) +
                              ": " + why);
}

void ReportViewer::userSearch(const std::string& text) {
    userAction("search", [this, &text] {
        if (!report_ || pages_ == 0 || text.empty()) return;
        if (const long page = findText(text)) {
            ShowNthPage(page);
            return;
        }
        ui::MsgBox("The text \"" + text + "\" was not found in the report.", ui::vbInformation,
                   "Search");
    });
}

void ReportViewer::userRefresh() {
    userAction("refresh", [this] {
        if (!report_) return;
        // The saved data goes first because Refresh asks the report for its page count at once.
        report_->DiscardSavedData();
        Refresh();
    });
}

}  // namespace tds::report
