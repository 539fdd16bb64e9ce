// Reading one stream out of a compound file, trusting none of its numbers.
#include <algorithm>
#include <stdexcept>

#include "platform/grid/compound_file.h"

namespace tds::grid {

namespace {

// Extracts the bytes of one named stream from a compound file held in memory. The constructor
// checks the header, pads the file to whole sectors and flattens the allocation table into fat_;
// stream() then reads the directory, finds the name and follows the chain of sectors. Long streams
// lie in ordinary sectors, short ones in small sectors inside the root entry's own stream. Damage
// throws, while a missing name gives an empty optional. Sizes and sector numbers are checked
// before use, and chain walks are bounded so that a loop ends in an error.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// These slots start at 0x4C and take four bytes each, so they end at byte 512, the smallest header
// accepted.
constexpr std::uint32_t kHeaderDifatSlots = 109;
constexpr std::size_t kEntrySize = 128;

[[noreturn]] void damaged(const std::string& what) {
    throw std::runtime_error(what);
}

class Container {
  public:
    // The order matters: the length check covers the fixed header reads, and readFat needs the
    // sector size and count set before it.
    explicit Container(std::span<const std::uint8_t> file) : file_(file.begin(), file.end()) {
        static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0,
                                                      0xA1, 0xB1, 0x1A, 0xE1};
        if (file_.size() < 512 || !std::equal(std::begin(kSignature), std::end(kSignature),
                                              file_.begin()))
            damaged("it is not a compound file");
        major_ = u16(0x1A);
        const std::uint16_t shift = u16(0x1E);
        // Version 3 goes with 512-byte sectors and version 4 with 4096-byte ones. The 6 means
        // short sectors of 64 bytes, the size stream() counts on.
        if (u16(0x1C) != 0xFFFE || !((major_ == 3 && shift == 9) || (major_ == 4 && shift == 12)) ||
            u16(0x20) != 6)
            damaged("its header is damaged");
        sectorSize_ = std::size_t{1} << shift;
        // A last sector the writer cut short reads as if padded with zeros.
        file_.resize((file_.size() + sectorSize_ - 1) / sectorSize_ * sectorSize_);
        // Padding leaves at least one whole sector, so this cannot wrap below zero: 1000 bytes
        // with 512-byte sectors become 1024, which leaves one sector after the header.
        sectorCount_ = file_.size() / sectorSize_ - 1;  // the header takes the first one's place
        miniCutoff_ = u32(0x38);
        readFat();
    }

    // Scans the directory entries in stored order without following its tree, so a stream inside a
    // nested storage matches too, and the first match wins.
    std::optional<std::vector<std::uint8_t>> stream(std::u16string_view name) const {
        const std::vector<std::uint8_t> directory = chain(u32(0x30), std::nullopt, fat_);
        std::optional<Entry> root, wanted;
        for (std::size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
            Entry e = entry(directory, at);
            if (at == 0) {
                if (e.type != 5) damaged("its directory has no root");
                root = e;
            } else if (e.type == 2 && !wanted && sameName(e.name, name)) {
                wanted = e;
            }
        }
        if (!root) damaged("its directory is empty");
        if (!wanted) return std::nullopt;
        // An empty stream comes back as no bytes, since neither kind of chain walk takes a step
        // for size 0.
        if (wanted->size >= miniCutoff_) return chain(wanted->start, wanted->size, fat_);
        // A short stream lives in 64-byte sectors of the mini stream.
        const std::vector<std::uint8_t> ministream = chain(root->start, root->size, fat_);
        const std::vector<std::uint8_t> miniFatBytes = chain(u32(0x3C), std::nullopt, fat_);
        std::vector<std::uint32_t> miniFat;
        for (std::size_t at = 0; at + 4 <= miniFatBytes.size(); at += 4)
            miniFat.push_back(le32(miniFatBytes, at));
        std::vector<std::uint8_t> out;
        std::uint32_t id = wanted->start;
        for (std::size_t count = 0; out.size() < wanted->size; ++count) {
            const std::size_t at = std::size_t{id} * 64;
            // The id is checked before miniFat is indexed, and the count stops a chain that loops.
            // A chain that ends before the size is reached fails here too.
            if (id >= miniFat.size() || count > miniFat.size() || at + 64 > ministream.size())
                damaged("a short stream's sector chain is damaged");
            out.insert(out.end(), ministream.begin() + static_cast<std::ptrdiff_t>(at),
                       ministream.begin() + static_cast<std::ptrdiff_t>(at + 64));
            id = miniFat[id];
        }
        // Whole sectors were copied, so a 100-byte stream has gathered 128 bytes and is cut back.
        out.resize(wanted->size);
        return out;
    }

  private:
    struct Entry {
        std::u16string name;
        std::uint8_t type = 0;
        std::uint32_t start = kEndOfChain;
        std::uint64_t size = 0;
    };

