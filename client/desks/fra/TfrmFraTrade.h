#pragma once
// The FRA trade window: the best quotes of every contract of a rate index, or
// six price levels of one contract, and a double click that trades on a
// quote through the confirmation dialog (TFraConTrdFrm). It shows the engine
// (engine/FraTradeEngine) and turns the grid's and menus' events into calls.
#include "desks/common/frame/TDeskForm.h"
#include "desks/fra/engine/FraTradeEngine.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace korz
{

class TNuGrid;

class TfrmFraTrade : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmFraTrade(QWidget *parent = nullptr);
    ~TfrmFraTrade() override;

    FraTradeEngine &engine() { return *engine_; }
    // The main window's words for the caption: "遠期利率交易(" + index + ")".
    void setTitleText(const QString &text);

    // Published handlers.
    void TradeInfoGridDblClick();
    void mnuSelectBondClick(int tag);
    void mnRBBrokerClick(QAction *item);
    void mnuMemorizePasswordClick();
    void Widget1Click();
    void CboBondChange(int index);
    void CboBondExit();

    QWidget *UP_Panel;
    QLabel *FutherContentLbl;
    QToolButton *Widget1;
    TNuGrid *TradeInfoGrid = nullptr;
    QComboBox *CboBond = nullptr;
    QMenu *popBondMenu;
    QAction *mnuSelectBond;
    QAction *mnuSeparator;
    QAction *N1;
    QAction *mnuMemorizePassword;
    std::vector<QAction *> columnItems; // tags 0-6
    std::vector<QAction *> recentItems;

    std::intptr_t handleMessage(const WindowMessage &m) override;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool FormCloseQuery() override;
    void DeskFormClose(CloseAction &action) override;

  private:
    void refresh();
    void layoutColumns();
    void fitHeight();
    void popupAboutToShow();
    void flashCaption();
    bool activeChild() const;
    WindowHandle openDialog(const TradeConfirmHandOver &h, bool buyQuote);

    std::unique_ptr<FraTradeEngine> engine_;
    int mouseX_ = 0, mouseY_ = 0;
    bool refreshing_ = false;
    std::string shownColStr_;
    int shownRows_ = -1;
    std::vector<std::string> shownRecent_;
};

} // namespace korz
