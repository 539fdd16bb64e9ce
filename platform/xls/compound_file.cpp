// The compound-file container: sector allocation, mini stream, directory tree;
// and reading one stream back out of such a file, trusting none of its numbers.
#include "platform/xls/compound_file.h"

#include <algorithm>
#include <stdexcept>

namespace tds::xls {

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;  // 128
constexpr std::uint32_t kHeaderDifatSlots = 109;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// The one reason for every chain that comes back to a sector it passed.
constexpr const char* kCircle = "a sector chain runs in a circle";
constexpr std::uint8_t kSignature[kCompoundSignatureSize] = {0xD0, 0xCF, 0x11, 0xE0,
                                                             0xA1, 0xB1, 0x1A, 0xE1};

std::uint32_t sectorsFor(std::size_t bytes, std::uint32_t sectorSize) {
    return static_cast<std::uint32_t>((bytes + sectorSize - 1) / sectorSize);
}

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

char16_t upper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// The directory's order: shorter names first, then code unit by code unit upper-cased.
bool nameLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    }
    return false;
}

struct DirEntry {
    std::u16string name;
    std::uint8_t type = 0;   // 0 unused, 2 stream, 5 root
    std::uint8_t color = 1;  // 0 red, 1 black
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    std::uint32_t start = kEndOfChain;
    std::uint32_t size = 0;
};

// Builds a balanced tree over entries[lo, hi) (sorted) and returns its root.
// Every level above the last is complete, so colouring the nodes of the last,
// incomplete level red keeps the black height equal on every path.
std::uint32_t buildTree(std::vector<DirEntry>& entries, const std::vector<std::uint32_t>& sorted,
                        int lo, int hi, int depth, int fullLevels) {
    if (lo >= hi) return kNoStream;
    int mid = lo + (hi - lo) / 2;
    std::uint32_t id = sorted[static_cast<std::size_t>(mid)];
    DirEntry& e = entries[id];
    e.color = depth >= fullLevels ? 0 : 1;
    e.left = buildTree(entries, sorted, lo, mid, depth + 1, fullLevels);
    entries[id].right = buildTree(entries, sorted, mid + 1, hi, depth + 1, fullLevels);
    return id;
}

// ---------------------------------------------------------------- reading

constexpr std::size_t kEntrySize = 128;

[[noreturn]] void damaged(const std::string& what) {
    throw std::runtime_error(what);
}

