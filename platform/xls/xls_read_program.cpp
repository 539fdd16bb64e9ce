// kestrum-xls-read <file>: reads an Excel 97-2003 workbook and writes what
// it holds (or why it was refused) to its output, for the component that
// started it. The component reads every workbook through this program, so
// that a damaged file can lead the reading library astray only here.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "platform/xls/reader_wire.h"
#include "platform/xls/xls_reader.h"

namespace {

// The memory this program may take: a few times what the largest workbook
// taken (64 MB) needs while it is read, so that only a file that leads the
// library astray meets it, long before the clerk's machine runs short.
// (Unused in a sanitized build, which leaves the memory unbounded.)
[[maybe_unused]] constexpr std::uint64_t kReaderMemoryBytes = std::uint64_t{2} << 30;

// Bounds the program's own memory and processor time. A program built
// with AddressSanitizer reserves terabytes of address space for its own
// books: its memory is left unbounded.
bool boundItself() {
    const auto seconds = static_cast<rlim_t>(
        std::chrono::duration_cast<std::chrono::seconds>(tds::xls::kXlsReadTimeLimit).count());
    const rlimit time{seconds, seconds + 5};
    if (::setrlimit(RLIMIT_CPU, &time) != 0) return false;
#if !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TDS_READER_SANITIZED
#endif
#endif
#else
#define TDS_READER_SANITIZED
#endif
#ifndef TDS_READER_SANITIZED
    const rlimit memory{kReaderMemoryBytes, kReaderMemoryBytes};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) return false;
#endif
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return tds::xls::kReadUsage;
    if (!boundItself()) return tds::xls::kReadFailed;
    return tds::xls::XlsWorkbook::readForCaller(argv[1], STDOUT_FILENO);
}
