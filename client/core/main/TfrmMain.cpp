/*
 * The main window builds its menu bar, MDI area, status-bar panels and timers, then creates the
 * port and the TMainSession that every record passes through. FormCreate runs the startup in
 * order: data-folder lock, configuration, single-instance check, then the shared objects and file
 * channels. Any failure ends the application before a login is possible. Menu actions and posted
 * child requests open child windows, start or cancel a login, or go to the session's dispatcher,
 * and channel callbacks reach the same dispatcher through guarded wrappers. The destructor
 * releases the shared objects the program's other windows reach globally.
 */
#include "core/main/TfrmMain.h"

#include "core/login/LoginSetup.h"
#include "core/login/TfrmFixSetup.h"
#include "core/login/TfrmLogin.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/CoreWindows.h"
#include "core/main/DealInfoBar.h"
#include "core/main/MainWindowLogoutHost.h"
#include "core/main/MdiChildWindows.h"
#include "core/main/PrintListPrinter.h"
#include "core/main/RecordDispatcher.h"
#include "core/main/TMainSession.h"
#include "core/main/TfrmMainPort.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TRateIndexList.h"
#include "core/profile/ProfileMark.h"
#include "core/profile/ProfileRestore.h"
#include "core/session/FileRequests.h"
#include "core/session/FixChannels.h"
#include "core/session/HostLineOut.h"
#include "core/session/LibraryWaitsStopped.h"
#include "core/session/MainDownloads.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/text/TextHelpers.h"
#include "core/windows/TSystemLog.h"
#include "core/windows/TfrmLogo.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/Application.h"
#include "platform/Big5Text.h"
#include "platform/CLocaleNumber.h"
#include "platform/FolderLock.h"
#include "platform/Guarded.h"
#include "platform/SingleInstance.h"
#include "platform/Timer.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/FormPlacement.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>

