/*
 * Runs outside programs and turns what they print into text, words, lines or numbers. Everything
 * goes through runCapture, which forks, collects the child's standard output through a pipe and
 * waits for its end. The PDF functions search pdftotext's markup for the few tags they need
 * instead of parsing it as XML. Only pdfPageCount and qpdfCheck look at the exit status; elsewhere
 * a program that fails shows as missing output.
 */
#include "testing/read_back.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tds::testing {

// Blocks until the program closes its output and ends; there is no time limit. An empty argument
// list, or a pipe or fork that fails, leaves exitStatus at -1.
CommandOutput runCapture(const std::vector<std::string>& arguments) {
    CommandOutput result;
    if (arguments.empty()) return result;
    // The argument vector is built before the fork: the child of a process with
    // other threads (a window's event thread) may only make async-signal-safe
    // calls, and an allocation there can wait forever on a lock another thread
    // held at the fork.
    std::vector<char*> argv;
    // The pointers lead into `arguments`, which outlives the child's exec; execvp wants them
    // non-const but does not write to them.
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (int devNull = open("/dev/null", 1); devNull >= 0) dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // 127 is what a shell reports for a command it cannot run. _exit skips the exit handlers
        // and buffered output inherited from the parent, which would otherwise run or appear
        // twice.
        _exit(127);
    }
    // While the parent held the write end, the read below would never see the end of the output.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waits only after reading everything: a child with more output than the pipe holds would
    // block on its write and never exit.
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number, so SIGKILL (9) gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string pdfText(const std::string& pdfPath, int page) {
    std::vector<std::string> args = {"pdftotext", "-layout"};
    if (page > 0) {
        // First and last page are the same, which limits the output to one page; without the
        // options pdftotext prints them all.
        args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    }
    args.insert(args.end(), {pdfPath, "-"});
    return runCapture(args).out;
}

std::vector<PdfWord> pdfWords(const std::string& pdfPath, int page) {
    const std::string pageNumber = std::to_string(page);
    const std::string out =
        runCapture({"pdftotext", "-bbox", "-f", pageNumber, "-l", pageNumber, pdfPath, "-"}).out;
    // <word xMin="56.0" yMin="40.1" xMax="90.2" yMax="52.3">Text</word>
    std::vector<PdfWord> words;
    // Skips the name, the equals sign and the quote: 6 characters for xMin. atof then stops at the
    // closing quote; a missing attribute reads as 0.
    auto number = [](const std::string& tag, const std::string& name) {
        const auto at = tag.find(name + "=\"");
        return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + name.size() + 2);
    };
    for (std::size_t at = out.find("<word "); at != std::string::npos;
         at = out.find("<word ", at + 1)) {
        const auto close = out.find('>', at), end = out.find("</word>", at);
        if (close == std::string::npos || end == std::string::npos) break;
        const std::string tag = out.substr(at, close - at);
        words.push_back({out.substr(close + 1, end - close - 1), number(tag, "xMin"),
                         number(tag, "yMin"), number(tag, "xMax"), number(tag, "yMax")});
    }
    return words;
}

namespace {

// An attribute's number in a tag of pdftotext's XHTML.
double attribute(const std::string& tag, const std::string& name) {
    // The leading blank keeps a name from matching the tail of a longer one, and makes the skip
    // one longer than in pdfWords.
    const auto at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + name.size() + 3);
}

// Goes through the text once and does not look again at what it replaced: "&amp;lt;" becomes
// "&lt;", not "<".
std::string decodeEntities(const std::string& text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, plain] : kEntities) {
            if (text.compare(i, std::strlen(entity), entity) == 0) {
                out += plain;
                i += std::strlen(entity);
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace

// Walks the tags in document order: a page tag raises the page number, a line tag opens a new
// entry with its box, and each word is added to the entry opened last.
std::vector<PdfLine> pdfLines(const std::string& pdfPath) {
    const std::string out = runCapture({"pdftotext", "-bbox-layout", pdfPath, "-"}).out;
    std::vector<PdfLine> lines;
    int page = 0;
    for (std::size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
        const auto close = out.find('>', at);
        if (close == std::string::npos) break;
        const std::string tag = out.substr(at, close - at);
        // rfind from position 0 tests only the start of the tag; the blank keeps longer tag names
        // out.
        if (tag.rfind("<page ", 0) == 0) {
            ++page;
        } else if (tag.rfind("<line ", 0) == 0) {
            lines.push_back({page, "", attribute(tag, "xMin"), attribute(tag, "yMin"),
                             attribute(tag, "xMax"), attribute(tag, "yMax")});
        } else if (tag.rfind("<word ", 0) == 0 && !lines.empty()) {
            const auto end = out.find("</word>", close);
            if (end == std::string::npos) break;
            PdfLine& line = lines.back();
            if (!line.text.empty()) line.text += ' ';
            line.text += decodeEntities(out.substr(close + 1, end - close - 1));
        }
    }
    return lines;
}

int pdfPageCount(const std::string& pdfPath) {
    CommandOutput r = runCapture({"pdfinfo", pdfPath});
    if (r.exitStatus != 0) return -1;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        // atoi skips the blanks pdfinfo puts between the label and the number.
        if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
    }
    return -1;
}

bool qpdfCheck(const std::string& pdfPath) {
    // Any other status counts as unsound, including the 127 of a qpdf that is not installed.
    return runCapture({"qpdf", "--check", pdfPath}).exitStatus == 0;
}

std::string rtfPlainText(const std::string& rtfPath) {
    return runCapture({"unrtf", "--text", rtfPath}).out;
}

}  // namespace tds::testing