// The file is looked at where its chains lead and nowhere else: it is never
// copied whole, so a file padded far past its streams costs nothing for the
// padding.
class Container {
  public:
    explicit Container(std::span<const std::uint8_t> file) : file_(file) {
        if (file_.size() < 512 || !beginsAsCompoundFile(file_))
            damaged("it is not a compound file");
        major_ = u16(0x1A);
        const std::uint16_t shift = u16(0x1E);
        if (u16(0x1C) != 0xFFFE || !((major_ == 3 && shift == 9) || (major_ == 4 && shift == 12)) ||
            u16(0x20) != 6)
            damaged("its header is damaged");
        sectorSize_ = std::size_t{1} << shift;
        // A last sector the writer cut short reads as if padded with zeros.
        const std::size_t sectors = (file_.size() + sectorSize_ - 1) / sectorSize_;
        if (file_.size() % sectorSize_ != 0) {
            cutSector_.assign(
                file_.begin() + static_cast<std::ptrdiff_t>((sectors - 1) * sectorSize_),
                file_.end());
            cutSector_.resize(sectorSize_, 0);
        }
        sectorCount_ = sectors - 1;  // the header takes the first one's place
        miniCutoff_ = u32(0x38);
        readFat();
    }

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
        if (wanted->size >= miniCutoff_) return chain(wanted->start, wanted->size, fat_);
        // A short stream lives in 64-byte sectors of the mini stream.
        const std::vector<std::uint8_t> ministream = chain(root->start, root->size, fat_);
        const std::vector<std::uint8_t> miniFatBytes = chain(u32(0x3C), std::nullopt, fat_);
        std::vector<std::uint32_t> miniFat;
        for (std::size_t at = 0; at + 4 <= miniFatBytes.size(); at += 4)
            miniFat.push_back(le32(miniFatBytes, at));
        std::vector<std::uint8_t> out;
        std::vector<bool> visited(miniFat.size());
        std::uint32_t id = wanted->start;
        for (; out.size() < wanted->size; id = miniFat[id]) {
            const std::size_t at = std::size_t{id} * 64;
            if (id >= miniFat.size() || at + 64 > ministream.size())
                damaged("a short stream's sector chain is damaged");
            if (visited[id]) damaged(kCircle);
            visited[id] = true;
            out.insert(out.end(), ministream.begin() + static_cast<std::ptrdiff_t>(at),
                       ministream.begin() + static_cast<std::ptrdiff_t>(at + 64));
        }
        if (leadsBack(id, visited)) damaged(kCircle);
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

    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(file_[at] | (file_[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) const { return le32(file_, at); }
    template <class Bytes>
    static std::uint32_t le32(const Bytes& b, std::size_t at) {
        return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
               (static_cast<std::uint32_t>(b[at + 2]) << 16) |
               (static_cast<std::uint32_t>(b[at + 3]) << 24);
    }

    // One whole sector; a sector the file does not hold whole is damage.
    std::span<const std::uint8_t> sector(std::uint32_t id) const {
        if (id >= sectorCount_) damaged("a sector number points outside the file");
        const std::size_t at = (std::size_t{id} + 1) * sectorSize_;
        if (at + sectorSize_ > file_.size()) return cutSector_;
        return file_.subspan(at, sectorSize_);
    }

    void readFat() {
        const std::uint32_t fatSectors = u32(0x2C);
        if (fatSectors > sectorCount_) damaged("its allocation table is larger than the file");
        std::vector<std::uint32_t> fatIds;
        for (std::uint32_t i = 0; i < kHeaderDifatSlots && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(u32(0x4C + 4 * i));
        std::uint32_t difat = u32(0x44);
        for (std::size_t hops = 0; fatIds.size() < fatSectors; ++hops) {
            if (hops > sectorCount_) damaged(kCircle);
            const auto s = sector(difat);
            const std::size_t slots = sectorSize_ / 4 - 1;
            for (std::size_t i = 0; i < slots && fatIds.size() < fatSectors; ++i)
                fatIds.push_back(le32(s, 4 * i));
            difat = le32(s, 4 * slots);
        }
        for (std::uint32_t id : fatIds) {
            const auto s = sector(id);
            for (std::size_t at = 0; at < sectorSize_; at += 4) fat_.push_back(le32(s, at));
        }
    }

    // Whether the entry after a chain's last sector goes back to a sector the
    // chain passed (the last one itself included).
    static bool leadsBack(std::uint32_t next, const std::vector<bool>& visited) {
        return next < visited.size() && visited[next];
    }

    // The bytes of a sector chain: `size` of them when given (the chain must
    // hold that many), else every sector up to the end of the chain. A chain
    // that comes back to a sector it passed runs in a circle, whether or not
    // it has the bytes it needs by then (its last sector's entry pointing
    // back, at itself or an earlier sector, as well): read on, it would repeat
    // the same sectors as if they were the stream's next ones.
    std::vector<std::uint8_t> chain(std::uint32_t id, std::optional<std::uint64_t> size,
                                    const std::vector<std::uint32_t>& table) const {
        std::vector<std::uint8_t> out;
        if (size && *size > (sectorCount_ + 1) * sectorSize_)
            damaged("a stream is longer than the file");
        if (size) out.reserve(static_cast<std::size_t>(*size) + sectorSize_);
        std::vector<bool> visited(table.size());
        while (size ? out.size() < *size : id != kEndOfChain) {
            if (id >= table.size()) damaged("a sector chain is broken");
            if (visited[id]) damaged(kCircle);
            visited[id] = true;
            const auto s = sector(id);
            out.insert(out.end(), s.begin(), s.end());
            id = table[id];
        }
        if (leadsBack(id, visited)) damaged(kCircle);
        if (size) out.resize(static_cast<std::size_t>(*size));
        return out;
    }

    Entry entry(const std::vector<std::uint8_t>& dir, std::size_t at) const {
        Entry e;
        const std::size_t nameBytes = static_cast<std::size_t>(dir[at + 64] | (dir[at + 65] << 8));
        e.type = dir[at + 66];
        if (e.type == 0) return e;
        if (nameBytes > 64 || nameBytes % 2 != 0) damaged("a directory entry is damaged");
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
            e.name += static_cast<char16_t>(dir[at + i] | (dir[at + i + 1] << 8));
        if (!e.name.empty() && e.name.back() == u'\0') e.name.pop_back();
        e.start = le32(dir, at + 116);
        e.size = le32(dir, at + 120);
        if (major_ == 4) e.size |= static_cast<std::uint64_t>(le32(dir, at + 124)) << 32;
        return e;
    }

    static bool sameName(const std::u16string& a, std::u16string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (upper(a[i]) != upper(b[i])) return false;
        return true;
    }

    std::span<const std::uint8_t> file_;
    std::vector<std::uint8_t> cutSector_;  // the last sector, when the file cuts it short
    std::uint16_t major_ = 3;
    std::size_t sectorSize_ = 512;
    std::size_t sectorCount_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
};

// Refuses what a compound file cannot hold: a stream name of no or over 31
// characters, a name used twice (names compare without case), a stream of 2 GB
// or more.
void checkStreams(const std::vector<CompoundStream>& streams) {
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& name = streams[i].name;
        if (name.empty() || name.size() > 31)
            throw std::invalid_argument(
                "compound file: a stream name must have 1 to 31 characters");
        for (std::size_t j = 0; j < i; ++j) {
            if (!nameLess(name, streams[j].name) && !nameLess(streams[j].name, name))
                throw std::invalid_argument("compound file: a stream name is used twice");
        }
        if (streams[i].data.size() > 0x7FFFFFFFu)
            throw std::invalid_argument("compound file: a stream is too large");
    }
}

// The small streams, each on whole 64-byte mini sectors of the mini stream,
// with its allocation table; the first mini sector of each goes to
// `streamStart`.
struct MiniStream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> fat;
};

MiniStream packSmallStreams(const std::vector<CompoundStream>& streams,
                            std::vector<std::uint32_t>& streamStart) {
    MiniStream mini;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& data = streams[i].data;
        if (data.empty() || data.size() >= kMiniStreamCutoff) continue;
        std::uint32_t first = static_cast<std::uint32_t>(mini.fat.size());
        std::uint32_t count = sectorsFor(data.size(), kMiniSectorSize);
        for (std::uint32_t k = 0; k < count; ++k)
            mini.fat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        mini.bytes.insert(mini.bytes.end(), data.begin(), data.end());
        mini.bytes.resize(static_cast<std::size_t>(first + count) * kMiniSectorSize, 0);
        streamStart[i] = first;
    }
    return mini;
}