    // Does no bounds check of its own: the caller must keep both bytes inside the file.
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(file_[at] | (file_[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) const { return le32(file_, at); }
    template <class Bytes>
    static std::uint32_t le32(const Bytes& b, std::size_t at) {
        // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more would
        // not fit a signed int.
        return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
               (static_cast<std::uint32_t>(b[at + 2]) << 16) |
               (static_cast<std::uint32_t>(b[at + 3]) << 24);
    }

    // One whole sector; a sector the file does not hold whole is damage.
    std::span<const std::uint8_t> sector(std::uint32_t id) const {
        if (id >= sectorCount_) damaged("a sector number points outside the file");
        // Sector 0 comes right after the header, so its bytes start one sector into the file.
        return std::span<const std::uint8_t>(file_).subspan((std::size_t{id} + 1) * sectorSize_,
                                                           sectorSize_);
    }

    // Gathers the numbers of the table's sectors first, from the header and then from linked list
    // sectors, and afterwards joins the contents of those sectors in that order.
    void readFat() {
        const std::uint32_t fatSectors = u32(0x2C);
        if (fatSectors > sectorCount_) damaged("its allocation table is larger than the file");
        std::vector<std::uint32_t> fatIds;
        for (std::uint32_t i = 0; i < kHeaderDifatSlots && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(u32(0x4C + 4 * i));
        std::uint32_t difat = u32(0x44);
        for (std::size_t hops = 0; fatIds.size() < fatSectors; ++hops) {
            if (hops > sectorCount_) damaged("its allocation table's list runs in a circle");
            const auto s = sector(difat);
            // The last slot of a list sector holds the number of the next one, so a 512-byte
            // sector lists 127 table sectors.
            const std::size_t slots = sectorSize_ / 4 - 1;
            for (std::size_t i = 0; i < slots && fatIds.size() < fatSectors; ++i)
                fatIds.push_back(le32(s, 4 * i));
            difat = le32(s, 4 * slots);
        }
        for (std::uint32_t id : fatIds) {
            const auto s = sector(id);
            // The order of appending makes the position in fat_ the sector number; a 512-byte
            // sector adds 128 entries.
            for (std::size_t at = 0; at < sectorSize_; at += 4) fat_.push_back(le32(s, at));
        }
    }

    // The bytes of a sector chain: `size` of them when given (the chain must
    // hold that many), else every sector up to the end of the chain.
    std::vector<std::uint8_t> chain(std::uint32_t id, std::optional<std::uint64_t> size,
                                    const std::vector<std::uint32_t>& table) const {
        std::vector<std::uint8_t> out;
        // Checked before the reserve, so that a false size cannot ask for a huge allocation.
        if (size && *size > file_.size()) damaged("a stream is longer than the file");
        if (size) out.reserve(static_cast<std::size_t>(*size) + sectorSize_);
        for (std::size_t count = 0; size ? out.size() < *size : id != kEndOfChain; ++count) {
            // A chain that takes more steps than there are sectors must have visited one twice.
            if (id >= table.size() || count >= sectorCount_)
                damaged("a sector chain is broken or runs in a circle");
            const auto s = sector(id);
            out.insert(out.end(), s.begin(), s.end());
            id = table[id];
        }
        if (size) out.resize(static_cast<std::size_t>(*size));
        return out;
    }

    Entry entry(const std::vector<std::uint8_t>& dir, std::size_t at) const {
        Entry e;
        const std::size_t nameBytes = static_cast<std::size_t>(dir[at + 64] | (dir[at + 65] << 8));
        e.type = dir[at + 66];
        // An unused slot returns before the name check, so leftovers in its length field are not
        // taken for damage.
        if (e.type == 0) return e;
        // The name field is 64 bytes long, with its length stored right after it; the limit keeps
        // the loop below inside the field.
        if (nameBytes > 64 || nameBytes % 2 != 0) damaged("a directory entry is damaged");
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
            e.name += static_cast<char16_t>(dir[at + i] | (dir[at + i + 1] << 8));
        // The stored length counts the closing zero, which must go before names are compared: a
        // four-letter name is stored as 10 bytes.
        if (!e.name.empty() && e.name.back() == u'\0') e.name.pop_back();
        e.start = le32(dir, at + 116);
        e.size = le32(dir, at + 120);
        // Version 3 sizes have 32 bits, so the upper half is read for version 4 alone.
        if (major_ == 4) e.size |= static_cast<std::uint64_t>(le32(dir, at + 124)) << 32;
        return e;
    }

    // Folds only a to z; other letters must match exactly.
    static bool sameName(const std::u16string& a, std::u16string_view b) {
        auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (up(a[i]) != up(b[i])) return false;
        return true;
    }

    // An own copy, as it gets padded. sector() hands out views into it, so it must not be resized
    // once reading has begun.
    std::vector<std::uint8_t> file_;
    std::uint16_t major_ = 3;
    std::size_t sectorSize_ = 512;
    std::size_t sectorCount_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    // Entry n holds the number of the sector that follows sector n in its chain.
    std::vector<std::uint32_t> fat_;
};

}  // namespace

// Copies and parses the file anew on each call; the result owns its bytes and does not depend on
// `file` afterwards.
std::optional<std::vector<std::uint8_t>> readCompoundStream(std::span<const std::uint8_t> file,
                                                            std::u16string_view name) {
    return Container(file).stream(name);
}

}  // namespace tds::grid
