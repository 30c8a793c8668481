#pragma once
// A push button that draws itself in chosen colours: a background, a text
// colour and a background shown while the mouse is over it.
#include "components/grid/Colors.h"

#include <QColor>
#include <QPushButton>

namespace korz
{

// Colours come as QColor, Qt's named colours or the forms' TColor numbers
// (blue in the high byte): a bare number goes to the TColor overload, never to
// QColor's RGB, and a named colour never to TColor.
class TColorButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit TColorButton(QWidget *parent = nullptr);
    explicit TColorButton(const QString &caption, QWidget *parent = nullptr);

    QColor BackColor() const { return fBackColor; }
    void setBackColor(const QColor &color);
    void setBackColor(TColor color) { setBackColor(ColorToQColor(color)); }
    void setBackColor(Qt::GlobalColor color) { setBackColor(QColor(color)); }
    QColor ForeColor() const { return fForeColor; }
    void setForeColor(const QColor &color);
    void setForeColor(TColor color) { setForeColor(ColorToQColor(color)); }
    void setForeColor(Qt::GlobalColor color) { setForeColor(QColor(color)); }
    QColor HoverColor() const { return fHoverColor; }
    void setHoverColor(const QColor &color);
    void setHoverColor(TColor color) { setHoverColor(ColorToQColor(color)); }
    void setHoverColor(Qt::GlobalColor color) { setHoverColor(QColor(color)); }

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
