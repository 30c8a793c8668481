#pragma once
// The main window: the MDI frame of every function window, the one way
// between the windows and the session components. For now it creates the
// environment and the message log and ends cleanly; start-up proper comes with
// the configuration and login.
#include "platform/Form.h"

class QMdiArea;
class QMenuBar;
class QStatusBar;

namespace korz
{

class AppFolders;

class TfrmMain : public Form
{
    Q_OBJECT
  public:
    explicit TfrmMain(const AppFolders &folders, QWidget *parent = nullptr);
    ~TfrmMain() override;

    QMdiArea *MDIArea() const { return mdiArea_; }
    QStatusBar *StatusBar1() const { return statusBar1_; }

    std::intptr_t handleMessage(const WindowMessage &m) override;

  protected:
    void FormClose(CloseAction &action) override;

  private:
    void WMChildRequest(int code, const std::string &text);
    void ShowSystemLog();

    QMenuBar *mainMenu_;
    QMdiArea *mdiArea_;
    QStatusBar *statusBar1_;
};

} // namespace korz
