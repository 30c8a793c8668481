#pragma once
// How the confirmation dialogs of every desk are laid out: a grid of rows
// (a caption, its value and at times a third widget), the password row with
// "儲存密碼", the OK and cancel buttons under the grid and the three status
// panels under them. A dialog adds its rows in its own order and keeps the
// widgets it shows and reads; the focus follows the order of adding.
#include <QString>

#include <array>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korz
{

class ConfirmDialogLayout
{
  public:
    // The grid, the button row and the status bar, one under the other.
    explicit ConfirmDialogLayout(QWidget *dialog);

    // A row of the grid: its caption, its value and an optional third widget.
    void addRow(QWidget *caption, QWidget *value, QWidget *third = nullptr);
    // A row of a caption text and a new value label, which it returns.
    QLabel *addTextRow(const QString &caption);
    // "密碼:", the box (txtPassword: at most 8 characters, shown as "*") and
    // the check box "儲存密碼" (CBPassword).
    void addPasswordRow(QLineEdit *&password, QCheckBox *&remember);
    // The buttons under the grid: OK (BtnOK, the default button) and cancel
    // (BtnCancel), then what the dialog puts beside them.
    void addButtons(const QString &okText, const QString &cancelText, QPushButton *&ok,
                    QPushButton *&cancel);
    void addBesideButtons(QWidget *widget);
    // The status bar: three centred, sunken panels sharing the bar in the
    // proportions of these widths, each at least as wide as its text.
    void addStatusBar(QLabel *(&panels)[3], const std::array<int, 3> &widths);

  private:
    QGridLayout *grid_;
    QHBoxLayout *buttons_;
    QHBoxLayout *status_;
    int rows_ = 0;
};

} // namespace korz
