#pragma once
// Shared helpers of the core object tests: a log recorder and small files.
#include "LogRecorder.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace korztest
{

// A temporary folder with helpers to write files of lines (CR LF).
class TempFiles
{
  public:
    std::string path(const std::string &name) const
    {
        return dir.path().toStdString() + "/" + name;
    }
    std::string write(const std::string &name, const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        writeFileBytes(path(name), bytes);
        return path(name);
    }

  private:
    QTemporaryDir dir;
};

// A 20-byte book entry: its 5-byte ticket, dealer V01T, the rate, quantity 010.
inline std::string bookEntry(const std::string &tag, const std::string &rate)
{
    std::string r = rate;
    r.resize(8, ' ');
    return tag + "V01T" + r + "010";
}
inline const std::string kBlank20(20, ' ');

// A broadcast record: function code, its 22-byte header, then the body.
inline std::string broadcastRecord(const std::string &fun, const std::string &body)
{
    return fun + "00000000" + "093000" + "0000" + body;
}

} // namespace korztest