namespace korz
{
namespace
{

// The product menus with all their items: disabled while logged out.
const char *const kProductMenus[] = {"mnuFra",
                                     "mnuFraQuote",
                                     "mnuFraTrade",
                                     "mnuFraInquiry",
                                     "mnuFraInquiryC",
                                     "mnuFraTransactionQuery",
                                     "mnuFraMarket",
                                     "mnuIRS",
                                     "mnuIRSQuote",
                                     "mnuIRSTrade",
                                     "mnuIRSInquiry",
                                     "mnuIRSPublicMarketQuote",
                                     "mnuIRSInquiryC",
                                     "mnuIRSTransactionQuery",
                                     "mnuIRSMarket",
                                     "mnuFor",
                                     "mnuForQuote",
                                     "mnuForTrade",
                                     "mnuForInquiry",
                                     "mnuForInquiryC",
                                     "mnuForTransactionQuery",
                                     "mnuForMarket",
                                     "mnuOpt",
                                     "mnuOptQuote",
                                     "mnuOptTrade",
                                     "mnuOptInquiry",
                                     "mnuOptInquiryC",
                                     "mnuOptTransactionQuery",
                                     "mnuOptMarket"};

} // namespace

// Text of the form "$" plus eight hex digits is read with the lowest byte as red, the next as
// green and the next as blue; the top byte is ignored. For example, "$000000FF" gives v = 0xFF,
// which is red 255, so the colour is (255,0,0). Any other text is looked up by name, ignoring
// ASCII case, and an unknown name gives black.
QColor colourFromText(const std::string &text)
{
    const std::string t = trimText(text);
    if (t.size() == 9 && t[0] == '$') {
        bool ok = false;
        const unsigned v = QString::fromLatin1(t.substr(1).c_str()).toUInt(&ok, 16);
        if (ok)
            return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
    }
    static const std::map<std::string, QColor> names = {
        {"CLBLACK", QColor(0, 0, 0)},        {"CLMAROON", QColor(128, 0, 0)},
        {"CLGREEN", QColor(0, 128, 0)},      {"CLOLIVE", QColor(128, 128, 0)},
        {"CLNAVY", QColor(0, 0, 128)},       {"CLPURPLE", QColor(128, 0, 128)},
        {"CLTEAL", QColor(0, 128, 128)},     {"CLGRAY", QColor(128, 128, 128)},
        {"CLSILVER", QColor(192, 192, 192)}, {"CLRED", QColor(255, 0, 0)},
        {"CLLIME", QColor(0, 255, 0)},       {"CLYELLOW", QColor(255, 255, 0)},
        {"CLBLUE", QColor(0, 0, 255)},       {"CLFUCHSIA", QColor(255, 0, 255)},
        {"CLAQUA", QColor(0, 255, 255)},     {"CLWHITE", QColor(255, 255, 255)}};
    const auto it = names.find(big5UpperAscii(t));
    return it == names.end() ? QColor(0, 0, 0) : it->second;
}

// The order matters here. port_ must exist before session_, because the session keeps a reference
// to it. The timer handlers reach session_ only when they fire, which is after construction.
// logoutHost_ must come before logout_, and FormCreate runs last because it may end the
// application.
TfrmMain::TfrmMain(const AppFolders &folders, QWidget *parent)
    : Form(Style::Normal, parent), folders_(folders), config_(folders)
{
    setObjectName(QStringLiteral("frmMain"));
    registerCoreWindows();
    mainMenu_ = new QMenuBar(this);
    menu_ = std::make_unique<MainMenu>(mainMenu_);
    mdiArea_ = new QMdiArea(this);
    stBarDealInfo_ = new QStatusBar(this);
    stBarDealInfo_->setObjectName(QStringLiteral("stBarDealInfo"));
    panels_ = new DealInfoBar(stBarDealInfo_);
    stBarDealInfo_->addWidget(panels_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu_);
    layout->addWidget(mdiArea_);
    layout->addWidget(stBarDealInfo_);

    tmrLogin = new Timer(this);
    tmrLogin->setEnabled(false);
    // tmrLogin ticks once a second, and tmrLoginTimer counts these ticks to give up on a login.
    tmrLogin->setInterval(1000);
    tmrLogin->setOnTimer([this] { guarded("tmrLogin", [&] { tmrLoginTimer(); }); });
    tmrDailyTrade = new Timer(this);
    tmrDailyTrade->setEnabled(false);
    // This three-minute interval is only a starting value; ReadConfig replaces it with
    // DailyTradeTime × 1000.
    tmrDailyTrade->setInterval(180000);
    Timer999 = new Timer(this);
    Timer999->setEnabled(false);
    Timer999->setInterval(60000);
    port_ = std::make_unique<TfrmMainPort>(*this);
    // The session borrows this window's own State rather than making one.
    session_ = std::make_unique<TMainSession>(*port_, State);
    tmrDailyTrade->setOnTimer(
        [this] { guarded("tmrDailyTrade", [&] { session_->Login().tmrDailyTradeTimer(); }); });
    Timer999->setOnTimer(
        [this] { guarded("Timer999", [&] { session_->Login().Timer999Timer(); }); });

    logoutHost_ = std::make_unique<MainWindowLogoutHost>(*this);
    logout_ = std::make_unique<LogoutSequence>(
        *logoutHost_, LogoutFlags{ForcedLogout, Closing, ProfileUploading, ProfileStatus});

    setMdiArea(mdiArea_);
    setMainForm(this);
    BuildMenuHandlers();
    resize(1024, 768);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    releaseHandle();
    // setFileTransferQueue hands back the previous queue. That queue is put back unless it is this
    // window's FixFile, which is freed below, so the global queue never points at the freed
    // object.
    FileTransferQueue *queue = setFileTransferQueue(nullptr);
    if (queue != FixFile)
        setFileTransferQueue(queue);
    delete SystemLog; // also when the window ends without closing
    FreeSharedObjects();
    FreeLogoWindow();
    // The shared MDI area is cleared only if it is still this window's own.
    if (mdiArea() == mdiArea_)
        setMdiArea(nullptr);
    delete plixAP;
    plixAP = nullptr;
}

// Each object is deleted and its pointer set to null, so a second call deletes nothing twice.
// channels_ is reset before FixMsg and FixFile are deleted, because FixChannels was built with
// references to both. The LibraryWaitsStopped object stays in force until the function returns.
void TfrmMain::FreeSharedObjects()
{
    // The channels' threads and a connect under way end without waiting for
    // the gateway.
    const LibraryWaitsStopped ending;
    groups_.Clear();
    delete PrintList;
    PrintList = nullptr;
    channels_.reset();
    delete FixMsg;
    FixMsg = nullptr;
    delete FixFile;
    FixFile = nullptr;
    delete FraObj;
    FraObj = nullptr;
    delete IrsObj;
    IrsObj = nullptr;
    delete ForObj;
    ForObj = nullptr;
    delete OptObj;
    OptObj = nullptr;
    delete UserData;
    UserData = nullptr;
    delete UserTable;
    UserTable = nullptr;
    delete UserQuota;
    UserQuota = nullptr;
    delete RateIndexList;
    RateIndexList = nullptr;
}

void TfrmMain::FormCreate()
{
    const QString title = QString::fromUtf8("霽嵐交易中心嶧川交易系統");
    Application::setTitle(title);
    // The windows' placements, the registry values of the Windows program.
    FormPlacement::setRegistryFile(
        QFile::decodeName((folders_.configDir() + "registry.ini").c_str()));
    // plixAP is made only once; later calls reuse it.
    if (!plixAP)
        plixAP = new TplixAP(folders_);
    plixAP->InstanceTitle = "VQR PLIX System";
    // A folder another client keeps is not touched: the settings' reading
    // writes into it.
    if (DataFolderInUse()) {
        startupEnded_ = true;
        Application::Terminate();
        return;
    }
    // The earlier-installation folders are StartupConfig::EarlierInstallations().
    if (!ReadConfig()) {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("讀取 設定檔錯誤(ReadConfig)，程式即將結束！"));
        startupEnded_ = true;
        Application::Terminate();
        return;
    }
    // This check comes after ReadConfig because plixAP->SingleInstance is only set there.
    if (plixAP->SingleInstance && CheckSingleInstance()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("僅限執行一次！"));
        startupEnded_ = true;
        Application::Terminate();
        return;
    }
    // An exception here shows a box but does not stop startup: the window is still maximised and
    // the posted requests still run.
    try {
        InizVQRMainForm();
    } catch (...) {
        MessageBox(MsgKind::Error, QString::fromUtf8("無法建立初始視窗 InizVQRMainForm"));
    }
    setWindowState(State::Maximized);
    // The two requests are posted rather than called, so they run from the message loop after
    // construction ends. The system log is handled first and the login menu second.
    PostMessage(Handle(), WM_CHILDREQUEST, cmShowSystemLog, 0);
    PostMessage(Handle(), WM_CHILDREQUEST, cmLoginMenu, 0);
}