// How many sectors the allocation table and its DIFAT take for a file of
// `dataSectors` sectors of data: the table covers its own sectors and the
// DIFAT's too.
std::pair<std::uint32_t, std::uint32_t> allocationSectors(std::uint32_t dataSectors) {
    std::uint32_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors =
            fatSectors > kHeaderDifatSlots
                ? (fatSectors - kHeaderDifatSlots + kIdsPerSector - 2) / (kIdsPerSector - 1)
                : 0;
        std::uint64_t total = std::uint64_t{dataSectors} + fatSectors + difatSectors;
        if (std::uint64_t{fatSectors} * kIdsPerSector >= total) break;
        ++fatSectors;
    }
    return {fatSectors, difatSectors};
}

std::size_t sectorAt(std::uint32_t sector) {
    return std::size_t{sector + 1} * kSectorSize;
}

// The directory: the root (which holds the mini stream), then the streams as
// the root's tree of children, written from sector `dirStart`.
void writeDirectory(std::vector<std::uint8_t>& out, std::uint32_t dirStart,
                    std::uint32_t dirSectors, const std::vector<CompoundStream>& streams,
                    const std::vector<std::uint32_t>& streamStart, std::uint32_t miniStreamStart,
                    std::size_t miniStreamSize) {
    std::vector<DirEntry> entries(static_cast<std::size_t>(dirSectors) * 4);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[0].start = miniStreamSize == 0 ? kEndOfChain : miniStreamStart;
    entries[0].size = static_cast<std::uint32_t>(miniStreamSize);
    std::vector<std::uint32_t> sorted;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        DirEntry& e = entries[i + 1];
        e.name = streams[i].name;
        e.type = 2;
        e.start = streams[i].data.empty() ? kEndOfChain : streamStart[i];
        e.size = static_cast<std::uint32_t>(streams[i].data.size());
        sorted.push_back(static_cast<std::uint32_t>(i + 1));
    }
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        return nameLess(entries[a].name, entries[b].name);
    });
    int fullLevels = 0;
    while ((std::size_t{1} << (fullLevels + 1)) - 1 <= sorted.size()) ++fullLevels;
    entries[0].child =
        buildTree(entries, sorted, 0, static_cast<int>(sorted.size()), 0, fullLevels);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const DirEntry& e = entries[k];
        std::size_t at = sectorAt(dirStart) + k * 128;
        for (std::size_t c = 0; c < e.name.size(); ++c) put16(out, at + c * 2, e.name[c]);
        put16(out, at + 64, e.type ? static_cast<std::uint16_t>((e.name.size() + 1) * 2) : 0);
        out[at + 66] = e.type;
        out[at + 67] = e.type ? e.color : 0;
        put32(out, at + 68, e.left);
        put32(out, at + 72, e.right);
        put32(out, at + 76, e.child);
        put32(out, at + 116, e.type ? e.start : 0);
        put32(out, at + 120, e.size);
    }
}

