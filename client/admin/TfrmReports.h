#pragma once
// The report window: the day's report files of a weekday downloaded into the
// weekday's folder, each row's state, and the spreadsheet program started on
// the generator workbook ("製作") or the dated report workbook ("開啟").
#include "admin/engine/ReportsEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace korz
{

class TRCGrid;

class TfrmReports : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmReports(QWidget *parent = nullptr);
    ~TfrmReports() override;

    ReportsEngine &engine() { return *engine_; }

    // Published handlers.
    void btnQueryClick();
    void btnOpenClick();
    void btnExcelClick() { engine_->btnExcelClick(); }
    void cboWeekClick() { btnQueryClick(); }
    void grdListDblClick() { btnOpenClick(); }
    void TimerTimer() { engine_->timer().tick(); }
    void FormResize();

    QWidget *panToolBar;
    QPushButton *btnQuery, *btnOpen, *btnExcel;
    QComboBox *cboWeek;
    TRCGrid *grdList;
    QLabel *panInfo;

  protected:
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->FormClose(); }

  private:
    void showEngine();
    std::unique_ptr<ReportsEngine> engine_;
    bool showing_ = false;
};

} // namespace korz
