#pragma once
// The dealer group window: for each product the user's quote, inquiry and
// no-inquiry groups in his Group.ini, and the firm's suspended counterparty
// list that the host keeps. The engine (admin/engine/BrokerGroupEngine)
// holds the state; this view shows it and hands it the user's input.
#include "admin/BrokerGroupPage.h"
#include "admin/engine/BrokerGroupEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <array>
#include <memory>

class QLabel;
class QTabWidget;

namespace korz
{

class TfrmBrokerGRP : public TDeskForm, public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    explicit TfrmBrokerGRP(QWidget *parent = nullptr);
    ~TfrmBrokerGRP() override;

    BrokerGroupEngine &engine() { return *engine_; }
    BrokerGroupPage *page(int tab) const { return pages_[size_t(tab)]; }

    // The published handlers.
    void pnlFraClick(int product); // the four product panels
    void PageControlChange(int tab);
    void tmrTimeOutTimer() { engine_->special().timer().tick(); }

    // An add or modify whose name or members changed and a changed suspended
    // list, not declared.
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override
    {
        return {WorkKind::GroupAdded, WorkKind::GroupModified, WorkKind::SuspendedList};
    }

    QTabWidget *PageControl = nullptr;
    std::array<QLabel *, BrokerGroupEngine::kProducts> panels{};

  protected:
    void StopTimers() override;
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    void build();
    void refresh();
    // The texts typed into a page, into its engine.
    void readPage(int tab);
    void button(int tab, GroupButton b);
    void move(int tab, int which);
    // A double click in a list moves its selected entries, as its button does.
    void doubleClick(int tab, bool allList);
    void groupKey(int tab, GroupBoxKey key);
    void chosen(int tab, int index);
    void copy();

    std::unique_ptr<BrokerGroupEngine> engine_;
    std::array<BrokerGroupPage *, BrokerGroupEngine::kTabs> pages_{};
    bool refreshing_ = false;
    bool framed_ = false;
};

} // namespace korz
