/*
 * Adapts SystemLogModel to Qt's list model: rows index the model's line deque, and a line is
 * converted from Big5 only when data asks for it. Each change is wrapped in the matching begin/end
 * call, so attached views stay in step.
 */
#include "core/windows/SystemLogLines.h"

#include "platform/Big5Text.h"

namespace korz
{

SystemLogLines::SystemLogLines(SystemLogModel &log, QObject *parent)
    : QAbstractListModel(parent), log_(log)
{
}

bool SystemLogLines::AddLog(const std::string &text, int level)
{
    // The new line is appended, so its row is the line count taken before the append.
    const int row = int(log_.lines().size());
    beginInsertRows(QModelIndex(), row, row);
    const bool comeUp = log_.AddLog(text, level);
    endInsertRows();
    return comeUp;
}

void SystemLogLines::Clear()
{
    beginResetModel();
    log_.Clear();
    endResetModel();
}

int SystemLogLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(log_.lines().size());
}

QVariant SystemLogLines::data(const QModelIndex &index, int role) const
{
    // A row past the current count gives an empty QVariant rather than an index into the deque.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SystemLogModel::Line &line = log_.lines()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return fromBig5(line.text);
    case LevelRole:
        return line.level;
    default:
        return {};
    }
}

} // namespace korz