bool TfrmMain::EnsureAppIni()
{
    return config_.EnsureAppIni();
}

bool TfrmMain::ReadConfig()
{
    if (!config_.ReadConfig())
        return false;
    const CommonSettings &c = config_.Common;
    // Seconds are turned into milliseconds: 180 becomes 180000.
    tmrDailyTrade->setInterval(c.DailyTradeTime * 1000);
    plixAP->TimeOut = c.TimeOut;
    // The interval is stored as millisecond text: 60 becomes "60000".
    plixAP->FileChannelInterval = std::to_string(c.FileChannelTimeInterval * 1000);
    plixAP->SoundFile = c.SoundFile;
    plixAP->SingleInstance = c.SingleInstance;
    return true;
}

bool TfrmMain::DataFolderInUse()
{
    // The lock file sits in the data folder and takes the program's name with a ".lock" extension.
    // It is made on the first call only.
    if (!folderLock_)
        folderLock_ = std::make_unique<FolderLock>(
            folders_.dataDir() + AppFolders::changeExtension(folders_.programName(), ".lock"));
    switch (folderLock_->claim()) {
    case FolderLock::Claim::Taken:
        return false;
    case FolderLock::Claim::Unavailable:
        // Nothing keeps another client out then; its library's session lock
        // still refuses a second login of the folder's terminal.
        appLog(folderLock_->why(), 1);
        return false;
    case FolderLock::Claim::Held:
        break;
    }
    // The one running instance says so itself, and comes to the front.
    if (config_.SingleInstanceSetting() && CheckSingleInstance()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("僅限執行一次！"));
        return true;
    }
    // The process number is added to the message only when the lock reports one above zero.
    const int holder = folderLock_->holder();
    MessageBox(MsgKind::Error,
               QString::fromUtf8("資料夾 ") + QFile::decodeName(folders_.dataDir().c_str()) +
                   QString::fromUtf8(" 正由另一個執行中的程式") +
                   (holder > 0 ? QString::fromUtf8("（程序 %1）").arg(holder) : QString()) +
                   QString::fromUtf8("使用，一個資料夾只能由一個程式使用。\r\n"
                                     "請先結束該程式，或以 --data-dir 指定另一個資料夾。\r\n"
                                     "本程式即將結束！"));
    return true;
}

bool TfrmMain::CheckSingleInstance()
{
    // Made once. A failed claim means another instance already holds it, so the function returns
    // true.
    if (!instance_)
        instance_ = new SingleInstance(folders_.configDir(),
                                       QString::fromStdString(plixAP->InstanceTitle), this);
    if (!instance_->claim())
        return true;
    ShowLogoWindow(1);
    ShowLogoWindow(0);
    TfrmLogo *logo = LogoWindow();
    logo->setCaption(fromBig5(plixAP->InstanceTitle));
    // Once this instance holds the claim, a bring-to-front request is posted to the logo window,
    // if one is open.
    instance_->onBringToFront = [] {
        if (TfrmLogo *l = LogoWindow())
            PostMessage(l->Handle(), WM_BRINGTOFRONT, 0, 0);
    };
    return false;
}

void TfrmMain::InizVQRMainForm()
{
    // MsgName is cleared and refilled from the host-record table, keyed by each class's digits and
    // holding its letters.
    FixMsg = new TFIXMSG(this);
    FixMsg->MsgName.clear();
    for (const HostRecord::MsgClass &c : HostRecord::MsgNameTable())
        FixMsg->MsgName[c.Digits] = c.Letters;
    FixFile = new TFIXFILE(this);
    // The windows' file requests go to this window's file channel.
    setFileTransferQueue(FixFile);
    // The profile-copy path given here is the same file ReadConfig copied for the library.
    channels_ = std::make_unique<FixChannels>(*FixMsg, *FixFile, config_.IniPath(),
                                              config_.ProfileCopy(), plixAP->GetLogDir());
    // Panel 3 shows the terminal text each time the message channel connects.
    channels_->onMessageConnected = [this] {
        SetPanelText(3, fromBig5(channels_->TerminalText()));
    };
    FraObj = new TFra;
    IrsObj = new TIrs;
    ForObj = new TFor;
    OptObj = new TOpt;
    UserData = new TUserData;
    UserTable = new TUserTable;
    UserQuota = new TUserQuota;
    RateIndexList = new TRateIndexList;
    PrintList = new std::vector<std::string>;
    stBarDealInfo_->hide(); // kept up to date but never shown
    // The login state is reset first, so the menus come up in their logged-out form.
    ResetLoginState();
    EnableMenusByState();
    setCaption(QString::fromUtf8("霽嵐交易中心[嶧川交易系統] "));
    plixAP->Version = TplixAP::ClientVersion;
    if (QAction *v = MenuItem("mnuVersion"))
        v->setText(VersionCaption());
}

