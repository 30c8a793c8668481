/*
 * Draws the recent-entry tabs once, on first use, and hands out references to them by entry,
 * clamping any index outside 0 to kRecentEntries - 1 to the nearer end.
 */
#include "desks/common/RecentEntryImages.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace korz
{
namespace
{
QPixmap makeImage(int entry)
{
    // From the newest to the oldest: strong to pale.
    static const QColor fills[kRecentEntries] = {QColor(0, 92, 170), QColor(60, 130, 200),
                                                 QColor(120, 170, 220), QColor(175, 205, 235)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 50, 100));
    p.setBrush(fills[entry]);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // The two strongest fills take white numbers and the paler two dark ones; entry k shows the
    // number k + 1.
    p.setPen(entry < 2 ? Qt::white : QColor(0, 40, 80));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(entry + 1));
    return pm;
}
} // namespace

const QPixmap &RecentEntryImage(int entry)
{
    // Static, so every call returns a reference to the same pixmaps.
    static const std::array<QPixmap, kRecentEntries> images = [] {
        std::array<QPixmap, kRecentEntries> a;
        for (int k = 0; k < kRecentEntries; ++k)
            a[size_t(k)] = makeImage(k);
        return a;
    }();
    // Example: -3 gives the newest tab and 9 the oldest.
    if (entry < 0)
        entry = 0;
    if (entry >= kRecentEntries)
        entry = kRecentEntries - 1;
    return images[size_t(entry)];
}

} // namespace korz