// Where the header points.
struct HeaderPointers {
    std::uint32_t fatSectors, fatStart, difatSectors, difatStart;
    std::uint32_t dirStart, miniFatSectors, miniFatStart;
};

// The header, with the first 109 allocation-table sectors; the rest in DIFAT
// sectors.
void writeHeader(std::vector<std::uint8_t>& out, const HeaderPointers& h) {
    std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, h.fatSectors);
    put32(out, 48, h.dirStart);
    put32(out, 56, kMiniStreamCutoff);
    put32(out, 60, h.miniFatSectors ? h.miniFatStart : kEndOfChain);
    put32(out, 64, h.miniFatSectors);
    put32(out, 68, h.difatStart);
    put32(out, 72, h.difatSectors);
    for (std::uint32_t k = 0; k < kHeaderDifatSlots; ++k)
        put32(out, 76 + k * 4, k < h.fatSectors ? h.fatStart + k : kFreeSect);
    std::uint32_t listed = kHeaderDifatSlots;
    for (std::uint32_t d = 0; d < h.difatSectors; ++d) {
        std::size_t at = sectorAt(h.difatStart + d);
        for (std::uint32_t k = 0; k < kIdsPerSector - 1; ++k, ++listed)
            put32(out, at + k * 4, listed < h.fatSectors ? h.fatStart + listed : kFreeSect);
        put32(out, at + (kIdsPerSector - 1) * 4,
              d + 1 < h.difatSectors ? h.difatStart + d + 1 : kEndOfChain);
    }
}

}  // namespace

