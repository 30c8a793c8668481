#pragma once
// The announcements window: one row per announcement of "Bulletin.dat",
// newest first, and below it the full text of the chosen one.
#include "admin/engine/BroadcastEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace korz
{

class TRoseColoredGrid;

class TfrmBroadcast : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmBroadcast(QWidget *parent = nullptr);
    ~TfrmBroadcast() override;

    BroadcastEngine &engine() { return *engine_; }

    // Published handlers.
    void btnQueryClick() { engine_->btnQueryClick(); }
    void RoseColoredGrid1SelectCell(int row);

    TRoseColoredGrid *RoseColoredGrid1;
    QSplitter *Splitter1;
    QPlainTextEdit *Memo1;
    QLabel *pnlStatus;
    // In a panel one pixel high: loads the list, never seen.
    QPushButton *btnQuery;

  protected:
    void DeskFormClose(CloseAction &action) override;
    void showEvent(QShowEvent *e) override;

  private:
    void refresh();
    std::unique_ptr<BroadcastEngine> engine_;
    bool refreshing_ = false;
};

} // namespace korz