QString TfrmMain::VersionCaption() const
{
    const std::string v = plixAP ? plixAP->Version : std::string(TplixAP::ClientVersion);
    // The version text is read as an integer and divided by 1000 with two decimals. For example,
    // "3100" becomes 3.1, which shows as "3.10" and makes the caption "版本[3.10B]". Text that is
    // not a number gives "0.00".
    const std::string number = formatCFixed(double(intOrDefault(v, 0)) / 1000.0, 2);
    return QString::fromUtf8("版本[") + QString::fromLatin1(number.c_str()) + QStringLiteral("B]");
}

void TfrmMain::ResetLoginState()
{
    LoggedIn = false;
    LoginState = 0;
    ForcedLogout = false;
    Closing = false;
    ProfileUploading = false;
    AnnouncementLength = 0;
    LoginTick = 0;
    ColorTable.clear();
    // RateIndexList is still null if this runs before InizVQRMainForm has created it.
    if (RateIndexList)
        RateIndexList->Clear();
}

QString TfrmMain::PanelText(int i) const
{
    // Panel texts are stored in Big5 and converted on every read and write.
    return fromBig5(panels_->Panels().Text(i));
}

void TfrmMain::SetPanelText(int i, const QString &text)
{
    panels_->Panels().setText(i, toBig5(text));
    panels_->update();
}

// ---- menus

void TfrmMain::BuildMenuHandlers()
{
    // Rate-index entries connect to their submenu's triggered signal. That way items the login
    // adds later also reach OpenChildWindow, together with the action that fired. Other entries
    // connect their single action when the menu has it.
    for (const ChildWindowEntry &e : childWindowTable()) {
        const std::string item = e.menuItem;
        if (e.rateIndex) {
            // The rate-index items the login adds run their parent's handler.
            connect(menu_->menu(item), &QMenu::triggered, this, [this, item](QAction *a) {
                guarded(item.c_str(), [&] { OpenChildWindow(item, a); });
            });
        } else if (QAction *a = menu_->item(item)) {
            connect(a, &QAction::triggered, this,
                    [this, item] { guarded(item.c_str(), [&] { OpenChildWindow(item); }); });
        }
    }
    const auto bind = [this](const char *item, void (TfrmMain::*handler)()) {
        connect(menu_->item(item), &QAction::triggered, this,
                [this, item, handler] { guarded(item, [&] { (this->*handler)(); }); });
    };
    bind("mnuLogin", &TfrmMain::mnuLoginClick);
    bind("mnuSystemlog", &TfrmMain::mnuSystemlogClick);
    bind("mnuExit", &TfrmMain::mnuExitClick);

    const auto on = [this](const char *item, std::function<void()> f) {
        connect(menu_->item(item), &QAction::triggered, this,
                [item, f] { guarded(item, [&] { f(); }); });
    };
    // The user folder is read at click time and is empty while plixAP does not exist.
    const auto userDir = [] { return plixAP ? plixAP->UserDir : std::string(); };
    on("N7", [] { MdiChildWindows::Cascade(); });
    on("N35", [] { MdiChildWindows::MinimizeAll(); });
    on("mnuCloseAll", [this] { mnuCloseAllClick(); });
    on("mnuScreen", [this, userDir] { groups_.mnuScreenClick(*logoutHost_, userDir()); });
    on("mnuWinGrp", [this, userDir] { groups_.mnuWinGrpClick(*logoutHost_, userDir()); });
    on("mnuDelWinGrp", [this, userDir] { groups_.mnuDelWinGrpClick(userDir()); });
    groups_.setMenu(menu_->menu("MnuWindowsList"), [this](const std::string &name) {
        groups_.OpenGroupFromMenu(name, *logoutHost_);
    });
    on("Help1", [this] { Help1Click(); });
    on("mnuBSTest", [this] { mnuBSTestClick(); });
    on("N1", [this] { OpenTestWindow("TfrmQuoteTest", 0); });
    on("Irs1", [this] { OpenTestWindow("TfrmFraAutoTrade", 505); });
    on("N3", [this] { OpenTestWindow("TfrmIrsAutoTrade", 506); });
    on("For1", [this] { OpenTestWindow("TfrmForAutoTrade", 507); });
    on("p00P031", [this] { OpenTestWindow("TfrmOptAutoTrade", 508); });
    // Each of the four items is triggered in turn and runs through its own handler above, so tools
    // that are already open only come forward.
    on("N2", [this] {
        for (const char *item : {"Irs1", "N3", "For1", "p00P031"})
            MenuItem(item)->trigger();
    });
    on("mnuUploadLogFile", [this] { mnuUploadLogFileClick(); });
}

