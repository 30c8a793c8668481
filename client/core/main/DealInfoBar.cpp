/*
 * Paints the deal status bar from its DealInfoPanels, each panel in a fixed-width slot from left
 * to right, converting each panel's Big5 text before drawing it.
 */
#include "core/main/DealInfoBar.h"

#include "platform/Big5Text.h"

#include <QFontMetrics>
#include <QPainter>

namespace korz
{

DealInfoBar::DealInfoBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stBarDealInfo"));
}

QRect DealInfoBar::PanelRect(int panel) const
{
    // Panel n spans x from n×270 to n×270+270 over the full bar height; for example, panel 2
    // starts at x 540.
    return QRect(panel * DealInfoPanels::PanelWidth, 0, DealInfoPanels::PanelWidth, height());
}

QSize DealInfoBar::sizeHint() const
{
    // Wide enough for all four panels (1080 px), and one text line plus 6 px of padding high.
    return QSize(DealInfoPanels::PanelCount * DealInfoPanels::PanelWidth,
                 fontMetrics().height() + 6);
}

void DealInfoBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    for (int i = 0; i < DealInfoPanels::PanelCount; ++i) {
        const QRect r = PanelRect(i);
        const QString text = fromBig5(panels_.Text(i));
        if (i == DealInfoPanels::PanelCount - 1) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            continue;
        }
        // Centred by integer halves, as the panels were always drawn.
        const int x = r.left() + (r.width() - fm.horizontalAdvance(text)) / 2;
        const int y = r.top() + (r.height() - fm.height()) / 2;
        p.setPen(DealInfoPanels::TextColor(panels_.Text(i)));
        p.drawText(x, y + fm.ascent(), text);
    }
}

} // namespace korz
