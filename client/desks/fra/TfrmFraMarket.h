#pragma once
// The FRA market board: the traded prices of every rate index and contract
// form, the favourites, the detail of one contract with its deals of the
// day, and the save as CSV opened in the spreadsheet program. It shows the
// shared board engine (desks/common/engine/MarketBoardEngine) with the FRA
// profile and turns the buttons', grid's and menu's events into calls.
#include "desks/common/engine/MarketBoardEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;

namespace korz
{

class TColorButton;
class TRCGrid;
class TSortGrid;

class TfrmFraMarket : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmFraMarket(QWidget *parent = nullptr);
    ~TfrmFraMarket() override;

    MarketBoardEngine &engine() { return *engine_; }

    // Published handlers.
    void btnAllClick() { engine_->btnAllClick(); }
    void btnCustomClick() { engine_->btnCustomClick(); }
    void btnChangeClick();
    void btnSaveClick();
    void RadioGroup1Click(int index) { engine_->RadioGroup1Click(index); }
    void PopupMenuItemClick(QAction *item);
    // On the cell last pressed with the mouse (else the current one).
    void AllGridDblClick();
    void TimerTimer() { engine_->TimerTimer(); }

    // The save dialog (tests answer it): the chosen name, empty when cancelled.
    std::function<QString(const QString &startFolder)> DlgSave;

    QWidget *pnlTop;
    TColorButton *btnAll;
    TColorButton *btnCustom;
    QLabel *RxLabel2;
    QGroupBox *RadioGroup1;
    std::vector<QRadioButton *> radioItems;
    TColorButton *btnSave;
    TColorButton *btnChange;
    QWidget *pnlAll;
    TRCGrid *AllGrid;
    QWidget *pnlDetail;
    QWidget *pnlDTop;
    QLabel *panBond;
    QLabel *labLastVol, *labSumVol, *labHigh, *labLow, *labAvg, *labPreVol, *labOpen, *labClose;
    TSortGrid *DetailGrid;
    QMenu *pmVisibility;
    std::vector<QAction *> visibilityItems;

  protected:
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override { engine_->FormClose(); }

  private:
    void refresh();
    void showDetailDeals();
    void fitWindow(bool first);
    std::vector<TColorButton *> buttons() const;

    std::unique_ptr<MarketBoardEngine> engine_;
    bool refreshing_ = false;
    int clickedCol_ = -1;
    int shownDetailLoads_ = 0;
};

} // namespace korz
