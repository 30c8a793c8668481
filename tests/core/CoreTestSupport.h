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

} // namespace korztest
