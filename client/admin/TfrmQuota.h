#pragma once
// The trading quota window: the firm's trader quotas and the quotas it grants
// counterparty dealers, each on a page with its grid, queried from and
// declared to the host. The engine (admin/engine/QuotaEngine) holds the
// state and rules; this view shows it and hands it the user's input.
#include "admin/engine/QuotaEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <QIcon>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace korz
{

class TRCGrid;

// The window's own message: finish an open edit, then declare (wParam 1).
constexpr unsigned WM_APPLYAFTEREDIT = 1027;

class TfrmQuota : public TDeskForm, public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    explicit TfrmQuota(QWidget *parent = nullptr);
    ~TfrmQuota() override;

    QuotaEngine &engine() { return *engine_; }
    TRCGrid *grid(int page) const { return grids_[size_t(page == QuotaEngine::kDealerPage)]; }

    // The published handlers.
    void sbQueryClick();
    void sbApplyClick();
    void btnExportClick() { engine_->btnExportClick(); }
    void btnImportClick() { engine_->btnImportClick(); }
    void btnPrintClick() { engine_->btnPrintClick(); }
    void tmrQueryTimer() { engine_->tmrQuery().tick(); }
    void tmrUploadTimer() { engine_->tmrUpload().tick(); }
    void tmrApplyTimer() { engine_->tmrApplyTimer(); }

    std::intptr_t handleMessage(const WindowMessage &m) override;

    // The undeclared changes, an edit still open counted.
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override
    {
        return {WorkKind::TraderQuota, WorkKind::DealerQuota};
    }

    QTabWidget *PageControl1 = nullptr;
    TRCGrid *TraderGrid = nullptr;
    TRCGrid *BrokerGrid = nullptr;
    QToolButton *sbQuery = nullptr, *sbApply = nullptr, *sbImport = nullptr, *sbExport = nullptr,
                *sbPrint = nullptr;
    QLabel *pnlInfo = nullptr;
    // The page control's test pop-up, built only while the hidden test menu
    // is enabled; null otherwise.
    QMenu *PopupMenu1 = nullptr;

  protected:
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override;

  private:
    void build();
    void buildGrid(TRCGrid *g, int page);
    void bindGrid(TRCGrid *g, int page);
    void refresh();
    void refreshCells(int page);
    void loaded(int page);
    void fitWidth(int page);
    void gotoCell(int page, int col, int row);
    void showPage(int page);
    void applyAfterEdit();
    // The grid's current cell compared with its loaded quota, as the end of
    // an edit compares it.
    void compareCurrentCell(int page);
    // An editor still open holds a typed quota that no edit end compared yet.
    void compareOpenEdits();
    void pageMenu(const QPoint &at);
    void runTestItem(size_t item);

    std::unique_ptr<QuotaEngine> engine_;
    std::array<TRCGrid *, 2> grids_{};
    QIcon applyIcon_, applyRedIcon_;
    bool refreshing_ = false;
    int shownPage_ = 0;
    // The cell whose edit "申報" accepted before declaring.
    int applyCol_ = -1, applyRow_ = -1;
};

} // namespace korz
