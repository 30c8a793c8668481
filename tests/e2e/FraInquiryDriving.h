#pragma once
// The FRA inquiry window driven against korzgw: opened from its menu item and
// filled in as a dealer asks the sample quoters.
#include "components/controls/EditNum.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace korztest
{

// The inquiry window of the rate index, opened from `遠期利率` > `詢價`; null
// when none came.
inline korz::TfrmFraInquiry *openFraInquiry(korz::TfrmMain &main, const QString &index)
{
    korz::registerFraWindows();
    QMenu *menu = main.Menu().menu("mnuFraInquiry");
    for (QAction *a : menu ? menu->actions() : QList<QAction *>())
        if (a->text() == index)
            a->trigger();
    for (korz::Form *f : korz::Form::mdiChildren())
        if (auto *t = qobject_cast<korz::TfrmFraInquiry *>(f))
            return t;
    return nullptr;
}

// Asks the sample group of main quoters (0001, 0002, 0004) for 5 億 of 1X4.
inline void askMainQuoters(korz::TfrmFraInquiry &w)
{
    w.cboBrokerName->setCurrentIndex(
        w.cboBrokerName->findText(QString::fromUtf8("****   主要報價商")));
    w.edtMoney->setValue(5);
    w.edtM1->setTextAsFloat(1);
    w.edtM1KeyUp();
    w.cmdInquiryClick();
}

} // namespace korztest
