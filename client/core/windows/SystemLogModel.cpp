#include "core/windows/SystemLogModel.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <cstdio>

namespace korz
{

SystemLogModel::SystemLogModel(const std::string &logDir)
{
    fileName_ = logDir + "S" + Clock::yyyymmdd() + ".log";
    file_ = std::make_unique<ClientFiles::AppendFile>(ClientFiles::Written::SystemLog, fileName_);
    openError_ = file_->why();
}

SystemLogModel::~SystemLogModel() = default;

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
    return file_->append(line + "\r\n");
}

bool SystemLogModel::SaveToFile(const std::string &path) const
{
    std::string text;
    for (const Line &l : lines_)
        text += l.text + "\r\n";
    return ClientFiles::writeAtomically(ClientFiles::Written::SavedLog, path, text);
}

} // namespace korz