void TfrmMain::mnuCloseAllClick()
{
    MdiChildWindows::CloseChildForms(false);
}

void TfrmMain::Help1Click()
{
    // The log line is written only when the upload finishes successfully.
    if (logout_->UploadProfileAndWait())
        appLog(big5("上傳使用者資料完成"), 0);
}

void TfrmMain::mnuBSTestClick()
{
    const std::string archive = plixAP->GetDownLoadDir() + "UserProfile.tar.gz";
    const std::string folder = plixAP->UserDir;
    if (!fileExists(archive)) {
        appLog("Archive file not Exist! ", 1);
        return;
    }
    if (folder.empty() || !QFileInfo(QFile::decodeName(folder.c_str())).isDir()) {
        appLog("Archive Extract Dir not Exist", 1);
        return;
    }
    // All or nothing, as the login's restore; what it brings is the
    // dealer's own change of the folder.
    ProfileRestore restore(folder);
    // SwapIn runs only if Stage succeeds, and both run inside ChangedBy. The count logged is 0
    // when either step fails.
    bool restored = false;
    ProfileMark::ChangedBy(folder,
                           [&] { restored = restore.Stage(archive) && restore.SwapIn(true); });
    if (!restored)
        appLog(restore.error(), 1);
    appLog("Extract no = " + std::to_string(restored ? restore.Files() : 0), 0);
}

void TfrmMain::mnuUploadLogFileClick()
{
    // A fixed record is dispatched locally as if the host had sent it; nothing goes out on the
    // channel.
    DispatchHostRecord("0585        0955030000A93108 Y11003.90003.91003.92003.93003.94003.95003."
                       "96003.97003.98003.99004.00");
}

// A tag of 0 skips the search for an open window and leaves the new window's tag unset, so each
// click opens another window.
void TfrmMain::OpenTestWindow(const char *className, int tag)
{
    const ChildWindowClass *cls = childWindowClass(className);
    if (!cls || !cls->create) {
        appLog(big5("視窗尚未提供：") + className, 1);
        return;
    }
    // One window of each automatic trade tool: an open one comes forward.
    for (Form *open : tag ? Form::mdiChildren() : QList<Form *>())
        if (open->Tag() == tag) {
            open->BringToFront();
            return;
        }
    Form *f = cls->create();
    if (!f)
        return;
    if (tag)
        f->setTag(tag);
    f->setWindowState(State::Normal);
    f->Show();
}

void TfrmMain::SetMenuEnabled(const std::string &name, bool enabled)
{
    menu_->SetMenuEnabled(name, enabled);
}

// Only the File, Login and Exit items stay enabled. Every product menu, the auxiliary menus and
// the window-group list are turned off.
void TfrmMain::DisableMenus()
{
    SetMenuEnabled("mnuFile", true);
    SetMenuEnabled("mnuLogin", true);
    SetMenuEnabled("mnuExit", true);
    for (const char *name : kProductMenus)
        SetMenuEnabled(name, false);
    for (const char *name :
         {"mnuAux", "mnuReport", "mnuAnnouncement0", "mnuMaintain", "mnuQryPrt", "MnuWindowsList"})
        SetMenuEnabled(name, false);
    // The test menu is the login's too: its tools send orders as the user.
    SetMenuEnabled("mnuHelp", false);
    if (QAction *help = MenuItem("mnuHelp"))
        help->setVisible(false);
}

void TfrmMain::EnableMenusByState()
{
    DisableMenus();
    if (!LoggedIn)
        return;
    // Only LoginState 3 unlocks the window-group list and the maintenance menus.
    if (LoginState == 3) {
        SetMenuEnabled("MnuWindowsList", true);
        SetMenuEnabled("mnuMaintain", true);
        SetMenuEnabled("mnuUserMaintain", true);
    }
    SetMenuEnabled("mnuAux", true);
    SetMenuEnabled("mnuAnnouncement0", true);
    SetMenuEnabled("mnuQryPrt", true);
    // Reports stay disabled unless UserData exists and marks the user as back office. Help stays
    // disabled and hidden even after login.
    SetMenuEnabled("mnuReport", UserData && UserData->IsBackOffice);
}

// ---- child windows

bool TfrmMain::ActivateChildByTag(int tag)
{
    // The search starts from the end of the children list, so the last matching window in that
    // order is the one used. A minimised or maximised window is restored to normal; a normal one
    // is brought to the front.
    const QList<Form *> children = Form::mdiChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Form *f = *it;
        if (f->Tag() != tag)
            continue;
        if (f->WindowState() != State::Normal)
            f->setWindowState(State::Normal);
        else
            f->BringToFront();
        return true;
    }
    return false;
}

