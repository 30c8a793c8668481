#pragma once
// The message log window: an MDI child that shows every logged line in the
// colours of its level and brings itself up for a line of level 1 or 2, also
// when it was hidden. Closing it only hides it; it lives for the whole run.
// While it exists it is the sink of appLog().
#include "core/windows/SystemLogLines.h"
#include "core/windows/SystemLogModel.h"
#include "platform/AppLog.h"
#include "platform/widgets/FixedRowListView.h"
#include "platform/widgets/Form.h"

#include <functional>
#include <memory>

class QMenu;
class QAction;

namespace korz
{

class TSystemLog : public Form
{
    Q_OBJECT
  public:
    static constexpr int kTag = 9999;

    // logDir: the log folder (ending with "/") that holds the day file.
    explicit TSystemLog(const std::string &logDir, QWidget *parent = nullptr);
    ~TSystemLog() override;

    void AddLog(const std::string &text, int level);

    void itmClearLogClick(); // "清除記錄"
    void N1Click();          // "儲存資料"

    const SystemLogModel &model() const { return model_; }
    FixedRowListView *MessageList() const { return messageList_; }

  protected:
    void FormClose(CloseAction &action) override;

  private:
    SystemLogModel model_;
    // The list's rows are model_'s lines, held there alone.
    SystemLogLines lines_;
    FixedRowListView *messageList_;
    QMenu *popupMenu1_;
    QAction *itmClearLog_;
    QAction *n1_;
    LogSink previousSink_;
    std::shared_ptr<TSystemLog *> sinkTarget_;
};

// The one message log of the run; empty until the main window creates it.
extern TSystemLog *SystemLog;

} // namespace korz
