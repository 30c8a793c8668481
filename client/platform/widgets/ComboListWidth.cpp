/*
 * Widens a combo box's popup list to its widest unelided item plus the view frame on both sides. A
 * scrollbar's width is added when there are more items than maxVisibleItems.
 */
#include "platform/widgets/ComboListWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <algorithm>

namespace korz
{

void FitComboListToItems(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    view->setTextElideMode(Qt::ElideNone);
    int width = std::max(0, view->sizeHintForColumn(0)) + 2 * view->frameWidth();
    if (combo->count() > combo->maxVisibleItems())
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(width);
}

} // namespace korz
