#include "core/windows/SystemLogModel.h"

#include "platform/Clock.h"

#include <QDateTime>

namespace korz
{

namespace
{
// A pass that logs more than this writes what it has so far: a long pass
// neither holds a day's lines nor writes them in one piece.
constexpr size_t kUnwrittenBound = 64 * 1024;
} // namespace

SystemLogModel::SystemLogModel(const std::string &logDir)
{
    fileName_ = logDir + "S" + Clock::yyyymmdd() + ".log";
    file_ = std::make_unique<ClientFiles::AppendFile>(ClientFiles::Written::SystemLog, fileName_);
    openError_ = file_->why();
    passEnd_.setSingleShot(true);
    passEnd_.setInterval(0);
    QObject::connect(&passEnd_, &QTimer::timeout, [this] { WriteLogFile(); });
}

SystemLogModel::~SystemLogModel()
{
    WriteLogFile();
}

bool SystemLogModel::AddLog(const std::string &text, int level)
{
    // One reading of the clock for the file and the list, so both agree;
    // a line a record, so the stamp is made digit by digit, without a format
    // to read (a printf was a sixth of a line's cost).
    const QTime now = Clock::now().time();
    char stamp[] = "hh:nn:ss - ";
    const auto twoDigits = [&stamp](int at, int value) {
        stamp[at] = char('0' + value / 10);
        stamp[at + 1] = char('0' + value % 10);
    };
    twoDigits(0, now.hour());
    twoDigits(3, now.minute());
    twoDigits(6, now.second());
    lines_.push_back({stamp + text, level});
    if (file_->ok()) {
        unwritten_ += lines_.back().text;
        unwritten_ += "\r\n";
        if (unwritten_.size() >= kUnwrittenBound)
            WriteLogFile();
        else if (!passEnd_.isActive())
            passEnd_.start();
    }
    return level != 0;
}

bool SystemLogModel::WriteLogFile()
{
    if (unwritten_.empty())
        return file_->ok();
    // A failed write loses the pass's lines in the file only.
    const bool written = file_->append(unwritten_);
    unwritten_.clear();
    return written;
}

bool SystemLogModel::SaveToFile(const std::string &path) const
{
    std::string text;
    for (const Line &l : lines_)
        text += l.text + "\r\n";
    return ClientFiles::writeAtomically(ClientFiles::Written::SavedLog, path, text);
}

} // namespace korz
