#include "platform/xls/xls_reader.h"

#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/os/files.h"
#include "platform/vb/date.h"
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

}  // namespace tds::xls
