#pragma once
// The quote windows' own hint: yellow text on a gradient drawn from its
// right edge to its left in the desk's two colours, word-wrapped, shown just
// below a cell.
#include <QWidget>

namespace korz
{

class TMyHintWindow : public QWidget
{
    Q_OBJECT
  public:
    TMyHintWindow(const QColor &right, const QColor &left, QWidget *parent = nullptr);

    // Shows the text with its top-left corner at the global point.
    void ActivateHint(const QPoint &topLeft, const QString &text);
    QString text() const { return text_; }
    QColor rightColour() const { return right_; }
    QColor leftColour() const { return left_; }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QColor right_, left_;
    QString text_;
};

} // namespace korz
