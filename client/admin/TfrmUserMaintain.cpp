/*
 * Lets a user query, add, modify and delete the users of a firm, with today's and the next day's
 * rights and statuses. build() creates the widgets. The UserMaintainEngine holds all state:
 * refresh copies it into the widgets, and readForm copies the widgets back just before Send. The
 * engine reaches the window only through hooks. These set the info text, post WM_USERQUERY and
 * WM_USERMODIFY (handled in handleMessage), post the cancel and delete commands, move focus,
 * redraw, and start the 2-second wait timer whose tick calls WaitUpdateDone. editStart_, taken
 * from formText when adding or modifying begins, is what UnsavedWork compares against to see
 * whether anything changed.
 */
#include "admin/TfrmUserMaintain.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korz
{
namespace
{

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Reads the value as 0xBBGGRR with red in the low byte; 0xFFFBF0 gives red 0xF0, green 0xFB and
// blue 0xFF.
QColor bgr(unsigned c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Autofill is needed for the Window colour to paint a plain widget. An invalid (default) fg leaves
// the text colour unchanged.
void fill(QWidget *w, const QColor &bg, const QColor &fg = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bg);
    if (fg.isValid())
        p.setColor(QPalette::WindowText, fg);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Each right pairs its bit with the object names of its today and next-day check boxes and its
// caption.
struct RightRow {
    std::uint32_t bit;
    const char *today, *next, *caption;
    int product; // -1, or the firm's product 0 FRA .. 3 bond option
};
// The array order is the row order in grpType. Each bit is the key into the today and nextDay box
// maps that refresh, readForm and formText use.
const RightRow kRights[] = {
    {UserRight::Manager, "ckManager", "ckNManager", "公司主管", -1},
    {UserRight::AccountAdmin, "ckSystem", "ckNSystem", "帳號管理", -1},
    {UserRight::Risk, "ckRisk", "ckNRisk", "風控人員", -1},
    {UserRight::DealReceiver, "ckHost", "ckNHost", "成交回報接收者", -1},
    {UserRight::BackOffice, "ckBackDesk", "ckNBackDesk", "後台", -1},
    {UserRight::Opt, "ckOpt", "ckNOPt", "債券選擇權OPT", 3},
    {UserRight::For, "ckFor", "ckNFor", "債券遠期FOR", 2},
    {UserRight::Irs, "ckIrs", "ckNIrs", "利率交換IRS", 1},
    {UserRight::Fra, "ckFra", "ckNFra", "遠期利率FRA", 0},
};
// Combo index to status letter. Today's are ACTIVE, SUSPEND and First Time as A, S, F; the next
// day's add Deleted, as A, S, D, F. The order must match the items added in build.
const char kTodayLetters[] = "ASF";
const char kNextLetters[] = "ASDF";

// Without UserData it returns a default self. The firm array is ordered Fra, Irs, For, Opt to
// match the product numbers 0 to 3 used in kRights.
UserMaintainSelf selfOf()
{
    UserMaintainSelf s;
    if (!UserData)
        return s;
    s.firm = UserData->BrokerID;
    s.id = UserData->UserID;
    s.manager = UserData->IsManager;
    s.accountAdmin = UserData->IsAccountAdmin;
    s.firstLogin = UserData->LoginKind == "F";
    const bool firm[4] = {UserData->FirmFra, UserData->FirmIrs, UserData->FirmFor,
                          UserData->FirmOpt};
    for (int p = 0; p < 4; ++p)
        s.firmProducts[p] = firm[p];
    return s;
}

// The "Time Out" setting: 30 when empty, 0 when not a number.
int timeOutSetting()
{
    // Examples: "45" gives 45, "4x" gives 0, a blank setting gives 30, and a negative number or
    // one of 100000 or more gives 0.
    const std::string t = plixAP ? trimText(plixAP->TimeOut) : std::string();
    if (t.empty())
        return 30;
    char *end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0' && v >= 0 && v < 100000 ? int(v) : 0;
}

// Enter moves on to the next control.
class EnterMovesOn : public QObject
{
  public:
    using QObject::QObject;
    // Installed on the form's line edits. Enter is consumed, so the edit never sees it, and focus
    // moves to the next widget in the focus chain.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (VirtualKeyOf(k->key()) == VK_RETURN) {
                if (auto *w = qobject_cast<QWidget *>(o))
                    w->nextInFocusChain()->setFocus();
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Tag 97; activation and close are both announced with code "77", and the whole form is sent.
TfrmUserMaintain::TfrmUserMaintain(QWidget *parent)
    : TDeskForm(
          [] {
              FrameSpec spec;
              spec.tag = 97;
              spec.notices.activate = true;
              spec.notices.activateCode = "77";
              spec.notices.close = FrameNotices::Close::Code;
              spec.notices.closeCode = "77";
              spec.sendForm = SendForm::Whole;
              return spec;
          }(),
          Style::MDIChild, parent)
{
    setCaption(u8("使用者資料維護"));
    build();
    UserMaintainHooks hooks;
    hooks.info = [this](const std::string &t) {
        pnlInformation->setText(QString::fromUtf8(t.c_str()));
    };
    // Query and modify are posted instead of called, so they run after the current handler
    // returns, through handleMessage.
    hooks.postQuery = [this] { PostMessage(Handle(), WM_USERQUERY, 0, 0); };
    hooks.postModify = [this] { PostMessage(Handle(), WM_USERMODIFY, 0, 0); };
    hooks.postCancelThenDelete = [this] {
        // Both commands are queued in this order, so cancel runs before delete; each reaches the
        // handler registered below for its command.
        PostMessage(Handle(), WM_DISPATCHDATA, cmClickCancel, 0);
        PostMessage(Handle(), WM_DISPATCHDATA, cmClickDelete, 0);
    };
    hooks.close = [this] { Close(); };
    hooks.focus = [this](UserFormFocus f) { focusOn(f); };
    hooks.changed = [this] { refresh(); };
    hooks.startWaitUpdate = [this] { tmrWaitUpdate.setEnabled(true); };
    engine_ = std::make_unique<UserMaintainEngine>(deskFrame(), hooks, selfOf(), timeOutSetting());

    // The timer stays off until the engine's startWaitUpdate hook enables it.
    tmrWaitUpdate.setEnabled(false);
    tmrWaitUpdate.setInterval(2000);
    tmrWaitUpdate.setOnTimer(
        [this] { guarded("tmrWaitUpdateTimer", [this] { tmrWaitUpdateTimer(); }); });

    // A WM_DISPATCHDATA carrying cmClickCancel or cmClickDelete runs the same handler as the
    // matching button.
    deskFrame().setCommand(cmClickCancel,
                           [this](const std::string &, std::intptr_t &) { btnCancelClick(); });
    deskFrame().setCommand(cmClickDelete,
                           [this](const std::string &, std::intptr_t &) { btnUserDelClick(); });
    InitForm();
    refresh();
    // The first query is posted, so it runs only after construction has finished.
    PostMessage(Handle(), WM_USERQUERY, 0, 0);
}

TfrmUserMaintain::~TfrmUserMaintain()
{
    // Stops the wait timer and the engine's timers before engine_ is destroyed, so no tick reaches
    // a dying engine.
    StopTimers();
}

void TfrmUserMaintain::StopTimers()
{
    tmrWaitUpdate.setEnabled(false);
    // engine_ may be null here, and then only the window's own timer is stopped.
    if (engine_)
        engine_->StopTimers();
}

// The two posted messages run the query or modify handler under guarded and return 0; every other
// message goes to the base form.
std::intptr_t TfrmUserMaintain::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_USERQUERY) {
        guarded("WM_USERQUERY", [this] { btnUserQueryClick(); });
        return 0;
    }
    if (m.msg == WM_USERMODIFY) {
        guarded("WM_USERMODIFY", [this] { btnUserModifyClick(); });
        return 0;
    }
    return TDeskForm::handleMessage(m);
}

void TfrmUserMaintain::build()
{
    resize(611, 554);
    fill(this, bgr(0xFFFBF0));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    auto *filter = new EnterMovesOn(this);

    auto *top = new QWidget(this);
    fill(top, bgr(0xFFF2D2));
    auto *tl = new QHBoxLayout(top);
    tl->addWidget(new QLabel(u8("交易商："), top));
    CboBrokerID = new QComboBox(top);
    CboBrokerID->setObjectName("CboBrokerID");
    CboBrokerID->setMinimumWidth(150);
    // A firm code typed and Enter finds the firm (FindFirm); nothing typed
    // becomes an item, nor is it completed to the first firm it begins.
    CboBrokerID->setEditable(true);
    CboBrokerID->setInsertPolicy(QComboBox::NoInsert);
    CboBrokerID->setCompleter(nullptr);
    // The combo holds the focus and hands its keys to its line edit.
    CboBrokerID->installEventFilter(this);
    CboBrokerID->lineEdit()->installEventFilter(this);
    tl->addWidget(CboBrokerID);
    tl->addWidget(new QLabel(u8("使用者："), top));
    CboUserName = new QComboBox(top);
    CboUserName->setObjectName("CboUserName");
    CboUserName->setMinimumWidth(150);
    // Its size follows its items, the users being read later (refresh).
    CboUserName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tl->addWidget(CboUserName);
    auto button = [](QWidget *parent, const char *name, const char *caption) {
        auto *b = new QToolButton(parent);
        b->setObjectName(name);
        b->setText(u8(caption));
        b->setCheckable(true);
        b->setMinimumWidth(48);
        return b;
    };
    btnUserQuery = button(top, "btnUserQuery", "查詢");
    btnUserAddNew = button(top, "btnUserAddNew", "新增");
    btnUserModify = button(top, "btnUserModify", "修改");
    btnUserDel = button(top, "btnUserDel", "刪除");
    for (QToolButton *b : {btnUserQuery, btnUserAddNew, btnUserModify, btnUserDel})
        tl->addWidget(b);
    tl->addStretch();
    root->addWidget(top);

    // The user's fields on the left, his rights and statuses on the right.
    auto *body = new QHBoxLayout;
    auto *form = new QWidget(this);
    auto *g = new QGridLayout(form);
    // Each edit gets its field's maximum length and the Enter filter, so Enter moves on instead of
    // reaching the edit.
    auto edit = [&](const char *name, int maxLen) {
        auto *e = new QLineEdit(form);
        e->setObjectName(name);
        e->setMaxLength(maxLen);
        e->installEventFilter(filter);
        return e;
    };
    cboUserBrokerID = new QComboBox(form);
    cboUserBrokerID->setObjectName("cboUserBrokerID");
    // A box takes as many characters as its field has bytes; a Chinese
    // character takes two of them, which the form's checks hold it to.
    namespace F = UserUpdateField;
    edtUser_ID = edit("edtUser_ID", F::UserID.width);
    edtUserPwd = edit("edtUserPwd", F::Password.width);
    edtUserPwd->setEchoMode(QLineEdit::Password);
    edtUserpwdConfirm = edit("edtUserpwdConfirm", F::Password.width);
    edtUserpwdConfirm->setEchoMode(QLineEdit::Password);
    edtName = edit("edtName", F::Name.width);
    edtTel_Area = edit("edtTel_Area", F::TelArea.width);
    // The area code box is narrowed to about five digits plus a margin.
    edtTel_Area->setMaximumWidth(edtTel_Area->fontMetrics().horizontalAdvance("00000") + 16);
    edtTel_Number = edit("edtTel_Number", F::TelNumber.width);
    edtTel_Ext = edit("edtTel_Ext", F::TelExt.width);
    edtElastName = edit("edtElastName", F::ELastName.width);
    edtEfirstName = edit("edtEfirstName", F::EFirstName.width);
    lblConfirm = new QLabel(u8("確認密碼"), form);
    int r = 0;
    g->addWidget(new QLabel(u8("交易商："), form), r, 0);
    g->addWidget(cboUserBrokerID, r, 1, 1, 5);
    g->addWidget(new QLabel(u8("使用者代號："), form), ++r, 0);
    g->addWidget(edtUser_ID, r, 1, 1, 5);
    g->addWidget(new QLabel(u8("使用者密碼："), form), ++r, 0);
    g->addWidget(edtUserPwd, r, 1, 1, 5);
    g->addWidget(lblConfirm, ++r, 0);
    g->addWidget(edtUserpwdConfirm, r, 1, 1, 5);
    g->addWidget(new QLabel(u8("中文名稱："), form), ++r, 0);
    g->addWidget(edtName, r, 1, 1, 5);
    g->addWidget(new QLabel(u8("公務電話："), form), ++r, 0);
    g->addWidget(new QLabel(u8("（"), form), r, 1);
    g->addWidget(edtTel_Area, r, 2);
    g->addWidget(new QLabel(u8("）－"), form), r, 3);
    g->addWidget(edtTel_Number, r, 4, 1, 2);
    g->addWidget(new QLabel(u8("分機："), form), ++r, 0);
    g->addWidget(edtTel_Ext, r, 1, 1, 5);
    g->addWidget(new QLabel(u8("英文姓氏："), form), ++r, 0);
    g->addWidget(edtElastName, r, 1, 1, 5);
    g->addWidget(new QLabel(u8("英文名字："), form), ++r, 0);
    g->addWidget(edtEfirstName, r, 1, 1, 5);
    g->setRowStretch(++r, 1);
    g->setColumnStretch(4, 1);
    body->addWidget(form, 1);

    // Today's box on the left of each right, the next day's on the right.
    grpType = new QGroupBox(u8("權限(當日/次日)"), this);
    grpType->setObjectName("grpType");
    auto *t = new QGridLayout(grpType);
    r = 0;
    for (const RightRow &row : kRights) {
        auto *td = new QCheckBox(grpType);
        td->setObjectName(row.today);
        auto *nd = new QCheckBox(grpType);
        nd->setObjectName(row.next);
        QString caption = u8(row.caption);
        // Product rights whose product the logged-in firm lacks get a caption saying so; UserData
        // is needed to tell.
        if (row.product >= 0 && UserData) {
            const bool firm[4] = {UserData->FirmFra, UserData->FirmIrs, UserData->FirmFor,
                                  UserData->FirmOpt};
            if (!firm[row.product])
                caption += u8("(交易商無權限)");
        }
        // The boxes are stored by right bit, so refresh and readForm can find each pair through
        // kRights.
        today[row.bit] = td;
        nextDay[row.bit] = nd;
        t->addWidget(td, r, 0);
        t->addWidget(nd, r, 1);
        t->addWidget(new QLabel(caption, grpType), r++, 2, 1, 2);
    }
    CboUserStatus = new QComboBox(grpType);
    CboUserStatus->setObjectName("CboUserStatus");
    CboUserStatus->addItems({"ACTIVE", "SUSPEND", "First Time"});
    cboNextDayStatus = new QComboBox(grpType);
    cboNextDayStatus->setObjectName("cboNextDayStatus");
    cboNextDayStatus->addItems({"ACTIVE", "SUSPEND", "Deleted", "FirstTime"});
    t->addWidget(new QLabel(u8("目前狀態："), grpType), r, 0, 1, 3);
    t->addWidget(CboUserStatus, r++, 3);
    t->addWidget(new QLabel(u8("次日狀態："), grpType), r, 0, 1, 3);
    t->addWidget(cboNextDayStatus, r++, 3);
    t->setColumnStretch(2, 1);
    t->setRowStretch(r, 1);
    body->addWidget(grpType);
    root->addLayout(body);

    Panel2 = new QWidget(this);
    auto *p2 = new QHBoxLayout(Panel2);
    btnSendVQR = button(Panel2, "btnSendVQR", "申報");
    btnCancel = button(Panel2, "btnCancel", "取消");
    // Unlike the toolbar buttons, send and cancel are plain push buttons, never held down.
    btnSendVQR->setCheckable(false);
    btnCancel->setCheckable(false);
    p2->addStretch();
    p2->addWidget(btnSendVQR);
    p2->addWidget(btnCancel);
    p2->addStretch();
    root->addWidget(Panel2);

    pnlInformation = new QLabel(u8("使用者資料"), this);
    pnlInformation->setObjectName("pnlInformation");
    fill(pnlInformation, Qt::black, Qt::yellow);
    root->addWidget(pnlInformation);
    root->addWidget(new QLabel(u8("注意事項："), this));
    root->addWidget(new QLabel(u8("使用者帳號新增刪除及變更權限隔日生效，"), this));
    root->addWidget(new QLabel(u8("名稱、電話等資料變更當日生效"), this));

    // Wraps a member handler under guarded with its name, as the other connections in this window
    // do.
    auto click = [this](QToolButton *b, const char *name, void (TfrmUserMaintain::*f)()) {
        connect(b, &QToolButton::clicked, this,
                [this, name, f] { guarded(name, [&] { (this->*f)(); }); });
    };
    click(btnUserQuery, "btnUserQueryClick", &TfrmUserMaintain::btnUserQueryClick);
    click(btnUserAddNew, "btnUserAddNewClick", &TfrmUserMaintain::btnUserAddNewClick);
    click(btnUserModify, "btnUserModifyClick", &TfrmUserMaintain::btnUserModifyClick);
    click(btnUserDel, "btnUserDelClick", &TfrmUserMaintain::btnUserDelClick);
    click(btnSendVQR, "btnSendVQRClick", &TfrmUserMaintain::btnSendVQRClick);
    click(btnCancel, "btnCancelClick", &TfrmUserMaintain::btnCancelClick);
    connect(CboBrokerID, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { guarded("CboBrokerIDChange", [&] { engine_->ChooseFirm(i); }); });
    connect(CboUserName, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { guarded("CboUserNameChange", [&] { engine_->ChooseUser(i); }); });
    connect(cboUserBrokerID, qOverload<int>(&QComboBox::activated), this,
            [this](int) { edtUser_ID->setFocus(); });

    // The right-click menu's one action loads testUserData.txt from the download folder.
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    QAction *test = menu->addAction(u8("下載檔案"));
    connect(test, &QAction::triggered, this,
            [this] { guarded("DownloadTestFile", [this] { DownloadTestFile(); }); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(mapToGlobal(p)); });
}

void TfrmUserMaintain::refresh()
{
    if (!engine_)
        return;
    refreshing_ = true;
    const UserMaintainEngine &e = *engine_;
    // The list is cleared and refilled before the index is set; an index of -1 leaves no item
    // shown.
    auto items = [](QComboBox *c, const std::vector<std::string> &list, int index) {
        c->clear();
        for (const std::string &s : list)
            c->addItem(fromBig5(s));
        c->setCurrentIndex(index);
    };
    items(CboBrokerID, e.firmItems(), e.firmIndex());
    items(CboUserName, e.userItems(), e.userIndex());
    // A user's name and number stand whole.
    CboUserName->setMinimumWidth(std::max(150, CboUserName->sizeHint().width()));
    CboBrokerID->setEnabled(e.listsEnabled());
    CboUserName->setEnabled(e.listsEnabled());
    cboUserBrokerID->clear();
    // When the firm can be typed, a blank first item comes before the engine's firm list, with the
    // form's firm as the edit text. Otherwise the combo holds only the form's firm and is
    // disabled.
    cboUserBrokerID->setEditable(e.firmTypeable());
    if (e.firmTypeable()) {
        cboUserBrokerID->addItem(QString());
        for (const std::string &s : e.firmItems())
            cboUserBrokerID->addItem(fromBig5(s));
        cboUserBrokerID->setEditText(fromBig5(e.form.firm));
    } else {
        cboUserBrokerID->addItem(fromBig5(e.form.firm));
    }
    cboUserBrokerID->setEnabled(e.firmTypeable());

    // Each button's enabled and down states are looked up in the engine by the button's object
    // name.
    for (QToolButton *b :
         {btnUserQuery, btnUserAddNew, btnUserModify, btnUserDel, btnSendVQR, btnCancel}) {
        const QByteArray name = b->objectName().toLatin1();
        b->setEnabled(e.buttonEnabled(name.constData()));
        b->setChecked(e.buttonDown(name.constData()));
    }
    const bool panel = e.sendPanelShown();
    // The frame is resized only when visibility actually changes, so repeated refreshes neither
    // grow nor shrink the window twice.
    if (Panel2->isVisibleTo(this) != panel) {
        // The window grows by the send panel while it is shown.
        Panel2->setVisible(panel);
        QWidget *f = frame();
        f->resize(f->width(), f->height() + (panel ? 1 : -1) * Panel2->sizeHint().height());
    }
    lblConfirm->setVisible(e.editable());
    edtUserpwdConfirm->setVisible(e.editable());

    edtUser_ID->setText(fromBig5(e.form.id));
    edtUserPwd->setText(fromBig5(e.form.password));
    edtUserpwdConfirm->setText(fromBig5(e.form.confirm));
    edtName->setText(fromBig5(e.form.name));
    edtTel_Area->setText(fromBig5(e.form.area));
    edtTel_Number->setText(fromBig5(e.form.tel));
    edtTel_Ext->setText(fromBig5(e.form.ext));
    edtElastName->setText(fromBig5(e.form.eLastName));
    edtEfirstName->setText(fromBig5(e.form.eFirstName));
    for (QLineEdit *w : {edtUserPwd, edtUserpwdConfirm, edtName, edtTel_Area, edtTel_Number,
                         edtTel_Ext, edtElastName, edtEfirstName})
        w->setReadOnly(!e.editable());
    edtUser_ID->setReadOnly(!e.idEditable());

    // A letter that is found gives its combo index, e.g. 'S' gives 1; a blank or unknown letter
    // gives -1, which shows no item.
    const char *t = std::strchr(kTodayLetters, e.form.statusToday);
    CboUserStatus->setCurrentIndex(e.form.statusToday != ' ' && t ? int(t - kTodayLetters) : -1);
    const char *n = std::strchr(kNextLetters, e.statusNext);
    cboNextDayStatus->setCurrentIndex(e.statusNext != ' ' && n ? int(n - kNextLetters) : -1);
    CboUserStatus->setEnabled(e.statusEditable());
    // The next day's status follows today's (or the deletion); never typed.
    cboNextDayStatus->setEnabled(false);
    for (const RightRow &row : kRights) {
        today[row.bit]->setChecked((e.rightsToday & row.bit) != 0);
        // Today's rights are shown only; only next-day boxes the engine allows can be changed.
        today[row.bit]->setEnabled(false);
        nextDay[row.bit]->setChecked((e.rightsNext & row.bit) != 0);
        nextDay[row.bit]->setEnabled(e.nextRightEditable(row.bit));
    }
    fitFrameToContents();
    refreshing_ = false;
}

// Reverses refresh for what the user can enter. A status index outside its list becomes ' '. Only
// the next-day rights are read back; today's are left as the engine has them.
void TfrmUserMaintain::readForm()
{
    UserMaintainEngine &e = *engine_;
    e.form.firm = toBig5(cboUserBrokerID->currentText());
    e.form.id = toBig5(edtUser_ID->text());
    e.form.password = toBig5(edtUserPwd->text());
    e.form.confirm = toBig5(edtUserpwdConfirm->text());
    e.form.name = toBig5(edtName->text());
    e.form.area = toBig5(edtTel_Area->text());
    e.form.tel = toBig5(edtTel_Number->text());
    e.form.ext = toBig5(edtTel_Ext->text());
    e.form.eLastName = toBig5(edtElastName->text());
    e.form.eFirstName = toBig5(edtEfirstName->text());
    const int t = CboUserStatus->currentIndex();
    e.form.statusToday = t >= 0 && t < 3 ? kTodayLetters[t] : ' ';
    const int n = cboNextDayStatus->currentIndex();
    e.statusNext = n >= 0 && n < 4 ? kNextLetters[n] : ' ';
    std::uint32_t next = 0;
    for (const RightRow &row : kRights)
        if (nextDay[row.bit]->isChecked())
            next |= row.bit;
    e.rightsNext = next;
}

// Every input joined with the 0x1f control character, so fields cannot run together. UnsavedWork
// compares the result with editStart_.
QString TfrmUserMaintain::formText() const
{
    QStringList text = {cboUserBrokerID->currentText()};
    for (const QLineEdit *e : {edtUser_ID, edtUserPwd, edtUserpwdConfirm, edtName, edtTel_Area,
                               edtTel_Number, edtTel_Ext, edtElastName, edtEfirstName})
        text << e->text();
    text << QString::number(CboUserStatus->currentIndex())
         << QString::number(cboNextDayStatus->currentIndex());
    for (const auto &[bit, box] : nextDay)
        text << QString::number(box->isChecked());
    return text.join(QChar(0x1f));
}

// The result stays empty when the form is not editable or unchanged, and also if anything inside
// throws, since guarded catches it.
HoldsUnsavedWork::Work TfrmUserMaintain::UnsavedWork()
{
    Work work;
    guarded("UnsavedWork", [&] {
        if (!engine_->editable() || formText() == editStart_)
            return;
        const bool adding = engine_->state() == UserState::Adding;
        work = {QString::fromUtf8("使用者資料已變更！尚未申報"),
                QString::fromUtf8(adding ? "新增使用者：" : "修改使用者：") +
                    edtUser_ID->text().trimmed(),
                {adding ? WorkKind::UserAdded : WorkKind::UserModified}};
    });
    return work;
}

void TfrmUserMaintain::focusOn(UserFormFocus f)
{
    switch (f) {
    case UserFormFocus::Firm:
        cboUserBrokerID->setFocus();
        break;
    case UserFormFocus::UserID:
        edtUser_ID->setFocus();
        break;
    case UserFormFocus::Name:
        edtName->setFocus();
        break;
    case UserFormFocus::Password:
        edtUserPwd->setFocus();
        break;
    case UserFormFocus::Ext:
        edtTel_Ext->setFocus();
        break;
    case UserFormFocus::ELastName:
        edtElastName->setFocus();
        break;
    case UserFormFocus::EFirstName:
        edtEfirstName->setFocus();
        break;
    case UserFormFocus::None:
        break;
    }
}

void TfrmUserMaintain::btnUserQueryClick()
{
    engine_->Query();
}

void TfrmUserMaintain::btnUserAddNewClick()
{
    // On success the form is snapshotted as the unchanged state. On failure the window is redrawn
    // from the engine.
    if (engine_->AddNew())
        editStart_ = formText();
    else
        refresh();
    edtUser_ID->setFocus();
}

void TfrmUserMaintain::btnUserModifyClick()
{
    if (engine_->Modify())
        editStart_ = formText();
    else
        refresh();
    // Modifying starts at the password, since the user ID is normally not editable then.
    edtUserPwd->setFocus();
}

void TfrmUserMaintain::btnUserDelClick()
{
    engine_->Delete();
    refresh();
}

void TfrmUserMaintain::btnSendVQRClick()
{
    // The widgets are copied into the engine first, so Send sees what is on screen.
    readForm();
    engine_->Send();
    refresh();
}

void TfrmUserMaintain::btnCancelClick()
{
    engine_->Cancel();
}

void TfrmUserMaintain::tmrWaitUpdateTimer()
{
    // Disabled first, so each start gives a single tick.
    tmrWaitUpdate.setEnabled(false);
    engine_->WaitUpdateDone();
}

void TfrmUserMaintain::DownloadTestFile()
{
    // Without plixAP nothing is loaded.
    if (plixAP)
        engine_->LoadUserFile(plixAP->GetDownLoadDir() + "testUserData.txt");
}

bool TfrmUserMaintain::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the firm combo or its line edit looks up the typed code and is consumed, so the
    // combo does nothing else with it.
    if (event->type() == QEvent::KeyPress &&
        (watched == CboBrokerID || watched == CboBrokerID->lineEdit()) &&
        VirtualKeyOf(static_cast<QKeyEvent *>(event)->key()) == VK_RETURN) {
        guarded("CboBrokerIDKeyPress", [this] {
            engine_->FindFirm(toBig5(CboBrokerID->currentText()));
            refresh(); // an unknown code: the list shows its firm again
        });
        return true;
    }
    return TDeskForm::eventFilter(watched, event);
}

} // namespace korz
