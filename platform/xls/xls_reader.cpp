#include "platform/xls/xls_reader.h"

#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "platform/xls/reader_place.h"
#include "platform/xls/reader_process.h"
#include "platform/xls/reader_wire.h"

namespace tds::xls {

namespace {

std::string& standInReader() {
    static std::string program;
    return program;
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw vb::VbError(kXlsUnreadable,
                      "The file " + path + " cannot be read as an Excel workbook: " + why);
}

// The reader program's own failure, named as such: the workbook is not
// blamed for it.
[[noreturn]] void readerFailed(const std::string& path, const std::string& reader,
                               const std::string& what) {
    throw vb::VbError(
        kXlsUnreadable,
        "The file " + path + " cannot be read: the workbook reader program " + reader + " " + what);
}

std::string limitText(std::chrono::milliseconds limit) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return seconds > 0 ? std::to_string(seconds) + " seconds"
                       : std::to_string(limit.count()) + " milliseconds";
}

// The package's reader program for this code, or the reason there is none
// that can run.
std::string packageReader(const std::string& path) {
    const std::string module = readingModule();
    const ReaderProgram found = findReaderProgram(module);
    if (found.path.empty())
        throw vb::VbError(kXlsUnreadable,
                          "The file " + path +
                              " cannot be read: the workbook reader program kestrum-xls-read "
                              "is not installed: " +
                              found.lookedFor);
    if (!found.unusable.empty())
        readerFailed(path, found.path, "is installed but cannot be run: " + found.unusable);
    return found.path;
}

}  // namespace

void XlsWorkbook::setStandInReader(std::string program) {
    standInReader() = std::move(program);
}

XlsWorkbook XlsWorkbook::open(const std::string& path, std::chrono::milliseconds timeLimit,
                              const std::function<void()>& whileWaiting) {
    // libfreexl reads the file's own lengths and offsets; a damaged workbook
    // can lead it astray. It runs in a program of its own, so that whatever
    // such a file does ends there and the component only hears "damaged".
    const std::string reader = standInReader().empty() ? packageReader(path) : standInReader();
    const ReaderRun run = runReader(reader, path, timeLimit, whileWaiting);
    if (run.startError != 0)
        readerFailed(path, reader,
                     "could not be started: " + std::string(std::strerror(run.startError)));
    // A read that would never end is a loop on this file.
    if (run.timedOut)
        refuse(path,
               "reading it did not end within " + limitText(timeLimit) + "; it may be damaged");
    const int status = run.status;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // The processor time the program allows itself ran out: a loop too.
        if (signal == SIGXCPU)
            refuse(path,
                   "reading it took more processor time than any workbook needs; it may be "
                   "damaged");
        readerFailed(path, reader,
                     "ended by signal " + std::to_string(signal) + " (" +
                         std::string(::strsignal(signal)) + ") while reading it");
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const ReaderOutput out = readerOutput(run.output);
    if (!out.ours) {
        if (run.output.empty())
            readerFailed(path, reader,
                         "ended with status " + std::to_string(code) + " and answered nothing");
        readerFailed(path, reader,
                     "answered what is not a reading of a workbook (ended with status " +
                         std::to_string(code) + ")");
    }
    if (!out.matches())
        readerFailed(path, reader,
                     "is that of kestrum " + out.version + " (answer form " +
                         std::to_string(out.protocol) + "), not of this kestrum " + TDS_VERSION +
                         " (answer form " + std::to_string(kReaderProtocol) +
                         "): each version reads workbooks with its own reader program, installed "
                         "with it");
    if (code == kReadRefused) throw vb::VbError(kXlsUnreadable, out.body);
    if (code == kReadFailed)
        readerFailed(path, reader,
                     "failed while reading it" + (out.body.empty() ? "" : ": " + out.body));
    if (code != kReadWhole) readerFailed(path, reader, "ended with status " + std::to_string(code));
    if (out.body.empty())
        readerFailed(path, reader, "said it read the workbook but answered nothing of it");
    try {
        return deserialize(out.body);
    } catch (const std::exception&) {
        readerFailed(path, reader,
                     "answered a reading of the workbook that is cut short or garbled");
    }
}

int XlsWorkbook::sheetIndex(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (vb::EqualsIgnoreCase(names_[i], name)) return static_cast<int>(i);
    return -1;
}

vb::Variant XlsWorkbook::cell(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size()) || row < 1 || col < 1) return {};
    const Sheet& s = sheets_[static_cast<std::size_t>(sheet)];
    auto it =
        s.cells.find(cellKey(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)));
    return it == s.cells.end() ? vb::Variant() : it->second;
}

int XlsWorkbook::rowCount(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) return 0;
    return static_cast<int>(sheets_[static_cast<std::size_t>(sheet)].rows);
}

int XlsWorkbook::colCount(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) return 0;
    return sheets_[static_cast<std::size_t>(sheet)].cols;
}

}  // namespace tds::xls
