#include "components/sortgrid/SortGridGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <cstring>
#include <map>
#include <string>

namespace korz
{

namespace
{

QPixmap makeGlyph(const std::string &name)
{
    const bool small = name == "UP" || name == "DOWN";
    const bool box = name == "CHECKED" || name == "UNCHECKED";
    QPixmap pm(small ? 8 : box ? 10 : 16, small ? 7 : box ? 10 : 16);
    pm.fill(small ? Qt::transparent : QColor(192, 192, 192));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    if (name == "UP") {
        p.drawPolygon(QPolygon({QPoint(0, 6), QPoint(7, 6), QPoint(3, 0)}));
    } else if (name == "DOWN") {
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(3, 6)}));
    } else if (box) {
        p.fillRect(0, 0, 10, 10, Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, 9, 9);
        if (name == "CHECKED") {
            p.drawLine(2, 5, 4, 7);
            p.drawLine(4, 7, 7, 2);
        }
    } else if (name == "COMBOBOX") {
        p.drawPolygon(QPolygon({QPoint(4, 6), QPoint(11, 6), QPoint(7, 10)}));
    } else if (name == "ELLIPSIS") {
        for (int x : {4, 7, 10})
            p.fillRect(x, 10, 2, 2, Qt::black);
    }
    return pm;
}

} // namespace

const QPixmap &SortGridGlyph(const char *name)
{
    static std::map<std::string, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(name, makeGlyph(name)).first;
    return it->second;
}

} // namespace korz
