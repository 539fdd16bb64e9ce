// Rich-text pages: each line of a page becomes a paragraph whose items stand at
// tab stops where the page shows them. The item that carries the employee code
// is written as {\cf1 <code>}, the only use of colour 1, so a reader finds the
// code as the first "\cf1" group after its label.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/os/files.h"
#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/vb/vb_error.h"

namespace tds::report {

namespace {

// RTF text: the three special characters escaped, anything past ASCII as \uN?.
std::string rtfText(const std::string& s) {
    // Control characters below 0x20, tabs and line breaks among them, are dropped, so a text
    // cannot break its paragraph or move to another tab stop.
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}') out += '\\';
            if (c >= 0x20) out += static_cast<char>(c);
            ++i;
            continue;
        }
        // UTF-8 to a code point (a bad byte stands for itself as U+FFFD).
        unsigned cp = 0xFFFD;
        int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (len > 1 && i + len <= s.size()) {
            cp = c & (0x7F >> len);
            for (int k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        } else {
            len = 1;
        }
        i += len;
        if (cp > 0xFFFF) cp = 0xFFFD;
        int signedCp = cp > 32767 ? static_cast<int>(cp) - 65536 : static_cast<int>(cp);
        out += "\\u" + std::to_string(signedCp) + "?";
    }
    return out;
}

long twips(double v) {
    return std::lround(v);
}

// A rich-text file written a page at a time.
class RtfPages : public PageWriter {
  public:
    RtfPages(const std::string& path, double pageWidth, double pageHeight, const long margins[4],
             const std::string& templatePath)
        : path_(path), templatePath_(templatePath) {
        // The four margins come in the order top, left, bottom, right, so index 1 is the left
        // margin that add() measures from.
        for (int i = 0; i < 4; ++i) margins_[i] = margins[i];
        std::string head =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
            "{\\colortbl;\\red0\\green0\\blue0;}\n";
        head += "\\paperw" + std::to_string(twips(pageWidth)) + "\\paperh" +
                std::to_string(twips(pageHeight)) + "\\margt" + std::to_string(margins[0]) +
                "\\margl" + std::to_string(margins[1]) + "\\margb" + std::to_string(margins[2]) +
                "\\margr" + std::to_string(margins[3]) + "\n";
        out_ = openOutputFile(path, templatePath);
        write(head);
    }

    void add(const Page& page) override {
        const long* margins = margins_;
        std::string out;
        // The break goes before each page but the first, so the document does not end with an
        // empty page.
        if (!firstPage_) out += "\\page\n";
        firstPage_ = false;
        std::vector<const PageItem*> texts;
        for (const PageItem& it : page.items)
            if (it.kind == PageItem::Text) texts.push_back(&it);
        // Sorting by y first lets the loop below cut the list into lines in a single pass.
        std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
            return a->y != b->y ? a->y < b->y : a->x < b->x;
        });
        // A line takes the items less than 60 below its first item, not below the previous one.
        // With y at 100, 150 and 165 the first two share a line and the third starts a new one.
        for (std::size_t i = 0; i < texts.size();) {
            std::size_t j = i;
            while (j < texts.size() && texts[j]->y - texts[i]->y < 60) ++j;
            std::vector<const PageItem*> line(texts.begin() + i, texts.begin() + j);
            // Items of one line may differ slightly in y, so they are ordered again by x alone to
            // get the tab stops from left to right.
            std::sort(line.begin(), line.end(),
                      [](const PageItem* a, const PageItem* b) { return a->x < b->x; });
            // \fs counts half points, so size 9 becomes \fs18. The leftmost item sets the size for
            // the whole paragraph.
            out += "\\pard\\plain\\f0\\fs" + std::to_string(std::lround(line[0]->font.size * 2));
            long lastStop = 0;
            std::vector<long> stops;
            for (const PageItem* it : line) {
                long x = twips(it->x) - margins[1];
                // The stop is the point the text is aligned to: its left edge, middle or right
                // edge, measured from the left margin. With x 2000, width 1000 and margin 720 that
                // is 1280, 1780 or 2280.
                long stop = it->align == Align::Right    ? x + twips(it->w)
                            : it->align == Align::Center ? x + twips(it->w) / 2
                                                         : x;
                if (stops.empty() && stop <= 0) {
                    stops.push_back(0);  // the line starts at the margin: no tab
                    continue;
                }
                // Stops must rise strictly, or one \tab would not lead to exactly one item. An
                // item whose stop would not pass the previous one is moved 1 beyond it.
                stop = std::max(stop, lastStop + 1);
                stops.push_back(stop);
                // The alignment word must stand before its \tx, because it applies to the next
                // stop defined.
                out += it->align == Align::Right    ? "\\tqr"
                       : it->align == Align::Center ? "\\tqc"
                                                    : "";
                out += "\\tx" + std::to_string(stop);
                lastStop = stop;
            }
            out += " ";
            for (std::size_t k = 0; k < line.size(); ++k) {
                const PageItem* it = line[k];
                // Stop 0 marks an opening item at the margin; the other stops are at least 1 and
                // need their tab.
                if (stops[k] > 0) out += "\\tab ";
                std::string body = rtfText(it->text);
                // The colour group is built first and bold wraps around it, giving {\b {\cf1
                // 123}}, so the code still follows \cf1 directly.
                if (it->mark) body = "{\\cf1 " + body + "}";
                if (it->font.bold) body = "{\\b " + body + "}";
                out += body;
            }
            out += "\\par\n";
            i = j;
        }
        write(out);
    }

    // The file shows under its name only now, whole.
    void finish() override {
        write("}\n");
        // Taking the file out of out_ before the commit means that a later add() or finish()
        // throws in write() instead of touching a committed file.
        std::unique_ptr<os::WholeFile> out = std::move(out_);
        commitOutputFile(*out, templatePath_);
    }

  private:
    void write(const std::string& text) {
        if (!out_ || std::fwrite(text.data(), 1, text.size(), out_->stream()) != text.size()) {
            // errno is saved before the reset, since closing the file may change it. Once out_ is
            // empty, further writes throw too, so a partly written report cannot reach the commit
            // in finish().
            const int error = out_ ? errno : 0;
            out_.reset();
            throw ReportError("Cannot write the report \"" + path_ + "\" (of the template \"" +
                              templatePath_ + "\")" +
                              (os::isNoRoom(error) ? ": " + os::noRoomText(path_, error) : ""));
        }
    }

    std::string path_, templatePath_;
    long margins_[4] = {0, 0, 0, 0};
    std::unique_ptr<os::WholeFile> out_;
    bool firstPage_ = true;
};

}  // namespace

// The file is opened and its header written during construction, so a failure to do either is
// thrown from here, before a page is added.
std::unique_ptr<PageWriter> rtfWriter(const std::string& path, double pageWidth, double pageHeight,
                                      const long margins[4], const std::string& templatePath) {
    return std::make_unique<RtfPages>(path, pageWidth, pageHeight, margins, templatePath);
}

}  // namespace tds::report
