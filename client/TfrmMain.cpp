/*
 * Builds the main window. It stacks a menu bar, an MDI area and a hidden status bar, and registers
 * the area and itself as the shared MDI area and main form. It also creates the shared plixAP if
 * there is none. A posted child request reaches handleMessage, which routes it to ShowSystemLog.
 * Closing and destruction delete the system log, and destruction also deletes plixAP.
 */
#include "TfrmMain.h"

#include "TSystemLog.h"
#include "TplixAP.h"
#include "platform/Big5Text.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

namespace korz
{

TfrmMain::TfrmMain(const AppFolders &folders, QWidget *parent) : Form(Style::Normal, parent)
{
    const QString title = QString::fromUtf8("霽嵐交易中心嶧川交易系統");
    QApplication::setApplicationDisplayName(title);
    setCaption(title);
    setObjectName(QStringLiteral("frmMain"));

    mainMenu_ = new QMenuBar(this);
    mdiArea_ = new QMdiArea(this);
    statusBar1_ = new QStatusBar(this);
    statusBar1_->hide(); // kept up to date but not shown
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu_);
    layout->addWidget(mdiArea_);
    layout->addWidget(statusBar1_);

    setMdiArea(mdiArea_);
    setMainForm(this);

    // An existing plixAP is kept and its instance title is left unchanged.
    if (!plixAP) {
        plixAP = new TplixAP(folders);
        plixAP->InstanceTitle = "VQR PLIX System";
    }
    resize(1024, 768);
    setWindowState(State::Maximized);
    // The request is posted rather than called, so the log opens once the event loop runs, after
    // the window has been sized and maximized.
    PostMessage(Handle(), WM_CHILDREQUEST, cmShowSystemLog, 0);
}

TfrmMain::~TfrmMain()
{
    releaseHandle();
    delete SystemLog; // also when the window ends without closing
    // The shared area is cleared only if it is still this window's own.
    if (mdiArea() == mdiArea_)
        setMdiArea(nullptr);
    delete plixAP;
    plixAP = nullptr;
}

std::intptr_t TfrmMain::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_CHILDREQUEST) {
        WMChildRequest(int(m.wParam), m.text);
        return 0;
    }
    return Form::handleMessage(m);
}

void TfrmMain::WMChildRequest(int code, const std::string &)
{
    switch (code) {
    case cmShowSystemLog:
        ShowSystemLog();
        break;
    default:
        break; // the other requests come with the windows that send them
    }
}

void TfrmMain::ShowSystemLog()
{
    // Only the first call creates the log and adds the start-up entry. Later calls just restore
    // its state and geometry.
    const bool first = SystemLog == nullptr;
    if (first)
        new TSystemLog(plixAP->GetLogDir());
    SystemLog->setWindowState(State::Normal);
    // For a 768-pixel window with a menu hint of 25 and a status hint of 20, the height is 768 -
    // 25 - 20 - 70 = 653. It never goes below the log frame's minimum height.
    const int clientHeight = height() - mainMenu_->sizeHint().height();
    const int h = clientHeight - statusBar1_->sizeHint().height() - 70;
    SystemLog->frame()->setGeometry(1, 1, 300, std::max(h, SystemLog->frame()->minimumHeight()));
    if (first)
        SystemLog->AddLog(big5("系統啟動 ") + toBig5(Caption()), 0);
}

void TfrmMain::FormClose(CloseAction &action)
{
    Q_UNUSED(action);
    if (SystemLog) {
        // The close is logged first, while the log still exists.
        SystemLog->AddLog("Prepare to Close VQRMainForm", 0);
        delete SystemLog;
    }
}

} // namespace korz
