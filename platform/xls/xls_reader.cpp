#include "platform/xls/xls_reader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>

#include "platform/os/files.h"
#include "platform/vb/date.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "platform/xls/compound_file.h"
#include "platform/xls/xls_structure.h"

namespace tds::xls {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw vb::VbError(kXlsUnreadable,
                      "The file " + path + " cannot be read as an Excel workbook: " + why);
}

class Handle {
  public:
    explicit Handle(const void* h) : h_(h) {}
    ~Handle() {
        if (h_) freexl_close(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return h_; }

  private:
    const void* h_;
};

std::uint64_t cellKey(std::uint32_t row, std::uint32_t col) {
    return (static_cast<std::uint64_t>(row) << 16) | col;
}

// A date as Excel keeps it ("yyyy-mm-dd", with a time after a blank) in the
// day-first text form the windows read.
vb::Variant dateValue(const char* text) {
    if (!text) return {};
    if (auto d = vb::parseDate(text)) return vb::Variant(vb::dateText(*d));
    return vb::Variant(std::string(text));
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What `read` reads of the file, or the file refused with the reason it
// could not be read.
template <class Read>
std::string readOrRefuse(const std::string& path, Read read) {
    try {
        return read();
    } catch (const vb::VbError& e) {
        refuse(path, e.description());
    }
}

// A size in the words of a file's properties: "2.0 GB", "70.5 MB".
std::string sizeText(std::uint64_t bytes) {
    const bool gigabytes = bytes >= (std::uint64_t{1} << 30);
    char number[32];
    std::snprintf(
        number, sizeof number, "%.1f",
        static_cast<double>(bytes) / static_cast<double>(gigabytes ? 1u << 30 : 1u << 20));
    std::string text = number;
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text + (gigabytes ? " GB" : " MB");
}

// The file's bytes as the structure check reads them: mapped, not copied, so
// that only the parts the container's chains lead to are read from the disk
// and held, and a file padded past its workbook costs nothing for the padding.
class MappedFile {
  public:
    MappedFile(const std::string& path, std::uint64_t size) : size_(size) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) refuse(path, std::strerror(errno));
        void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        const int error = errno;
        ::close(fd);
        if (at == MAP_FAILED) refuse(path, std::strerror(error));
        at_ = static_cast<const std::uint8_t*>(at);
    }
    ~MappedFile() { ::munmap(const_cast<std::uint8_t*>(at_), size_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::span<const std::uint8_t> bytes() const { return {at_, size_}; }

  private:
    const std::uint8_t* at_ = nullptr;
    std::size_t size_;
};

// Refuses a file of another kind by its first bytes and a file larger than
// a declaration workbook by its size, before the rest of it is read (a large
// file would otherwise be read whole first), then a workbook whose container
// or record structure is damaged anywhere. Returns the workbook to read in
// place of the file: its workbook stream as the check read it, in a
// container of the check's making (xls_structure.h).
std::vector<std::uint8_t> checkStructure(const std::string& path) {
    const std::string first =
        readOrRefuse(path, [&] { return os::readFileStart(path, kCompoundSignatureSize); });
    if (!beginsAsCompoundFile(bytesOf(first)))
        refuse(path, "it is not an Excel 97-2003 workbook (.xls)");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) refuse(path, std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > kMaxWorkbookBytes) {
        const std::string most = sizeText(kMaxWorkbookBytes);
        std::string is = sizeText(size);
        // Rounded to the same figure as the limit, the size is told as the
        // limit and the bytes beyond it, so that it reads as the larger.
        if (is == most) {
            const std::uint64_t beyond = size - kMaxWorkbookBytes;
            is = most + " and " + std::to_string(beyond) + (beyond == 1 ? " byte" : " bytes");
        }
        refuse(path, "it is " + is + ", larger than a declaration workbook can be (" + most +
                         " at most)");
    }
    const MappedFile file(path, size);
    XlsStructure checked = checkXlsStructure(file.bytes());
    if (!checked.problem.empty()) refuse(path, checked.problem);
    return std::move(checked.workbook);
}

// The workbook the check handed back, as a file the library opens by name:
// one in memory only, gone when it is closed.
class WorkbookInMemory {
  public:
    WorkbookInMemory(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        fd_ = ::memfd_create("workbook", MFD_CLOEXEC);
        if (fd_ < 0) refuse(path, std::strerror(errno));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) refuse(path, std::strerror(n < 0 ? errno : EIO));
            done += static_cast<std::size_t>(n);
        }
    }
    ~WorkbookInMemory() {
        if (fd_ >= 0) ::close(fd_);
    }
    WorkbookInMemory(const WorkbookInMemory&) = delete;
    WorkbookInMemory& operator=(const WorkbookInMemory&) = delete;
    std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_ = -1;
};

}  // namespace

