#include "platform/widgets/ProgramMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>

#include <algorithm>

namespace korz
{

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &caption, const QString &text,
                                     QWidget *owner)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton, owner)
{
    // The box takes the width its layout needs whenever it lays itself out;
    // the row of buttons spans it, so the caption's width is asked there.
    auto *buttons = findChild<QDialogButtonBox *>();
    if (!buttons || !layout())
        return;
    const QMargins m = layout()->contentsMargins();
    int need = CaptionWidth(caption, QApplication::font()) - m.left() - m.right();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        need = std::min(need, s->availableGeometry().width() / 2);
    buttons->setMinimumWidth(need);
}

int ProgramMessageBox::CaptionWidth(const QString &caption, const QFont &font)
{
    QFont title = font;
    title.setBold(true);
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * 1.25);
    else if (title.pixelSize() > 0)
        title.setPixelSize(title.pixelSize() * 5 / 4);
    const QFontMetrics fm(title);
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(caption) + 4 * button;
}

} // namespace korz
