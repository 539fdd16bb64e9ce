#pragma once
// How the component's exports reach the disk: never seen cut. A file (a PDF,
// an RTF page, a workbook, its log, the certificates' signing list) shows
// under its name only when whole (WholeFile, replaceWholeFile). A full disk
// or a used-up quota is error 61 in words, naming the file and the disk;
// what stood under the name before stays.
#include <cstdio>
#include <string>
#include <string_view>

namespace tds::os {

// A file that shows under its name only when whole: an export a run may be
// killed in the middle of (a PDF, a workbook). It is written as a new private
// file beside `path` (the same name with six random characters after a dot,
// 0600, in the same folder) and moved over `path` by commit() once synced.
// Until then `path` keeps what it held; a WholeFile dropped before commit()
// removes its partial file, and a killed run leaves at most that partial
// beside `path`, never anything unfinished under it, until
// removeKilledRunsPartialFiles finds it. What stands under `path` is refused
// as openPrivateFile refuses it (a link, a folder, a pipe, another user's
// file: 75 or 70), and left alone.
class WholeFile {
  public:
    explicit WholeFile(std::string path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Where to write; closed by commit() or the destructor.
    std::FILE* stream() const { return file_; }
    const std::string& path() const { return path_; }
    // Flushes, syncs and moves the file into place (still holding its lock,
    // so that it is never taken for a killed run's partial). A write that failed
    // raises the error raiseWriteError gives it (a full disk is error 61 in
    // words, naming the file and the disk) and removes the partial file.
    void commit();

  private:
    void discard();
    void forgetNote();

    std::string path_, partial_;
    std::string note_;  // the note of the partial, when one could be made
    std::FILE* file_ = nullptr;
};

// Refuses what stands under `path` as WholeFile refuses it (a link, a folder,
// a pipe, another user's file: 75 or 70), before anything is written for it;
// a free name and a plain file of the user's own pass.
void checkWholeFileName(const std::string& path);

// Creates or replaces `path` with `bytes`, whole or not at all (WholeFile).
void replaceWholeFile(const std::string& path, std::string_view bytes);

// While a WholeFile is written, its writer holds a lock on the partial file
// and notes the partial's path in the user's notes of files being written (a
// folder "unfinished-files" beside the per-user settings store, one small
// file per partial). This removes every noted partial whose writer is gone
// (a run killed while it wrote: nobody holds its lock) and the notes of
// partials that are gone; a partial a live run writes, and a file nobody
// noted, stay. Run when the component starts and before each export from the
// preview, so that a killed export's partial does not lie beside the file
// for ever.
void removeKilledRunsPartialFiles();

}  // namespace tds::os
