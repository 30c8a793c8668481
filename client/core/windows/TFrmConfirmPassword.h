#pragma once
// The password confirmation dialog: the dealer types his password again and
// the caller learns whether it matches the one it expects. OK, Enter and the
// close box all end it; the answer is computed the same way each time.
#include "platform/widgets/Form.h"

#include <string>

class QLineEdit;
class QPushButton;

namespace korz
{

// The answer without the window: the entry with blanks and control
// characters trimmed from both ends equals the expected password exactly.
bool passwordConfirmed(const std::string &entry, const std::string &expected);

class TFrmConfirmPassword : public Form
{
    Q_OBJECT
  public:
    static constexpr int kMaxLength = 8;

    explicit TFrmConfirmPassword(const std::string &expected, QWidget *parent = nullptr);

    QLineEdit *txtNewPassword;
    QPushButton *BtnOK;
    bool Result() const { return result_; }

    void BtnOKClick();

  protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    void computeResult();

    std::string expected_;
    bool result_ = false;
};

// Shows the dialog modally over the window that asks (its owner, which a
// logout may close meanwhile: the dialog then ends); true when the entry
// matched.
bool ShowConfirmPassword(const std::string &expected, QWidget *owner = nullptr);

} // namespace korz
