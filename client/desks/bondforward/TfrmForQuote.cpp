/*
 * Creates the bond forward quote window, handing a new ForQuoteProfile to the desk quote form in a
 * unique_ptr, then sets its caption and starting size.
 */
#include "desks/bondforward/TfrmForQuote.h"

#include "desks/bondforward/engine/ForQuoteProfile.h"

namespace korz
{

TfrmForQuote::TfrmForQuote(QWidget *parent)
    : TDeskQuoteForm(std::make_unique<ForQuoteProfile>(), parent)
{
    setObjectName(QStringLiteral("frmForQuote"));
    setCaption(QString::fromUtf8("債券遠期 - 報價輸入    【單位︰5000萬元】"));
    resize(890, 175);
}

} // namespace korz
