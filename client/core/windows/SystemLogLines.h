#pragma once
// The message log's lines as a list for its view, served from the log's own
// store: nothing is copied, and a line becomes Unicode only when the view
// draws it. A line is added and the list cleared through here, so the view
// hears of every change.
#include "core/windows/SystemLogModel.h"

#include <QAbstractListModel>

namespace korz
{

class SystemLogLines : public QAbstractListModel
{
    Q_OBJECT
  public:
    // A line's level (0, 1 or 2).
    static constexpr int LevelRole = Qt::UserRole + 1;

    explicit SystemLogLines(SystemLogModel &log, QObject *parent = nullptr);

    // SystemLogModel::AddLog as one more row; true when the window must come up.
    bool AddLog(const std::string &text, int level);
    void Clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  private:
    SystemLogModel &log_;
};

} // namespace korz