XlsWorkbook XlsWorkbook::readHere(const std::string& path) {
    const WorkbookInMemory inMemory(path, checkStructure(path));
    const std::string read = inMemory.name();
    const void* raw = nullptr;
    const int opened = freexl_open(read.c_str(), &raw);
    Handle handle(raw);
    if (opened != FREEXL_OK || !raw) refuse(path, "it is not a workbook, or it is damaged");
    unsigned int info = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK)
        refuse(path, "it is damaged");
    if (info == FREEXL_BIFF_OBFUSCATED) refuse(path, "it is protected by a password");
    unsigned int count = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        refuse(path, "its sheets cannot be listed");
    XlsWorkbook book;
    for (unsigned int s = 0; s < count; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(raw, static_cast<unsigned short>(s), &name) != FREEXL_OK)
            refuse(path, "a sheet has no readable name");
        if (freexl_select_active_worksheet(raw, static_cast<unsigned short>(s)) != FREEXL_OK)
            refuse(path, "a sheet cannot be opened");
        Sheet sheet;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(raw, &rows, &cols) != FREEXL_OK)
            refuse(path, "a sheet's size cannot be read");
        if (rows > 65536 || cols > 256) refuse(path, "a sheet is larger than a workbook allows");
        sheet.rows = rows;
        sheet.cols = cols;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(raw, r, c, &value) != FREEXL_OK)
                    refuse(path, "a cell cannot be read");
                vb::Variant v;
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        v = vb::Variant(static_cast<double>(value.value.int_value));
                        break;
                    case FREEXL_CELL_DOUBLE:
                        v = vb::Variant(value.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        if (value.value.text_value)
                            v = vb::Variant(std::string(value.value.text_value));
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        v = dateValue(value.value.text_value);
                        break;
                    default:
                        break;
                }
                if (!v.isEmpty()) sheet.cells.emplace(cellKey(r + 1, c + 1u), std::move(v));
            }
        }
        book.names_.push_back(name ? name : "");
        book.sheets_.push_back(std::move(sheet));
    }
    return book;
}

namespace {

// The workbook crosses from the reading process in a plain form: counts and
// lengths as 8-byte numbers, then the bytes.
void putNumber(std::string& out, std::uint64_t n) {
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}
void putText(std::string& out, const std::string& text) {
    putNumber(out, text.size());
    out += text;
}

class Input {
  public:
    explicit Input(const std::string& data) : data_(data) {}
    std::uint64_t number() {
        std::uint64_t n = 0;
        need(sizeof n);
        std::memcpy(&n, data_.data() + at_, sizeof n);
        at_ += sizeof n;
        return n;
    }
    std::string text() {
        const std::uint64_t n = number();
        need(n);
        std::string t = data_.substr(at_, n);
        at_ += n;
        return t;
    }
    char byte() {
        need(1);
        return data_[at_++];
    }
    double real() {
        double d = 0;
        need(sizeof d);
        std::memcpy(&d, data_.data() + at_, sizeof d);
        at_ += sizeof d;
        return d;
    }
    bool done() const { return at_ == data_.size(); }

  private:
    void need(std::uint64_t n) const {
        if (n > data_.size() - at_) throw std::runtime_error("short");
    }
    const std::string& data_;
    std::size_t at_ = 0;
};

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string XlsWorkbook::serialize() const {
    std::string out;
    putNumber(out, names_.size());
    for (std::size_t s = 0; s < names_.size(); ++s) {
        const Sheet& sheet = sheets_[s];
        putText(out, names_[s]);
        putNumber(out, sheet.rows);
        putNumber(out, sheet.cols);
        putNumber(out, sheet.cells.size());
        for (const auto& [key, value] : sheet.cells) {
            putNumber(out, key);
            if (value.isString()) {
                out += 'S';
                putText(out, value.toString());
            } else {
                out += 'D';
                const double d = value.toDouble();
                out.append(reinterpret_cast<const char*>(&d), sizeof d);
            }
        }
    }
    return out;
}

XlsWorkbook XlsWorkbook::deserialize(const std::string& data) {
    Input in(data);
    XlsWorkbook book;
    const std::uint64_t sheets = in.number();
    if (sheets > 65535) throw std::runtime_error("sheets");
    for (std::uint64_t s = 0; s < sheets; ++s) {
        book.names_.push_back(in.text());
        Sheet sheet;
        const std::uint64_t rows = in.number(), cols = in.number(), cells = in.number();
        if (rows > 65536 || cols > 256 || cells > rows * cols) throw std::runtime_error("size");
        sheet.rows = static_cast<std::uint32_t>(rows);
        sheet.cols = static_cast<std::uint16_t>(cols);
        for (std::uint64_t c = 0; c < cells; ++c) {
            const std::uint64_t key = in.number();
            const char kind = in.byte();
            if (kind == 'S')
                sheet.cells.emplace(key, vb::Variant(in.text()));
            else if (kind == 'D')
                sheet.cells.emplace(key, vb::Variant(in.real()));
            else
                throw std::runtime_error("kind");
        }
        book.sheets_.push_back(std::move(sheet));
    }
    if (!in.done()) throw std::runtime_error("trailing");
    return book;
}

namespace {

XlsWorkbook::ReadingHook readingHook = nullptr;

// How often a waiting window's events are let through while it waits.
constexpr int kWaitingTurnMs = 40;

// What the reading process wrote until it closed its end, or nothing when the
// time limit came first. `whileWaiting` runs at once and between the turns.
std::optional<std::string> readUntilClosed(int fd, std::chrono::milliseconds limit,
                                           const std::function<void()>& whileWaiting) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    std::string data;
    char buffer[65536];
    for (;;) {
        if (whileWaiting) whileWaiting();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        const long long turn = whileWaiting ? kWaitingTurnMs : 60000;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), turn)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return data;
        if (ready == 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// The reader program's exit statuses: what it wrote is the workbook, the
// reason the file was refused, or nothing usable.
constexpr int kReadWhole = 0;
constexpr int kReadRefused = 2;
constexpr int kReadFailed = 3;
constexpr int kReadNotWritten = 4;
constexpr int kReaderNotStarted = 127;

// A marker of this file's code, to find the program or library it was
// linked into.
void whereThisCodeLies() {}

}  // namespace

void XlsWorkbook::setReadingHook(ReadingHook hook) {
    readingHook = hook;
}

int XlsWorkbook::readForCaller(const std::string& path, int fd) {
    int code = kReadWhole;
    std::string out;
    try {
        out = readHere(path).serialize();
    } catch (const vb::VbError& e) {
        out = e.description();
        code = kReadRefused;
    } catch (...) {
        out.clear();
        code = kReadFailed;
    }
    return writeAll(fd, out) ? code : kReadNotWritten;
}

std::vector<std::string> XlsWorkbook::readerProgramPlaces(const std::string& module) {
    namespace fs = std::filesystem;
    const fs::path place = TDS_XLS_READER_PLACE;
    if (place.is_absolute()) return {place.string()};
    std::vector<std::string> places;
    fs::path folder = fs::path(module).parent_path();
    for (;;) {
        places.push_back((folder / place).string());
        if (!folder.has_relative_path()) break;
        folder = folder.parent_path();
    }
    return places;
}

std::string XlsWorkbook::readerProgram(std::string& lookedFor) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The file this code was linked into: a library, or the program itself.
    fs::path module;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&whereThisCodeLies), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/')
        module = info.dli_fname;
    else
        module = fs::read_symlink("/proc/self/exe", ec);
    lookedFor.clear();
    for (const std::string& place : readerProgramPlaces(fs::weakly_canonical(module, ec))) {
        if (::access(place.c_str(), X_OK) == 0 && fs::is_regular_file(place, ec)) return place;
        if (!lookedFor.empty()) lookedFor += ", ";
        lookedFor += place;
    }
    return {};
}