std::vector<std::uint8_t> buildCompoundFile(const std::vector<CompoundStream>& streams) {
    checkStreams(streams);
    std::vector<std::uint32_t> streamStart(streams.size(), kEndOfChain);
    const MiniStream mini = packSmallStreams(streams, streamStart);
    std::uint32_t bigSectors = 0;
    for (const auto& stream : streams)
        if (stream.data.size() >= kMiniStreamCutoff)
            bigSectors += sectorsFor(stream.data.size(), kSectorSize);

    const std::uint32_t miniStreamSectors = sectorsFor(mini.bytes.size(), kSectorSize);
    const std::uint32_t miniFatSectors = sectorsFor(mini.fat.size() * 4, kSectorSize);
    const std::uint32_t dirEntries = static_cast<std::uint32_t>(streams.size()) + 1;
    const std::uint32_t dirSectors = sectorsFor(dirEntries * 128u, kSectorSize);
    const std::uint32_t dataSectors = bigSectors + miniStreamSectors + miniFatSectors + dirSectors;
    const auto [fatSectors, difatSectors] = allocationSectors(dataSectors);
    const std::uint32_t totalSectors = dataSectors + fatSectors + difatSectors;

    // The sectors in order: the big streams, the mini stream, its table, the
    // directory, the allocation table, the DIFAT.
    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatSectors) * kIdsPerSector, kFreeSect);
    std::uint32_t next = 0;
    auto chain = [&](std::uint32_t count) {
        std::uint32_t first = count ? next : kEndOfChain;
        for (std::uint32_t k = 0; k < count; ++k, ++next)
            fat[next] = k + 1 < count ? next + 1 : kEndOfChain;
        return first;
    };
    std::vector<std::uint8_t> out(static_cast<std::size_t>(totalSectors + 1) * kSectorSize, 0);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& data = streams[i].data;
        if (data.size() < kMiniStreamCutoff) continue;
        streamStart[i] = chain(sectorsFor(data.size(), kSectorSize));
        std::copy(data.begin(), data.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(sectorAt(streamStart[i])));
    }
    const std::uint32_t miniStreamStart = chain(miniStreamSectors);
    if (miniStreamSectors)
        std::copy(mini.bytes.begin(), mini.bytes.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(sectorAt(miniStreamStart)));
    const std::uint32_t miniFatStart = chain(miniFatSectors);
    for (std::size_t k = 0; k < miniFatSectors * std::size_t{kIdsPerSector}; ++k)
        put32(out, sectorAt(miniFatStart) + k * 4, k < mini.fat.size() ? mini.fat[k] : kFreeSect);
    const std::uint32_t dirStart = chain(dirSectors);
    const std::uint32_t fatStart = next;
    for (std::uint32_t k = 0; k < fatSectors; ++k) fat[next++] = kFatSect;
    const std::uint32_t difatStart = difatSectors ? next : kEndOfChain;
    for (std::uint32_t k = 0; k < difatSectors; ++k) fat[next++] = kDifSect;

    writeDirectory(out, dirStart, dirSectors, streams, streamStart, miniStreamStart,
                   mini.bytes.size());
    for (std::size_t k = 0; k < fat.size(); ++k) put32(out, sectorAt(fatStart) + k * 4, fat[k]);
    writeHeader(out, {fatSectors, fatStart, difatSectors, difatStart, dirStart, miniFatSectors,
                      miniFatStart});
    return out;
}

bool beginsAsCompoundFile(std::span<const std::uint8_t> firstBytes) {
    return firstBytes.size() >= kCompoundSignatureSize &&
           std::equal(std::begin(kSignature), std::end(kSignature), firstBytes.begin());
}

std::optional<std::vector<std::uint8_t>> readCompoundStream(std::span<const std::uint8_t> file,
                                                            std::u16string_view name) {
    return Container(file).stream(name);
}

}  // namespace tds::xls
