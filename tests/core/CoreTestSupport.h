#pragma once
// Shared helpers of the core object tests: a log recorder and small files.
#include "TestFiles.h"
#include "platform/AppLog.h"

#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace korztest
{

// Records every log line while it lives.
class LogRecorder
{
  public:
    LogRecorder()
    {
        old = korz::setLogSink([this](const std::string &t, int l) { lines.emplace_back(t, l); });
    }
    ~LogRecorder() { korz::setLogSink(old); }
    int count(int level) const
    {
        int n = 0;
        for (const auto &l : lines)
            n += l.second == level;
        return n;
    }
    bool has(const std::string &text, int level) const
    {
        for (const auto &l : lines)
            if (l.first == text && l.second == level)
                return true;
        return false;
    }
    std::vector<std::pair<std::string, int>> lines;

  private:
    korz::LogSink old;
};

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
