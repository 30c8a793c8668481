#include "core/windows/SystemLogModel.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace korz
{

SystemLogModel::SystemLogModel(const std::string &logDir)
{
    fileName_ = logDir + "S" + Clock::yyyymmdd() + ".log";
    fd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        openError_ = std::strerror(errno);
}

SystemLogModel::~SystemLogModel()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SystemLogModel::AddLog(const std::string &text, int level)
{
    // One reading of the clock for the file and the list, so both agree;
    // a line a record, so the stamp is made without a format to read.
    const QTime now = Clock::now().time();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d - ", now.hour(), now.minute(), now.second());
    const std::string line = stamp + text;
    WriteLogFile(line); // a failed write loses the line in the file only
    lines_.push_back({line, level});
    return level != 0;
}

bool SystemLogModel::WriteLogFile(const std::string &line)
{
    if (fd_ < 0)
        return false;
    const std::string out = line + "\r\n";
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool SystemLogModel::SaveToFile(const std::string &path) const
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    for (const Line &l : lines_)
        f << l.text << "\r\n";
    f.flush();
    return bool(f);
}

} // namespace korz
