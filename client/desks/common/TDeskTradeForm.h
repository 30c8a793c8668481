#pragma once
// The trade board of a desk on the screen: the best quotes of every key of a
// rate index, or six price levels of one key, and a double click that trades
// on a quote through the desk's confirmation dialog. It shows the engine
// (engine/TradeBoardEngine) and turns the grid's, menus' and buttons' events
// into calls. A desk's window (TfrmFraTrade, TfrmIrsTrade) gives the profile
// and creates its dialog.
#include "desks/common/engine/TradeBoardEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;

namespace korz
{

class TNuGrid;
class TWidget;
class TDeskTradeConfirmForm;

class TDeskTradeForm : public TDeskForm, public StoresAtClose
{
    Q_OBJECT
  public:
    // tag: the window's, from the main window's menu table.
    TDeskTradeForm(const TradeBoardProfile &profile, int tag, QWidget *parent = nullptr);
    ~TDeskTradeForm() override;

    TradeBoardEngine &engine() { return *engine_; }
    // The main window's words for the caption: the prefix + index + ")".
    void setTitleText(const QString &text);

    // Published handlers.
    void TradeInfoGridDblClick();
    void mnuSelectBondClick(int tag);
    void mnRBBrokerClick(QAction *item);
    void mnuMemorizePasswordClick();
    void Widget1Click();
    // A group button of the caption bar (wdgReference, wdgFirm ...).
    void GroupButtonClick(int group);
    void CboBondChange(int index);
    void CboBondExit();
    void cboRateChange(int index);
    void cboWeekChange(int index);
    // Ctrl+W where the desk has it: the work tables shown or hidden.
    void ToggleWorkTables();

    QWidget *UP_Panel;
    QLabel *FutherContentLbl;
    // Caption-bar buttons: the height and the profile's groups in its order.
    TWidget *Widget1;
    std::vector<TWidget *> groupButtons;
    TNuGrid *TradeInfoGrid = nullptr;
    // The work tables, where the desk shows them (else null).
    TNuGrid *MemGrid = nullptr;
    TNuGrid *MemColorGrid = nullptr;
    QComboBox *CboBond = nullptr;
    // The combo panel's strike and term combos and the view's label, where
    // the board has them (else null).
    QComboBox *cboRate = nullptr;
    QComboBox *cboWeek = nullptr;
    QLabel *lblRemind = nullptr;
    QMenu *popBondMenu;
    QAction *mnuSelectBond;
    QAction *mnuSeparator;
    QAction *N1;
    QAction *mnuMemorizePassword;
    std::vector<QAction *> columnItems; // tags 0 on
    std::vector<QAction *> recentItems;

    std::intptr_t handleMessage(const WindowMessage &m) override;

  protected:
    // The desk's confirmation dialog, not yet shown.
    virtual TDeskTradeConfirmForm *newDialog() = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Framed in the main window's area from the first show on: the width
    // follows the area, which may be narrower than the columns.
    void showEvent(QShowEvent *event) override;
    bool DeskFormCloseQuery() override;
    void DeskFormClose(CloseAction &action) override;
    // The bonds and columns, where the desk keeps them, as its close stores them.
    void StoreAtClose() override;

  private:
    void refresh();
    void layoutColumns();
    // Notes a text shown in a column; true when the column must widen for it.
    bool fitText(int col, const std::string &text);
    void fitHeight();
    void fillWorkTables();
    void popupAboutToShow();
    void flashCaption();
    bool activeChild() const;
    WindowHandle openDialog(const TradeConfirmHandOver &h, bool buyQuote);

    const TradeBoardProfile &profile_;
    std::unique_ptr<TradeBoardEngine> engine_;
    int mouseX_ = 0, mouseY_ = 0;
    int rowHeight_;
    bool refreshing_ = false;
    std::string shownColStr_;
    int shownRows_ = -1;
    // Per shown column the widest text it showed, with the cell's margins.
    std::vector<int> textWidths_;
    std::vector<std::string> shownRecent_;
    std::vector<std::string> shownItems_, shownStrikes_;
};

} // namespace korz
