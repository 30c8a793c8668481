/*
 * Builds the FRA quote window, hands it a FraQuoteProfile of its own to own, and sets its caption.
 */
#include "desks/fra/TfrmFraQuote.h"

#include "desks/fra/engine/FraQuoteProfile.h"

namespace korz
{

TfrmFraQuote::TfrmFraQuote(QWidget *parent)
    : TDeskQuoteForm(std::make_unique<FraQuoteProfile>(), parent)
{
    setObjectName(QStringLiteral("frmFraQuote"));
    setCaption(QString::fromUtf8("遠期利率 - 報價輸入"));
}

} // namespace korz
