#pragma once
// The quote windows' own hint: yellow text on a gradient from blue on the
// right to red on the left, word-wrapped, shown just below a cell.
#include <QWidget>

namespace korz
{

class TMyHintWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit TMyHintWindow(QWidget *parent = nullptr);

    // Shows the text with its top-left corner at the global point.
    void ActivateHint(const QPoint &topLeft, const QString &text);
    QString text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QString text_;
};

} // namespace korz
