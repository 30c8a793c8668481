#pragma once
// The program's windows that stay above the others (the option calculator,
// the confirmations, the logo, the FIX settings, the grids' pick lists) give
// way to every modal dialog and box, whoever opens it and however (a message
// box, a file dialog, Form::ShowModal, a print dialog): while a modal window
// blocks one of them it is an ordinary window, so the dialog the dealer must
// answer comes above it, and once no modal blocks it, it stays on top again.
// Every window of the client that stays on top takes the hint here; only
// the message box (platform/widgets/ProgramMessageBox), which is itself
// answered, sets it on its own.
#include <QObject>

class QWidget;

namespace korz
{

class StayOnTop : public QObject
{
    Q_OBJECT
  public:
    // Sets the hint on the window (its other flags kept) and keeps it so.
    static void keep(QWidget *window);
    // Whether the window stays on top now, as its window system knows it.
    static bool onTop(const QWidget *window);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit StayOnTop(QWidget *window);
    void setOnTop(bool on);

    QWidget *window_;
};

} // namespace korz
