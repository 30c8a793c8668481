#include "core/windows/SystemLogModel.h"

#include "platform/Clock.h"

#include <QDateTime>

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
    // One reading of the clock for the file and the list, so both agree.
    const std::string line =
        Clock::now().toString(QStringLiteral("HH:mm:ss")).toStdString() + " - " + text;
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
