#pragma once
// Keeps an MDI child window inside the visible part of the main window's MDI
// area. Whatever the program does with the frame (the area's placement at
// opening, a stored or centred placement, a window sizing itself to its
// rows or columns) ends inside the area: a frame that fits keeps its size
// and place; one that sticks out is moved in, and one larger than the area
// is shrunk to it, its grids then scrolling. What the user does with the
// frame himself (dragging or sizing it by mouse or keys) stays as he did it,
// and a minimised or maximised window is the area's business.
#include <QObject>
#include <QRect>

class QMdiSubWindow;

namespace korz
{

class MdiChildFit : public QObject
{
    Q_OBJECT
  public:
    // Watches the frame for as long as it lives (it owns the watcher).
    explicit MdiChildFit(QMdiSubWindow *frame);

    // The frame's geometry brought into the area: moved in where it sticks
    // out, shrunk where it is larger.
    static QRect fitted(const QRect &frame, const QRect &area);

    // Brings the frame into its area now.
    void fit();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QMdiSubWindow *frame() const;
    void fitLater();
    void userActs();

    bool userActing_ = false;
    bool fitPending_ = false;
    bool fitting_ = false;
};

} // namespace korz
