#pragma once
// The market board of the desks: the traded prices of every row with their
// column groups, the favourites, the detail of one row and group with its
// deals of the day, the caption-bar button of each group, and the save as CSV
// opened in the spreadsheet program. It shows the shared board engine
// (engine/MarketBoardEngine) with a desk's profile and turns the buttons',
// grid's and menu's events into calls; each desk's board is this with its
// profile.
#include "desks/common/engine/MarketBoardEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace korz
{

class TColorButton;
class TRCGrid;
class TSortGrid;
class TWidget;

class TDeskMarketForm : public TDeskForm, public StoresAtClose
{
    Q_OBJECT
  public:
    // tag: the window's, from the main window's menu table.
    TDeskMarketForm(const MarketBoardProfile &profile, int tag, QWidget *parent = nullptr);
    ~TDeskMarketForm() override;

    MarketBoardEngine &engine() { return *engine_; }
    // The columns shown and the favourites, as its destruction stores them.
    void StoreAtClose() override;

    // Published handlers.
    void btnAllClick() { engine_->btnAllClick(); }
    void btnCustomClick() { engine_->btnCustomClick(); }
    // The single detail button ("明細" / "瀏覽") on the current row.
    void btnChangeClick();
    // A group's detail button on the current row.
    void btnDetailClick(int group);
    void btnSaveClick();
    // "搜尋" (and Enter in the search box): the row of the text becomes current.
    void btnSearchClick();
    void RadioGroup1Click(int index) { engine_->RadioGroup1Click(index); }
    void PopupMenuItemClick(QAction *item);
    // On the cell last pressed with the mouse (else the current one).
    void AllGridDblClick();
    void wdgclick(TWidget *sender);
    void TimerTimer() { engine_->TimerTimer(); }

    QWidget *pnlTop;
    // The search of a board that has one (the profile's look.searchLabel).
    QLabel *lblSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    TColorButton *btnSearch = nullptr;
    TColorButton *btnAll;
    // "總覽" beside a hidden "全部" (btnAll); nullptr where btnAll is "總覽".
    TColorButton *btnPAll = nullptr;
    TColorButton *btnCustom;
    QLabel *RxLabel2;
    QGroupBox *RadioGroup1;
    std::vector<QRadioButton *> radioItems;
    TColorButton *btnSave;
    // One per column group; the single one is btnChange where it also leads back.
    std::vector<TColorButton *> detailButtons;
    TColorButton *btnChange = nullptr;
    QWidget *pnlAll;
    TRCGrid *AllGrid;
    QWidget *pnlDetail;
    QWidget *pnlDTop;
    QLabel *panBond;
    QLabel *labLastVol, *labSumVol, *labHigh, *labLow, *labAvg, *labPreVol, *labOpen, *labClose;
    TSortGrid *DetailGrid;
    QMenu *pmVisibility;
    std::vector<QAction *> visibilityItems; // the separators left out
    // The caption-bar button of each group that has one (by group).
    std::vector<TWidget *> groupWidgets;

  protected:
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override { engine_->FormClose(); }
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

  private:
    void buildTop();
    void buildBoard();
    void buildDetail();
    void refresh();
    void showDetailDeals();
    void fitWindow();
    void widenForNewRow();
    // The grid's cells with its border, of its shown columns and of the first
    // rowCount rows.
    QSize gridContent(int rowCount) const;
    // The window's size is not the board's to set now.
    bool sizedByArea() const;
    // Lays the top panel's controls out in one row where they fit in this
    // width, else the last of them in a second row.
    void arrangeTop(int width);
    std::vector<TColorButton *> buttons() const;

    const MarketBoardProfile &profile_;
    std::unique_ptr<MarketBoardEngine> engine_;
    bool refreshing_ = false;
    int clickedCol_ = -1;
    int shownDetailLoads_ = 0;
    bool shownOnce_ = false;
    // The top panel's rows and its controls in their order.
    QLayout *topRows_ = nullptr;
    std::vector<QWidget *> topItems_;
};

} // namespace korz
