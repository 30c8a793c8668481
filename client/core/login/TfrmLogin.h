#pragma once
// The login window: server, dealer, user ID and password; it hands the login
// record to the main window and shows what came of it. Registered with
// tag 85, under which the main window finds it.
#include "core/login/LoginModel.h"
#include "platform/widgets/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korz
{

class TfrmLogin : public Form
{
    Q_OBJECT
  public:
    TfrmLogin(const std::string &iniPath, const std::string &brokerListFile,
              WindowHandle mainWindow, QWidget *parent = nullptr);
    ~TfrmLogin() override;

    LoginModel &model() { return model_; }
    const std::string &RegistryKey() const { return key_; }

    QComboBox *cboServer;
    QComboBox *cboBrokerID;
    QLineEdit *txtUserID;
    QLineEdit *txtPassword;
    QPushButton *cmdLogin;
    QPushButton *cmdCancel;
    // What a login under way waits for.
    QLabel *lblStatus;

    void cmdLoginClick();
    void cmdCancelClick();

    std::intptr_t handleMessage(const WindowMessage &m) override;

  protected:
    void FormClose(CloseAction &action) override;
    // Enter logs in and Esc cancels, wherever the focus is in the window.
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void readFields();
    void showModel();
    void unregister();

    LoginModel model_;
    std::string key_;
    bool registered_ = false;
};

} // namespace korz
