#pragma once
// A push button in the caption bar of the form that owns it, to the left of
// the window's own caption buttons; several on one form line up from right to
// left. The form's MDI sub-window draws the title bar; the button is painted
// over it and takes the mouse input that lands on it (WidgetCaptionHost).
#include "components/controls/CaptionSymbol.h"
#include "components/controls/WidgetCaptionHost.h"
#include "components/grid/Colors.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <functional>

class QMdiSubWindow;
class QPainter;
class QWidget;

namespace korz
{

class TWidgetHint;

class TWidget : public QObject
{
    Q_OBJECT
  public:
    // The owner must be a form: a window of its own, an MDI sub-window or the
    // widget inside one. Otherwise throws std::invalid_argument with
    // "A Widget must be owned by a form".
    explicit TWidget(QObject *owner);
    ~TWidget() override;

    bool Down() const { return fDown; }
    void setDown(bool value);
    bool Enabled() const { return fEnabled; }
    void setEnabled(bool value);
    QFont Font() const { return fFont; }
    void setFont(const QFont &font);
    QColor FontColor() const { return fFontColor; }
    void setFontColor(const QColor &color);
    // A bare number is a TColor (blue in the high byte), a named colour is Qt's.
    void setFontColor(TColor color) { setFontColor(ColorToQColor(color)); }
    void setFontColor(Qt::GlobalColor color) { setFontColor(QColor(color)); }
    int Gap() const { return fGap; }
    void setGap(int value);
    QChar Glyph() const { return fGlyph; }
    void setGlyph(QChar glyph);
    QString Hint() const { return fHint; }
    void setHint(const QString &text) { fHint = text; }
    QPixmap Image() const { return fImage; }
    void setImage(const QPixmap &image);
    int OffsetLeft() const { return fOffsetLeft; }
    void setOffsetLeft(int value);
    int OffsetTop() const { return fOffsetTop; }
    void setOffsetTop(int value);
    QMenu *PopupMenu() const { return fPopupMenu; }
    void setPopupMenu(QMenu *menu) { fPopupMenu = menu; }
    bool ShowHint() const { return fShowHint; }
    void setShowHint(bool value) { fShowHint = value; }
    bool Visible() const { return fVisible; }
    void setVisible(bool value);
    int Tag() const { return fTag; }
    void setTag(int value) { fTag = value; }

    // Called on a click when there is no popup menu.
    std::function<void(TWidget *Sender)> OnClick;

    // When enabled: the popup menu below the button, else OnClick.
    void Click();

    // The number of caption-bar buttons the form had before this one.
    int index() const { return fIndex; }
    // The button in the sub-window's coordinates; empty while the form has no
    // caption bar (not in an MDI sub-window, maximised, frameless) or no
    // room on it (minimised).
    QRect ButtonRect() const;
    bool Pressed() const { return fPressed; }
    bool Tracking() const { return fTracking; }
    TWidgetHint *hint() const { return fHintWindow; }
    QMdiSubWindow *captionWindow() const;

    // The button's rectangle for caption metrics, the button's index and the
    // sum of the Gaps of the form's buttons with a lower index.
    static QRect Bounds(const CaptionMetrics &m, int index, int gapsBefore, int gap);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    friend class WidgetCaptionHost;

    static QObject *checkedOwner(QObject *owner);
    void attachHost();
    void UpdateBounds();
    void repaint();
    void Paint(QPainter &painter);
    bool hitTest(const QPoint &pos) const;
    // Mouse input on the caption bar, in the sub-window's coordinates; true
    // when the button consumes it.
    bool mouseDown(const QPoint &pos);
    void mouseTrack(const QPoint &pos);
    void mouseUp(const QPoint &pos);
    void mouseHover(const QPoint &pos, const QPoint &globalPos);
    void stopHint();

    QWidget *fForm = nullptr;
    QPointer<WidgetCaptionHost> fHost;
    int fIndex = 0;
    QRect fRect;
    int fDistance = 0;
    bool fPressed = false;
    bool fTracking = false;
    TWidgetHint *fHintWindow = nullptr;

    bool fDown = false;
    bool fEnabled = true;
    QFont fFont;
    QColor fFontColor;
    int fGap = 2;
    QChar fGlyph = QLatin1Char('v');
    QString fHint;
    QPixmap fImage;
    int fOffsetLeft = 0;
    int fOffsetTop = 0;
    QPointer<QMenu> fPopupMenu;
    bool fShowHint = false;
    bool fVisible = true;
    int fTag = 0;
};

} // namespace korz
