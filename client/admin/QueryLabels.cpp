/*
 * Places caption and value label pairs into grid layouts and keeps the value labels by object
 * name. show() fills them all from one set of texts, and operator[] finds one again or gives null.
 */
#include "admin/QueryLabels.h"

#include "platform/Big5Text.h"

#include <QGridLayout>
#include <QLabel>

namespace korz
{

QLabel *QueryLabels::add(QGridLayout *grid, int row, int col, const char *caption, const char *name)
{
    auto *title = new QLabel(QString::fromUtf8(caption));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *value = new QLabel;
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(title, row, 2 * col);
    grid->addWidget(value, row, 2 * col + 1);
    // A repeated name replaces the map entry; the earlier label stays in the grid but is no longer
    // filled.
    labels_[name] = value;
    return value;
}

void QueryLabels::show(const LabelTexts &texts)
{
    for (auto &l : labels_)
        l.second->setText(fromBig5(texts[l.first]));
}

QLabel *QueryLabels::operator[](const std::string &name) const
{
    auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}

} // namespace korz