namespace
{
// A stay-on-top window of that tag, open anywhere.
Form *openTopLevelByTag(int tag)
{
    // MDI children, the main form and windows whose handle is no longer live are skipped.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *f = qobject_cast<Form *>(w);
        if (f && f->Tag() == tag && f->FormStyle() != Form::Style::MDIChild &&
            IsWindow(f->Handle()) && f != Form::mainForm())
            return f;
    }
    return nullptr;
}
} // namespace

Form *TfrmMain::OpenChildWindow(const std::string &menuItem, QAction *rateItem)
{
    const ChildWindowEntry *e = childWindowEntry(menuItem);
    if (!e)
        return nullptr;
    // A rate-index entry opens only through one of its submenu actions.
    if (e->rateIndex && !rateItem)
        return nullptr;
    const QString name = rateItem ? rateItem->text() : QString();
    // For a PerRateIndex entry the tag comes from the action's data. For example, data 12 gives
    // tag 12, so each rate index has its own window.
    const int tag =
        e->instances == ChildInstances::PerRateIndex ? rateItem->data().toInt() : e->tag;
    // An entry that is not Many reuses an open window with the same tag, brings it forward and
    // returns null. Stay-on-top windows are found among top-level windows, and the others among
    // MDI children.
    if (e->instances != ChildInstances::Many) {
        if (e->stayOnTop) {
            if (Form *open = openTopLevelByTag(tag)) {
                open->Show();
                open->BringToFront();
                return nullptr;
            }
        } else if (ActivateChildByTag(tag)) {
            return nullptr;
        }
    }
    const ChildWindowClass *cls = childWindowClass(e->className);
    if (!cls || !cls->create) {
        appLog(big5("視窗尚未提供：") + e->className, 1);
        return nullptr;
    }
    Form *f = cls->create();
    if (!f)
        return nullptr;
    // With ownTag the class sets its own tag. With csTagLast the tag is set only after Show.
    if (!e->ownTag && !(e->setup & csTagLast))
        f->setTag(tag);
    SetUpChildWindow(*f, *e, name);
    if (e->setup & csNormal)
        f->setWindowState(State::Normal);
    if (e->stayOnTop && !f->testAttribute(Qt::WA_Moved))
        PlaceOverClientArea(*f);
    f->Show();
    if (!e->ownTag && (e->setup & csTagLast))
        f->setTag(tag);
    if (e->setup & csTitleText && cls->setTitleText)
        cls->setTitleText(*f, QString::fromUtf8(e->textBefore) + name +
                                  QString::fromUtf8(e->textAfter));
    // The query is posted, so the window runs it from the message loop after opening.
    if (e->setup & csInitQuery)
        PostMessage(f->Handle(), WM_DISPATCHDATA, cmInitQuery, 0);
    return f;
}

void TfrmMain::PlaceOverClientArea(Form &form) const
{
    // A window manager puts a new window where there is room, often the
    // screen's top-left corner, over the menu bar: it opens in the middle of
    // the client area instead, never above its top.
    const QRect area(mdiArea_->mapToGlobal(QPoint(0, 0)), mdiArea_->size());
    // A form not yet sized by hand is placed by its size hint. For example, an area at (0,100) of
    // 1000×600 has its centre at (499,399), so a 400×300 form moves to (299,249).
    const QSize size = form.testAttribute(Qt::WA_Resized) ? form.size() : form.sizeHint();
    const QPoint to = area.center() - QPoint(size.width() / 2, size.height() / 2);
    form.move(std::max(area.left(), to.x()), std::max(area.top(), to.y()));
}

void TfrmMain::SetUpChildWindow(Form &form, const ChildWindowEntry &e, const QString &name)
{
    // The caption is textBefore, then the rate-index name, then textAfter; the tooltip uses the
    // same text.
    const QString caption = QString::fromUtf8(e.textBefore) + name + QString::fromUtf8(e.textAfter);
    if (e.setup & csCaption)
        form.setCaption(caption);
    if (e.setup & csHint)
        form.setToolTip(caption);
    if (!(e.setup & csColours))
        return;
    // The colours come from ColorTable by the name's Big5 text. The panel and the label are each
    // looked up by object name and skipped if they are missing.
    QColor background, font;
    GetRateIndexColors(toBig5(name), background, font);
    if (auto *panel = form.findChild<QWidget *>(QStringLiteral("UP_Panel"))) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, background);
        panel->setPalette(p);
        panel->setAutoFillBackground(true);
    }
    if (auto *label = form.findChild<QLabel *>(QStringLiteral("FutherContentLbl"))) {
        label->setText(name);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, background);
        p.setColor(QPalette::WindowText, font);
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
}

void TfrmMain::GetRateIndexColors(const std::string &name, QColor &background, QColor &font) const
{
    // A name missing from the table gets "clwhite,clwhite". The value holds the background colour,
    // a comma, then the font colour: "clnavy,clyellow" gives a navy background with yellow text. A
    // value without a comma gives black text, because the font colour is read from empty text.
    const auto it = ColorTable.find(name);
    const std::string pair = it == ColorTable.end() ? std::string("clwhite,clwhite") : it->second;
    const size_t comma = pair.find(',');
    background = colourFromText(pair.substr(0, comma));
    font = colourFromText(comma == std::string::npos ? std::string() : pair.substr(comma + 1));
}

