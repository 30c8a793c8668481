#pragma once
// A popup lives only while its window has the keys. A popup (a combo box's
// list, a menu, a date field's calendar, a grid editor's pick list, a hint)
// belongs to the window of the control that opened it. A child window has
// the keys while it is the main window's active child, shown, enabled and
// not minimised, a window of its own while it is shown with no box or dialog
// over it. However the window loses them (another child activated by
// Ctrl+F6, Ctrl+Shift+F6, Ctrl+Tab or a click, a box or dialog shown, a
// forced logout, a minimise), its popups close: an open list takes every
// key before the window's own keys, and would go on taking those typed at
// the next window. Every popup of the program is watched from the moment
// the main window's area is set (Form::setMdiArea).
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QMdiArea;
class QWidget;

namespace korz
{

class WindowPopups : public QObject
{
    Q_OBJECT
  public:
    // A kind of popup: how its window is told among the program's windows,
    // and how it is closed so that the control that opened it knows (a
    // combo box's list through its combo box).
    struct Kind {
        const char *name;
        bool (*is)(const QWidget *window);
        void (*close)(QWidget *window);
    };
    // Every kind, tried in this order; the last one takes any other window
    // that pops up, so a popup of a kind added later closes all the same.
    static const std::vector<Kind> &kinds();
    // The kind of a window; null for a window that is no popup.
    static const Kind *kindOf(const QWidget *window);

    // Watches the program's windows and the area's children.
    static void watch(QMdiArea *area);
    // Closes every open popup that belongs to the window (the main window:
    // its own and its children's).
    static void closeAllOf(const QWidget *window);
    // The control that has the keys as the dealer sees it: inside a popup,
    // the control that opened it; else the widget itself.
    static QWidget *controlOf(QWidget *widget);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    struct Open {
        QPointer<QWidget> popup;
        QPointer<QWidget> owner; // the control that opened it, or its window
    };

    WindowPopups();
    static WindowPopups *instance();
    void track(QWidget *popup);
    void untrack(const QWidget *popup);
    // Closes each open popup for which closes() holds.
    void closeWhere(const std::function<bool(const Open &)> &closes);
    void closeWhoseWindowLeft();
    void keysOutOfSight();

    QList<Open> open_;
    QList<QPointer<QMdiArea>> areas_;
    bool closing_ = false;
};

} // namespace korz
