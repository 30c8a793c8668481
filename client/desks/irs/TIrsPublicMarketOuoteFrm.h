#pragma once
// The IRS public quote display: the public quotes of one rate index (the
// main window writes its name into FutherContentLbl) for a chosen tenor,
// six levels of the 3億 and the 5億 quote set side by side. It shows the
// engine (engine/IrsPublicQuoteEngine); a new one opens at every menu choice.
#include "desks/common/frame/TDeskForm.h"
#include "desks/irs/engine/IrsPublicQuoteEngine.h"

#include <memory>

class QComboBox;
class QLabel;
class QSplitter;

namespace korz
{

class TRoseColoredGrid;

class TIrsPublicMarketOuoteFrm : public TDeskForm, public PublicQuoteContent
{
    Q_OBJECT
  public:
    explicit TIrsPublicMarketOuoteFrm(QWidget *parent = nullptr);
    ~TIrsPublicMarketOuoteFrm() override;

    IrsPublicQuoteEngine &engine() { return *engine_; }

    // Published handlers.
    void YearCMBChange(int index) { engine_->YearCMBChange(index); }
    void CleanFormContent() override { engine_->CleanFormContent(); }
    static std::string FormatBSPrice(const std::string &price)
    {
        return IrsPublicQuoteEngine::FormatBSPrice(price);
    }

    QWidget *UP_Panel;
    QLabel *FutherContentLbl;
    QWidget *MainPanel;
    QWidget *Panel1;
    QComboBox *YearCMB;
    QWidget *Panel3e;
    QLabel *Panel4;
    TRoseColoredGrid *RCGrid3e;
    QSplitter *Splitter1;
    QWidget *Panel5e;
    QLabel *Panel5;
    TRoseColoredGrid *RCGrid5e;

  protected:
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void showEvent(QShowEvent *e) override;

  private:
    void refresh();
    TRoseColoredGrid *makeGrid(QWidget *parent, const char *name);

    std::unique_ptr<IrsPublicQuoteEngine> engine_;
    bool refreshing_ = false;
    bool placed_ = false;
};

} // namespace korz
