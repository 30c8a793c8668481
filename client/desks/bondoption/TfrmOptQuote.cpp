/*
 * Builds the bond option quote window from an owned option quote profile, with its caption and a
 * 751 by 109 starting size.
 */
#include "desks/bondoption/TfrmOptQuote.h"

#include "desks/bondoption/engine/OptQuoteProfile.h"

namespace korz
{

TfrmOptQuote::TfrmOptQuote(QWidget *parent)
    : TDeskQuoteForm(std::make_unique<OptQuoteProfile>(), parent)
{
    setObjectName(QStringLiteral("frmOptQuote"));
    setCaption(QString::fromUtf8("債券選擇權 - 報價輸入 【單位︰1億元】"));
    resize(751, 109);
}

} // namespace korz