// ---- commands

std::intptr_t TfrmMain::handleMessage(const WindowMessage &m)
{
    // Child requests run inside guarded. A quotation-ready message goes straight to the
    // dispatcher, and anything else goes to Form's own handling.
    if (m.msg == WM_CHILDREQUEST) {
        guarded("WMChildRequest", [&] { WMChildRequest(int(m.wParam), m.text); });
        return 0;
    }
    if (m.msg == WM_QUOTATIONREADY) {
        session_->Dispatcher().WMQuotationReady();
        return 0;
    }
    return Form::handleMessage(m);
}

void TfrmMain::WMChildRequest(int code, const std::string &text)
{
    // Four codes are handled here; every other code goes to the dispatcher.
    switch (code) {
    case cmShowSystemLog:
        ShowSystemLog();
        break;
    case cmLoginMenu:
        if (QAction *login = MenuItem("mnuLogin"))
            login->trigger();
        break;
    case cmLogin:
        LoginRequest(text);
        break;
    case cmLoginCancel:
        LoginCancelled();
        break;
    default:
        session_->Dispatcher().WMChildRequest(code, text);
        break;
    }
}

void TfrmMain::ShowSystemLog()
{
    if (!SystemLog)
        new TSystemLog(plixAP->GetLogDir());
    SystemLog->setWindowState(State::Normal);
    // The height left for the log is the window height minus the menu bar, the status bar and 70
    // pixels, but never below the log's minimum. For example, with 768, 25 and 20 the log gets 653
    // pixels, 300 wide at (1,1).
    const int clientHeight = height() - mainMenu_->sizeHint().height();
    const int h = clientHeight - stBarDealInfo_->sizeHint().height() - 70;
    SystemLog->frame()->setGeometry(1, 1, 300, std::max(h, SystemLog->frame()->minimumHeight()));
}

void TfrmMain::mnuSystemlogClick()
{
    // Does nothing until ShowSystemLog has made the log.
    if (!SystemLog)
        return;
    SystemLog->Show();
    SystemLog->setWindowState(State::Normal);
}

void TfrmMain::mnuExitClick()
{
    setModalResult(mrAbort); // 3: the quote windows close instead of minimising
    Close();
}

void TfrmMain::mnuLoginClick()
{
    // Ignored while the application is ending or the window is closing.
    if (Application::Terminated() || Closing)
        return;
    if (!ReadFixSettings()) {
        MessageBox(MsgKind::Information, QString::fromUtf8("請先設定 FIX 連線參數！"));
        FIXSetupClick();
        return;
    }
    // The item is disabled before either branch, so a second click cannot start another logout or
    // open a second login window.
    SetMenuEnabled("mnuLogin", false);
    if (LoggedIn) {
        Logout();
        return;
    }
    if (SystemLog)
        SystemLog->setWindowState(State::Normal);
    // The login window receives the ini path, the broker-list file and this window's handle, which
    // its requests are posted back to.
    auto *login =
        new TfrmLogin(config_.IniPath(), plixAP->GetSystemDataDir() + "plixbrokerlist", Handle());
    login->Show();
    // A fixed window without window buttons.
    QWidget *frame = login->frame();
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->setFixedSize(frame->sizeHint());
    frame->show();
}

void TfrmMain::FIXSetupClick()
{
    (new TfrmFixSetup(config_.IniPath(), config_.ProgramDir()))->Show();
}

// ---- connection and login

bool TfrmMain::ReadFixSettings()
{
    if (!channels_)
        return false;
    const bool ok = channels_->ReadFixSettings();
    SetPanelText(3, fromBig5(channels_->TerminalText()));
    return ok;
}

bool TfrmMain::ConnectFix(int serverIndex)
{
    if (!channels_)
        return false;
    // Channels that are already up return true without reconnecting, and ChannelsConnected is not
    // run again.
    if (FixMsg->Connected())
        return true;
    channels_->MsgPTime = MsgPTime();
    channels_->VersionCaption = toBig5(VersionCaption());
    if (!channels_->ConnectFix(serverIndex))
        return false;
    ChannelsConnected();
    return true;
}

bool TfrmMain::Connecting() const
{
    return channels_ && channels_->Connecting();
}

void TfrmMain::ChannelsConnected()
{
    // The callbacks are installed on each fresh connect. Forgetting the pending downloads stops
    // replies expected on an older file channel from being waited for. The FIX set-up item stays
    // disabled until DisconnectFix enables it again.
    FixMsg->OnReceiveData = [this](const std::string &d) { FixReceiveData(d); };
    FixMsg->OnReceiveError = [this](const std::string &d) { FixReceiveError(d); };
    FixFile->OnFileTransferAck = [this](const std::string &form, const std::string &code,
                                        const std::string &status, const std::string &text) {
        FileTransferAck(form, code, status, text);
    };
    session_->FileChannelOpened();
    SetMenuEnabled("mnuFIX", false);
}

