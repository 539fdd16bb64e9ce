// Laid-out pages kept in a private temporary file, to be read back in any
// order.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/os/temp_files.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

namespace tds::report {

namespace {

ReportError storeFailed(const std::string& why) {
    return ReportError("The report's pages cannot be kept in a temporary file: " + why);
}

// An unnamed file in the run's private folder: nobody else can open it, and
// it is gone once closed, however the run ends.
std::FILE* unnamedFile() {
    const std::string folder = os::privateTempFolder();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a private file, unlinked at once.
        const std::optional<std::string> path = os::createTempFile("pages-");
        if (!path) throw storeFailed("none could be made in " + folder);
        fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
        // The error is saved before the unlink, which may overwrite errno. Unlinking takes away
        // only the name: the open descriptor keeps the file's contents until it is closed.
        const int error = errno;
        ::unlink(path->c_str());
        if (fd < 0) throw storeFailed(std::strerror(error));
    }
    // From here the stream owns the descriptor, and fclose closes both. Where fdopen fails, the
    // descriptor is still ours to close.
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        const int error = errno;
        ::close(fd);
        throw storeFailed(std::strerror(error));
    }
    return file;
}

// Values go out as their bytes in memory, with no type or field marks, so a Reader must ask for
// the same types in the same order.
class Writer {
  public:
    explicit Writer(std::FILE* file) : file_(file) {}
    template <class T>
    void put(T value) {
        raw(&value, sizeof value);
    }
    void put(const std::string& text) {
        // The length goes before the bytes, with no terminator: "Head" takes 4 + 4 bytes, an empty
        // text just the 4 of its length.
        put(static_cast<std::uint32_t>(text.size()));
        raw(text.data(), text.size());
    }

  private:
    void raw(const void* data, std::size_t size) {
        if (size > 0 && std::fwrite(data, 1, size, file_) != size)
            throw storeFailed(std::strerror(errno));
    }
    std::FILE* file_;
};

class Reader {
  public:
    explicit Reader(std::FILE* file) : file_(file) {}
    template <class T>
    T get() {
        T value{};
        raw(&value, sizeof value);
        return value;
    }
    std::string text() {
        std::string text(get<std::uint32_t>(), '\0');
        raw(text.data(), text.size());
        return text;
    }

  private:
    void raw(void* data, std::size_t size) {
        // A short read sets errno only on a real error; at the end of the file ferror is false and
        // the message says so.
        if (size > 0 && std::fread(data, 1, size, file_) != size)
            throw storeFailed(std::ferror(file_) ? std::strerror(errno) : "the file ends early");
    }
    std::FILE* file_;
};

}  // namespace

PageStore::PageStore() : file_(unnamedFile()) {}

PageStore::~PageStore() {
    std::fclose(file_);
}

void PageStore::add(const Page& page) {
    // Reading a page leaves the position inside the file, and a stream open for both needs a seek
    // between reading and writing.
    if (std::fseek(file_, 0, SEEK_END) != 0) throw storeFailed(std::strerror(errno));
    const long at = std::ftell(file_);
    Writer out(file_);
    out.put(static_cast<std::uint32_t>(page.marks.size()));
    for (const std::string& mark : page.marks) out.put(mark);
    out.put(static_cast<std::uint32_t>(page.items.size()));
    for (const PageItem& it : page.items) {
        out.put(static_cast<std::uint8_t>(it.kind));
        for (double v : {it.x, it.y, it.w, it.h, it.font.size, it.lineWidth}) out.put(v);
        out.put(it.text);
        // One bit each: 1 bold, 2 italic, 4 mark, 8 fill present. A bold, marked item with a fill
        // gives 1 + 4 + 8 = 13.
        out.put(static_cast<std::uint8_t>(it.font.bold | (it.font.italic << 1) | (it.mark << 2) |
                                          (it.fill.has_value() << 3)));
        out.put(static_cast<std::uint8_t>(it.align));
        out.put(static_cast<std::uint32_t>(it.fill.value_or(0)));
    }
    if (std::fflush(file_) != 0) throw storeFailed(std::strerror(errno));
    // The offset is noted only once the flush has succeeded, so a page that failed halfway is
    // never counted or read back.
    offsets_.push_back(at);
}

// Counts from 0, while the message counts from 1: with four pages kept, page(4) is refused as page
// 5. Though const, it moves the file position that add shares.
Page PageStore::page(long index) const {
    if (index < 0 || index >= size())
        throw ReportError("The report's kept pages hold no page " + std::to_string(index + 1));
    if (std::fseek(file_, offsets_[index], SEEK_SET) != 0) throw storeFailed(std::strerror(errno));
    Reader in(file_);
    Page page;
    page.marks.resize(in.get<std::uint32_t>());
    for (std::string& mark : page.marks) mark = in.text();
    page.items.resize(in.get<std::uint32_t>());
    for (PageItem& it : page.items) {
        it.kind = static_cast<PageItem::Kind>(in.get<std::uint8_t>());
        for (double* v : {&it.x, &it.y, &it.w, &it.h, &it.font.size, &it.lineWidth})
            *v = in.get<double>();
        it.text = in.text();
        const auto flags = in.get<std::uint8_t>();
        it.font.bold = flags & 1;
        it.font.italic = flags & 2;
        it.mark = flags & 4;
        it.align = static_cast<Align>(in.get<std::uint8_t>());
        // Read even where the item has no fill, since add writes 0 then; skipping it would shift
        // every later item by four bytes. The flag tells a fill of 0 from none.
        const auto fill = in.get<std::uint32_t>();
        if (flags & 8) it.fill = fill;
    }
    return page;
}

}  // namespace tds::report
