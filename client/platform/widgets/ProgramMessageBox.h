#pragma once
// The program's message box: a QMessageBox at least as wide as its caption
// needs in the window manager's title bar. The window manager draws the
// caption in its own font beside its icon and buttons and cuts what does not
// fit ("霽嵐交··· 易系統"); QMessageBox sizes itself for its contents and
// only a little more than the caption in the application's font, so its
// buttons' row is given the caption's width as its least.
// It stays on top, as the program's stay-on-top dialogs do: a window manager
// keeps those above every normal window, the window a box belongs to
// included, and a box behind one holds the focus unseen. A window of the
// program that opens while the box is up is put under it again.
#include <QMessageBox>

namespace korz
{

class ProgramMessageBox : public QMessageBox
{
    Q_OBJECT
  public:
    ProgramMessageBox(Icon icon, const QString &caption, const QString &text, QWidget *owner);

    // The width a title bar needs to show the caption whole: the caption in
    // a bold font a quarter larger than the given one (title bars often use
    // one), and room for the icon and three buttons.
    static int CaptionWidth(const QString &caption, const QFont &font);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace korz
