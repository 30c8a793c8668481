#pragma once
// The drop-down list of the column grid's in-place editor: a frameless,
// top-most window shown without taking the activation. Typed characters
// search it incrementally (a pause of more than two seconds starts a new
// search). The coloured grid's editor has a pick list of its own.
#include <QListWidget>

#include <functional>

namespace korz::NuGrid
{

class TPopupListbox : public QListWidget
{
    Q_OBJECT

  public:
    explicit TPopupListbox(QWidget *owner);

    // Milliseconds of a monotonic clock; tests put their own in.
    std::function<qint64()> Clock;
    const QString &SearchText() const { return searchText_; }
    // A typed character: searches and selects; Backspace and Escape clear.
    void KeyChar(QChar ch);
    int ItemHeight() const { return 11; }
    // Items as Unicode texts.
    void SetItems(const std::vector<QString> &items);

    // Mouse released on the list: true when inside it.
    std::function<void(bool inside)> OnMouseRelease;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QString searchText_;
    qint64 lastKey_ = 0;
    bool hadKey_ = false;
};

} // namespace korz::NuGrid