XlsWorkbook XlsWorkbook::open(const std::string& path, std::chrono::milliseconds timeLimit,
                              const std::function<void()>& whileWaiting) {
    // libfreexl reads the file's own lengths and offsets; a damaged workbook
    // can lead it astray. It runs in a program of its own, so that whatever
    // such a file does ends there and the component only hears "damaged".
    // The program is started anew (not a copy of this process, whose other
    // threads may hold locks the copy would wait on for ever).
    std::string lookedFor;
    std::string reader = readerProgram(lookedFor);
    if (reader.empty())
        throw vb::VbError(kXlsUnreadable, "The file " + path +
                                              " cannot be read: the workbook reader program "
                                              "kestrum-xls-read is not installed (looked for " +
                                              lookedFor + ")");
    // Everything the child needs is made before it is started: between its
    // start and the program it runs, it makes only async-signal-safe calls.
    std::string argument = path;
    char* const arguments[] = {reader.data(), argument.data(), nullptr};
    const ReadingHook hook = readingHook;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) refuse(path, std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        refuse(path, std::strerror(errno));
    }
    if (pid == 0) {
        // The pipe's end becomes the program's output (dup2 clears the
        // close-on-exec flag of the copy; a pipe already on 1 keeps it).
        if (fds[1] == STDOUT_FILENO) {
            if (::fcntl(fds[1], F_SETFD, 0) != 0) _exit(kReaderNotStarted);
        } else if (::dup2(fds[1], STDOUT_FILENO) < 0) {
            _exit(kReaderNotStarted);
        }
        if (hook) hook(path);
        ::execv(arguments[0], arguments);
        _exit(kReaderNotStarted);
    }
    ::close(fds[1]);
    auto endReading = [&](bool stop) {
        ::close(fds[0]);
        if (stop) ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    };
    std::optional<std::string> read;
    try {
        read = readUntilClosed(fds[0], timeLimit, whileWaiting);
    } catch (...) {
        // What the waiting window's events raised ends the reading too.
        endReading(true);
        throw;
    }
    // A read that would never end is a loop on this file.
    const int status = endReading(!read);
    if (!read) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count();
        refuse(path, "reading it did not end within " +
                         (seconds > 0 ? std::to_string(seconds) + " seconds"
                                      : std::to_string(timeLimit.count()) + " milliseconds") +
                         "; it may be damaged");
    }
    const std::string& data = *read;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kReadRefused)
        throw vb::VbError(kXlsUnreadable, data);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kReaderNotStarted)
        refuse(path, "the workbook reader program " + reader + " could not be started");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kReadWhole) refuse(path, "it is damaged");
    try {
        return deserialize(data);
    } catch (const std::exception&) {
        refuse(path, "it is damaged");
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
