#pragma once
// The title bar of a dialog whose form has fewer caption buttons than a
// window manager gives a titled window (openbox draws minimise, maximise and
// close on every titled window, whatever the window's hints say): the
// dialog goes without the window manager's frame and shows this bar at its
// top instead, with its caption, active or not as the dialog is, and a close
// button only where the form has one. Dragging the bar moves the dialog; a
// thin border runs round the dialog.
#include <QPoint>
#include <QWidget>

class QToolButton;

namespace korz
{

class DialogCaption : public QWidget
{
    Q_OBJECT
  public:
    // Makes the dialog frameless (keeping its other window flags) and puts
    // the bar at the top of its layout, which must already exist.
    DialogCaption(QWidget *dialog, bool closeButton);

    QString text() const;
    // The close button; null when the form has none.
    QToolButton *closeButton() const { return close_; }
    // The width of the border drawn round the dialog.
    static constexpr int kBorder = 1;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget *dialog_;
    QToolButton *close_ = nullptr;
    // Where the bar was taken, in the dialog's coordinates, while the window
    // is moved here (a window manager that cannot move it itself).
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace korz
