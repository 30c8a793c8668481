#pragma once
// The quote range window: the company ranges of the chosen firm (a company
// manager changes them at the host) and the user's personal ranges, four
// products each, in fields that take digits only.
#include "admin/engine/BpRangeEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korz
{

class TfrmBpRange : public TDeskForm, public StoresAtClose, public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    explicit TfrmBpRange(QWidget *parent = nullptr);
    ~TfrmBpRange() override;

    BpRangeEngine &engine() { return *engine_; }

    // Published handlers: "設定" and "個人設定" (reached through Enter and
    // the focus leaving a field), and the test buttons.
    void btSetClick() { engine_->btSetClick(); }
    void btPerSetClick() { engine_->btPerSetClick(); }
    void btQueryReplyClick();
    void btSetReplyClick();
    // Changed personal ranges, as its close stores them.
    void StoreAtClose() override;
    // Company ranges other than the host's, not sent. The window's own close
    // sends them; the logout's and the exit's come after the channel has
    // closed.
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override { return {WorkKind::CompanyRange}; }
    bool CloseKeepsWork() override { return true; }

    QComboBox *cboBroker;
    QLabel *lblUserName;
    std::array<QLineEdit *, kRangeProducts> edtCompany, edtPersonal;
    QLabel *pnlStatus;
    // Only while the hidden test menu is enabled (KORZ_TEST_MENU=1).
    QPushButton *btQueryReply = nullptr, *btSetReply = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override { engine_->StopTimers(); }
    void showEvent(QShowEvent *e) override;

  private:
    void refresh();
    // The field's product and kind; false for another widget.
    bool fieldOf(QObject *o, int &product, bool &company) const;
    void feedTestRecord(const char *caption, const std::string &rec);

    std::unique_ptr<BpRangeEngine> engine_;
    bool refreshing_ = false;
    // The focus moving on after Enter is no leave of its own: Enter already
    // sent or saved what the field holds.
    bool entering_ = false;
    bool closing_ = false;
    bool framed_ = false;
};

} // namespace korz
