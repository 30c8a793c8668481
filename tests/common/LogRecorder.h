/*
 * Swaps the process log sink for one that appends each (text, level) pair to lines, and restores
 * the replaced sink when destroyed. The queries scan lines in order of arrival. Each recorder
 * restores what it found, so nested recorders must end in reverse order of creation.
 */
#pragma once
// Records every log line while it lives.
#include "platform/AppLog.h"

#include <string>
#include <utility>
#include <vector>

namespace korztest
{

class LogRecorder
{
  public:
    LogRecorder()
    {
        // The sink captures this, which is why copying is deleted.
        old = korz::setLogSink([this](const std::string &t, int l) { lines.emplace_back(t, l); });
    }
    ~LogRecorder() { korz::setLogSink(old); }
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;
    // count and has match the level exactly; has also needs the whole text to be equal.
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
    // A line holding the part, at any level.
    bool contains(const std::string &part) const
    {
        for (const auto &l : lines)
            if (l.first.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::pair<std::string, int>> lines;

  private:
    korz::LogSink old;
};

} // namespace korztest
