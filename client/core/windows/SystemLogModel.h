#pragma once
// The message log without its window: the lines with their levels and the day
// file. The day file is "S" + yyyymmdd + ".log" in the log folder, named once
// when the log is created; the lines of a pass of the event loop go to it in
// one unbuffered write as the pass ends (a run logs every record, and a write
// a line cost the main thread a tenth of its time), in their order, and so do
// those still waiting when the log goes: the file is complete up to the last
// pass if the program stops.
#include "platform/ClientFileWrites.h"

#include <QTimer>
#include <deque>
#include <memory>
#include <string>

namespace korz
{

class SystemLogModel
{
  public:
    struct Line {
        std::string text; // "hh:nn:ss - " + the logged text, Big5
        int level;
    };

    // Opens (appends to) or creates the day file in logDir (ending with "/").
    explicit SystemLogModel(const std::string &logDir);
    ~SystemLogModel();
    SystemLogModel(const SystemLogModel &) = delete;
    SystemLogModel &operator=(const SystemLogModel &) = delete;

    const std::string &fileName() const { return fileName_; }
    bool fileOpen() const { return file_->ok(); }
    // Why the day file could not be opened; empty when it is open.
    const std::string &openError() const { return openError_; }

    // Adds a line stamped with the client's clock, for the day file at the
    // pass's end. True when the window must come up (any level but 0).
    bool AddLog(const std::string &text, int level);
    // The lines waiting for the day file, each with CR LF, in one write;
    // false when it fails or no file is open (the lines stay in the list).
    bool WriteLogFile();

    // The lines grow in blocks: a growing log never copies what it holds (a
    // run logs every record it receives, hundreds of thousands of lines).
    const std::deque<Line> &lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // The lines as a text file (CR LF), replacing the file; false on failure.
    bool SaveToFile(const std::string &path) const;

  private:
    std::string fileName_;
    std::string openError_;
    std::unique_ptr<ClientFiles::AppendFile> file_;
    std::deque<Line> lines_;
    // The lines of this pass for the day file, and the end of the pass.
    std::string unwritten_;
    QTimer passEnd_;
};

} // namespace korz
