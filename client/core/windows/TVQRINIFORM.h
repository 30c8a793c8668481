#pragma once
// The window-group dialog: shows a VQRIniModel and forwards the user's input.
#include "core/windows/VQRIniModel.h"
#include "platform/widgets/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace korz
{

class TVQRINIFORM : public Form
{
    Q_OBJECT
  public:
    explicit TVQRINIFORM(VQRIniModel &model, QWidget *parent = nullptr);

    // Activation (folder, index), then the modal run; the model holds the result.
    int Run();

    QLabel *pathlb2;
    QLineEdit *Edit1;
    QTreeWidget *ListView1;
    QLabel *FielLb;
    QLineEdit *EdFN;
    QPushButton *BtSS;
    QPushButton *btCl;

  protected:
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void refresh();
    void afterAction();

    VQRIniModel &model_;
};

} // namespace korz