bool TfrmMain::WriteSessionIni(const std::string &folder)
{
    return channels_ && channels_->WriteSessionIni(folder);
}

bool TfrmMain::DisconnectFix()
{
    if (!channels_)
        return false;
    if (!channels_->DisconnectFix())
        return false;
    SetMenuEnabled("mnuFIX", true);
    return true;
}

void TfrmMain::LoginRequest(const std::string &text)
{
    if (SystemLog)
        SystemLog->setWindowState(State::Normal);
    // A leading digit selects the server and the rest is the login record. For example, "2ABC"
    // gives server 2 and record "ABC". A non-digit first character gives server 0 but is still
    // dropped. Empty text leaves an empty record pending, not none.
    const int serverIndex = !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
    ServerIndex = serverIndex;
    // A request made while a connect is under way (the window was cancelled
    // and opened again) waits for that connect; connected channels serve any
    // server, as they do after a cancelled login.
    pendingLogin_ = text.empty() ? std::string() : text.substr(1);
    // The newest request is stored before this return, so a connect already under way sends it
    // when it ends.
    if (Connecting() || !channels_)
        return;
    channels_->MsgPTime = MsgPTime();
    channels_->VersionCaption = toBig5(VersionCaption());
    // wasUp keeps ChannelsConnected from running again for channels that were already connected.
    const bool wasUp = FixMsg->Connected();
    channels_->ConnectFixInBackground(serverIndex, [this, wasUp](bool ok) {
        if (ok && !wasUp)
            ChannelsConnected();
        LoginConnectDone(ok);
    });
}

void TfrmMain::LoginConnectDone(bool ok)
{
    std::optional<std::string> rec;
    // The swap takes the pending record and clears it, so each connect sends at most one login,
    // and none after a cancel.
    rec.swap(pendingLogin_);
    // The login window is looked up now: it may have been closed meanwhile.
    std::string key;
    WindowHandle login = -1;
    FormRegistry(LoginModel::kTag, frFindByTag, key, login);
    if (!rec)
        return;
    if (!ok) {
        // The box says why, as the log does.
        SendMessage(login, WM_DISPATCHDATA, cmConnectFail,
                    channels_ ? channels_->FailureText() : std::string());
        return;
    }
    SendMessage(login, WM_DISPATCHDATA, cmConnectOK, std::string("ConnectOK"));
    // The record goes out after LoginSendDelayMs. LoginTick then restarts from 0 and the login
    // timer starts counting.
    QTimer::singleShot(LoginSendDelayMs, this, [this, rec = *rec] {
        guarded("Login", [&] {
            SendHostRecord(rec);
            LoginTick = 0;
            tmrLogin->setEnabled(true);
        });
    });
}

void TfrmMain::LoginCancelled()
{
    // A connect still under way ends without sending the cancelled login.
    pendingLogin_.reset();
    LoggedIn = false;
    if (QAction *login = MenuItem("mnuLogin"))
        login->setText(QString::fromUtf8("系統登入"));
    SetMenuEnabled("mnuLogin", true);
}

void TfrmMain::tmrLoginTimer()
{
    ++LoginTick;
    // The timer gives up on the 31st tick, about 31 seconds after sending. It then stops, shows
    // its box, marks the window Closing and closes it.
    if (LoginTick <= 30)
        return;
    tmrLogin->setEnabled(false);
    MessageBox(MsgKind::Warning,
               QString::fromUtf8("登入未獲回應！\r\n請檢查系統後重新登入\r\n本程式即將關閉！"),
               mbOK);
    Closing = true;
    Close();
}

void TfrmMain::SendHostRecord(const std::string &rec)
{
    // Outgoing records always go through the session's line out.
    session_->LineOut().SendHostRecord(rec);
}

void TfrmMain::FixReceiveData(const std::string &sData)
{
    // Each channel callback runs inside guarded under its own name before it reaches the
    // dispatcher.
    guarded("FixReceiveData", [&] { session_->Dispatcher().FixReceiveData(sData); });
}

void TfrmMain::DispatchHostRecord(const std::string &rec)
{
    session_->Dispatcher().DispatchHostRecord(rec);
}

void TfrmMain::FixReceiveError(const std::string &Description)
{
    guarded("FixReceiveError", [&] { session_->Dispatcher().FixReceiveError(Description); });
}

void TfrmMain::FileTransferAck(const std::string &FormID, const std::string &FileCode,
                               const std::string &Status, const std::string &Description)
{
    guarded("FileTransferAck",
            [&] { session_->Dispatcher().FileTransferAck(FormID, FileCode, Status, Description); });
}

void TfrmMain::Logout()
{
    logout_->Logout();
}

void TfrmMain::PrintPrintList()
{
    // Does nothing once FreeSharedObjects has set PrintList to null.
    if (PrintList)
        korz::PrintPrintList(*PrintList, this);
}

void TfrmMain::FormClose(CloseAction &action)
{
    // The logout sequence decides the close action and receives this window.
    logout_->FormClose(action, *this);
}

} // namespace korz
