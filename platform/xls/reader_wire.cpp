#include "platform/xls/reader_wire.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/vb/vb_error.h"
#include "platform/xls/xls_reader.h"

namespace tds::xls {

namespace {

constexpr std::string_view kHeaderStart = "kestrum-xls-read ";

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

std::string readerHeader() {
    return std::string(kHeaderStart) + std::to_string(kReaderProtocol) + " " + TDS_VERSION + "\n";
}

bool ReaderOutput::matches() const {
    return ours && protocol == kReaderProtocol && version == TDS_VERSION;
}

ReaderOutput readerOutput(const std::string& data) {
    ReaderOutput out;
    const std::size_t end = data.find('\n');
    // A first line of a sensible length only.
    if (!data.starts_with(kHeaderStart) || end == std::string::npos || end > 80) return out;
    const std::string line = data.substr(kHeaderStart.size(), end - kHeaderStart.size());
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0 || blank + 1 == line.size()) return out;
    for (std::size_t i = 0; i < blank; ++i)
        if (line[i] < '0' || line[i] > '9') return out;
    out.ours = true;
    out.protocol = blank <= 6 ? std::stoi(line.substr(0, blank)) : -1;
    out.version = line.substr(blank + 1);
    out.body = data.substr(end + 1);
    return out;
}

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

int XlsWorkbook::readForCaller(const std::string& path, int fd) {
    int code = kReadWhole;
    std::string out = readerHeader();
    try {
        out += readHere(path).serialize();
    } catch (const vb::VbError& e) {
        out += e.description();
        code = kReadRefused;
    } catch (const std::bad_alloc&) {
        // The reader's memory is bounded (xls_read_program.cpp): a file that
        // needs more than a declaration workbook can is refused as such.
        out += "The file " + path +
               " cannot be read as an Excel workbook: reading it needs more memory than a "
               "declaration workbook can";
        code = kReadRefused;
    } catch (const std::exception& e) {
        out += e.what();
        code = kReadFailed;
    } catch (...) {
        code = kReadFailed;
    }
    return writeAll(fd, out) ? code : kReadNotWritten;
}

}  // namespace tds::xls
