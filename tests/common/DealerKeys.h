#pragma once
// Keys typed by the dealer, sent where the program sends them at that
// moment: into an open popup first (it has the keyboard), else to the
// control with the keys; the release of a key goes where the keys go by
// then (a key may close the popup it was typed into).
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace korztest
{

// Where a key typed now goes; the fallback when no control has the keys.
inline QWidget *whereKeysGo(QWidget *fallback)
{
    QWidget *to = QApplication::activePopupWidget();
    if (to && to->focusWidget())
        to = to->focusWidget();
    if (!to)
        to = QApplication::focusWidget();
    return to ? to : fallback;
}

inline void typeKey(QWidget *fallback, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyPress(whereKeysGo(fallback), key, mods);
    QTest::keyRelease(whereKeysGo(fallback), key, mods);
    QCoreApplication::sendPostedEvents();
}

} // namespace korztest
