#pragma once
// A push button that draws itself in chosen colours: a background, a text
// colour and a background shown while the mouse is over it.
#include <QColor>
#include <QPushButton>

namespace korz
{

class TColorButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit TColorButton(QWidget *parent = nullptr);
    explicit TColorButton(const QString &caption, QWidget *parent = nullptr);

    QColor BackColor() const { return fBackColor; }
    void setBackColor(const QColor &color);
    QColor ForeColor() const { return fForeColor; }
    void setForeColor(const QColor &color);
    QColor HoverColor() const { return fHoverColor; }
    void setHoverColor(const QColor &color);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    QColor fBackColor;
    QColor fForeColor;
    QColor fHoverColor;
    QColor fSavedColor;
    bool fHovering = false;
};

} // namespace korz
