#pragma once
// The drop-down list of the coloured grid's in-place editor: a frameless
// top-level list that stays on top and never takes the focus, so typing goes
// on in the editor. (The NuGrid has a pop-up list of its own.)
#include <QListWidget>

#include <functional>

namespace korz
{

class TRosePopupListbox : public QListWidget
{
    Q_OBJECT

  public:
    explicit TRosePopupListbox(QWidget *owner);

    // The release of a mouse button over the list (client coordinates).
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseUp;

  protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace korz
