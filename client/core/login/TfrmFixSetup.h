#pragma once
// The FIX settings dialog: gateway address and FIX sender identifier on top,
// the two channels, base path, profile and heartbeat on a detail panel that
// Shift+Ctrl+F12 opens. Stays above the main window; tag 1000.
#include "core/login/FixSetupModel.h"
#include "platform/widgets/Form.h"

class QLineEdit;
class QPushButton;

namespace korz
{

class TfrmFixSetup : public Form
{
    Q_OBJECT
  public:
    static constexpr int kTag = 1000;

    TfrmFixSetup(const std::string &iniPath, const std::string &programDir,
                 QWidget *parent = nullptr);

    FixSetupModel &model() { return model_; }

    QLineEdit *edtGatewayIpAddress, *edtFIXSenderID;
    QLineEdit *edMsgSenderID, *edMsgTargetID, *edMsgHost, *edMsgPort;
    QLineEdit *edFileSenderID, *edFileTargetID, *edFileHost, *edFilePort;
    QLineEdit *edBasePath, *edProfile, *edHeartBeat;
    QPushButton *btOK, *btClose, *Button6;
    QWidget *TopPanel, *DetailPanel;

    void btOKClick();
    void btCloseClick() { Close(); }
    void Button6Click();

  protected:
    void FormClose(CloseAction &action) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void showModel();
    void readFields();

    FixSetupModel model_;
};

} // namespace korz
