#pragma once
// The texts a window draws cut at its present size: a shown label, button,
// check box, group box or line edit that got less room than its text needs,
// one line each (UTF-8); empty when every text is whole.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <string>

namespace korztest
{

// The width a line edit needs to show its text whole: the text, the edit's
// own margins (2 pixels a side) and its frame.
inline int lineEditNeed(const QLineEdit &e)
{
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.lineWidth =
        e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    const QMargins m = e.textMargins() + e.contentsMargins();
    return e.fontMetrics().horizontalAdvance(e.displayText()) + 4 + m.left() + m.right() +
           2 * opt.lineWidth;
}

inline std::string cutTexts(const QWidget &window)
{
    QStringList cut;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&window))
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->wordWrap() ? QString() : l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->parentWidget() && e->parentWidget()->inherits("QAbstractSpinBox")
                       ? QString()
                       : e->displayText();
        if (text.isEmpty())
            continue;
        QSize need = w->minimumSizeHint();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            need = QSize(lineEditNeed(*e), 0);
        if (w->width() < need.width() || w->height() < need.height())
            cut << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    }
    return cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace korztest
