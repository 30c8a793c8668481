#pragma once
// The quote window of a desk on the screen: the rate index panel, the
// function panel with its three buttons, the grid with its blocks of columns
// and their caption-bar buttons, the visibility menu, the hint and the
// placement. It shows the engine's model (QuoteWindowEngine)
// and turns the grid's events, keys, buttons and menu items into engine
// calls; a desk's window (TfrmFraQuote) gives it the desk's profile.
#include "core/main/ChildFormRoles.h"
#include "desks/common/engine/QuoteStoredRows.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "desks/common/frame/TDeskForm.h"
#include "platform/Timer.h"

#include <QPixmap>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace korz
{

class FormPlacement;
class TMyHintWindow;
class TRoseColoredGrid;
class TWidget;

class TDeskQuoteForm : public TDeskForm,
                       public QuoteFormClose,
                       public StoresAtClose,
                       public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    explicit TDeskQuoteForm(std::unique_ptr<QuoteProfile> profile, QWidget *parent = nullptr);
    ~TDeskQuoteForm() override;

    QuoteWindowEngine &engine() { return *engine_; }
    const QuoteProfile &profile() const { return *profile_; }

    // Closing after the main window asked: normal state, and the next close frees.
    void PrepareClose() override;
    // The rows it keeps for the next login into the user's Group.ini.
    void StoreRows();
    void StoreAtClose() override { StoreRows(); }
    // A cell being edited whose text the dealer changed (a rate or quantity:
    // whose value), or a quantity keyed whose rate is still to come: not sent.
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override
    {
        return {WorkKind::QuoteCell, WorkKind::QuoteRateToFollow};
    }
    // cmSaveLayout: the placement and the rows into that section of that file.
    void SaveLayoutToIni(const std::string &file, const std::string &section);

    // Published handlers (the names the form description binds).
    void sbDeleteClick();
    void sbDeleteAllClick();
    void sbAdjustHeightClick();
    void PopupMenuItemClick(QAction *item);
    void miButtonsClick();
    void rxtmButtonTimer();
    void rxtmCancelHintTimer();
    void wdgClick(TWidget *Sender);
    void WMQuoteCommand(int command, std::intptr_t lParam);

    // Components. The rate index bar only for a profile with a rate index
    // (else null).
    QWidget *UP_Panel;
    QLabel *FutherContentLbl;
    QWidget *Panel1;
    QWidget *pnlFunction;
    QToolButton *sbDelete;
    QToolButton *sbDeleteAll;
    QToolButton *sbAdjustHeight;
    QLabel *lunit;
    TRoseColoredGrid *DataGrid;
    QMenu *pmVisibility;
    std::vector<QAction *> visibilityItems; // by column type; null for the key columns
    QAction *miButtons;
    // One caption-bar button per block of columns (wdg1, wdg5), in block order.
    std::vector<TWidget *> groupButtons;
    Timer rxtmButton;
    Timer rxtmCancelHint;
    FormPlacement *rxfpNewQuote;
    TMyHintWindow *hintWindow;

    std::intptr_t handleMessage(const WindowMessage &m) override;

  protected:
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override;
    // FormDeactivate: the hint goes, an open edit is cancelled.
    void FormActivated(bool active) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The frame exists from the first show on: it takes the grid's width
    // and, without a stored placement, the middle of the area.
    void showEvent(QShowEvent *event) override;

  private:
    void buildGrid();
    void buildPanels();
    void buildMenu();
    void buildGroupButtons();
    void bindGrid();
    // Shows the model: rows, cells, looks, columns, caption, input.
    void refresh();
    void fitFormToGrid();
    // The grid's sideways scroll bar while it shows, else 0.
    int horizontalBarHeight() const;
    void centreInArea();
    void pressButton(QToolButton *button);
    int indexBarHeight() const;
    // The reply wait's flash of the caption.
    void flashWaiting(bool inverted);
    void flashCaption();
    void keyDown(int &key, unsigned shift);
    void keyPress(QChar &key);
    void drawAnonymity(int col, int row);
    void showEditHint(int col, int row);
    void saveRows();

    std::unique_ptr<QuoteProfile> profile_;
    std::unique_ptr<QuoteWindowEngine> engine_;
    QToolButton *pressed_ = nullptr;
    QPixmap anonymities_[2];
    bool inputShown_ = true;
    bool saved_ = false;
    bool refreshing_ = false;
    bool shownOnce_ = false;
    bool flashInverted_ = false; // the wait's flash shows its other look
    int dblClickRow_ = -1;       // the row under the pointer of the last double-click
};

} // namespace korz
