#pragma once
// The caption bar of one MDI sub-window, shared by the caption-bar buttons
// (TWidget) placed on it: it watches the sub-window's events, paints the
// buttons over the title bar the sub-window has drawn, and hands mouse input
// on the title bar to the button under it before the sub-window sees it.
#include <QList>
#include <QObject>
#include <QPointer>

class QMdiSubWindow;

namespace korz
{

class TWidget;

// The caption-button metrics of a sub-window, in its own coordinates; none
// (no caption) while it is minimised.
struct CaptionMetrics {
    bool hasCaption = false;
    int windowWidth = 0;
    // From the window's right edge to the left edge of its leftmost caption button.
    int buttonsExtent = 0;
    // Top of the caption buttons less 2 (the frame above them).
    int frameTop = 0;
    // A caption button's size plus 2 and 4 (the button draws 2 and 4 smaller).
    int buttonWidth = 0;
    int buttonHeight = 0;
};

class WidgetCaptionHost : public QObject
{
    Q_OBJECT
  public:
    // The host of a sub-window, made on first use.
    static WidgetCaptionHost *of(QMdiSubWindow *window);

    QMdiSubWindow *window() const;
    CaptionMetrics metrics() const;

    void add(TWidget *widget);
    void remove(TWidget *widget);
    // Every button's bounds again, and a repaint of the caption bar.
    void updateAll();
    // Repaints one button's rectangle.
    void repaint(TWidget *widget);

    // The button that holds the mouse after a press, if any.
    void setTracking(TWidget *widget);
    TWidget *tracking() const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit WidgetCaptionHost(QMdiSubWindow *window);
    QList<TWidget *> live() const;
    void stopHints();

    // Guarded as QObjects: TWidget is only declared here (its header includes
    // this one), and a guard of a declared class does not compile.
    QList<QPointer<QObject>> fWidgets;
    QPointer<QObject> fTracking;
};

} // namespace korz
