#pragma once
// The user maintenance window: the firm's users with today's and the next
// day's rights and status; adding, changing and deleting users; the first
// login's password change. The engine (admin/engine/UserMaintainEngine)
// holds the state; this view shows it and hands it the user's input.
#include "admin/engine/UserMaintainEngine.h"
#include "desks/common/frame/TDeskForm.h"
#include "platform/Timer.h"

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace korz
{

constexpr unsigned WM_USERQUERY = 900;
constexpr unsigned WM_USERMODIFY = 902;

class TfrmUserMaintain : public TDeskForm, public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    explicit TfrmUserMaintain(QWidget *parent = nullptr);
    ~TfrmUserMaintain() override;

    std::intptr_t handleMessage(const WindowMessage &m) override;
    UserMaintainEngine &engine() { return *engine_; }

    // The published handlers.
    void btnUserQueryClick();
    void btnUserAddNewClick();
    void btnUserModifyClick();
    void btnUserDelClick();
    void btnSendVQRClick();
    void btnCancelClick();
    void Timer1Timer() { engine_->Tick(); }
    void tmrWaitUpdateTimer();
    void DownloadTestFile(); // the developer item "下載檔案"

    // An add or modify whose fields, statuses or rights changed, not sent.
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override
    {
        return {WorkKind::UserAdded, WorkKind::UserModified};
    }

    QComboBox *CboBrokerID = nullptr, *CboUserName = nullptr, *cboUserBrokerID = nullptr;
    QComboBox *CboUserStatus = nullptr, *cboNextDayStatus = nullptr;
    QToolButton *btnUserQuery = nullptr, *btnUserAddNew = nullptr, *btnUserModify = nullptr,
                *btnUserDel = nullptr, *btnSendVQR = nullptr, *btnCancel = nullptr;
    QLineEdit *edtUser_ID = nullptr, *edtUserPwd = nullptr, *edtUserpwdConfirm = nullptr,
              *edtName = nullptr, *edtTel_Area = nullptr, *edtTel_Number = nullptr,
              *edtTel_Ext = nullptr, *edtElastName = nullptr, *edtEfirstName = nullptr;
    QLabel *lblConfirm = nullptr, *pnlInformation = nullptr;
    QWidget *Panel2 = nullptr;
    QGroupBox *grpType = nullptr;
    // Today's and the next day's check box of each right, by its bit.
    std::map<std::uint32_t, QCheckBox *> today, nextDay;
    Timer tmrWaitUpdate;

  protected:
    void StopTimers() override;
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    // Enter in the firm list: FindFirm with the typed text.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void build();
    void refresh();
    void readForm();
    // The fields, statuses and next-day rights as shown, as one text.
    QString formText() const;
    void focusOn(UserFormFocus f);

    std::unique_ptr<UserMaintainEngine> engine_;
    bool refreshing_ = false;
    QString editStart_; // formText() as the add or modify began
};

} // namespace korz
