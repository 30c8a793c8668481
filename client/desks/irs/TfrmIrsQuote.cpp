/*
 * Gives the desk's quote form its own IRS profile instance and the window caption.
 */
#include "desks/irs/TfrmIrsQuote.h"

#include "desks/irs/engine/IrsQuoteProfile.h"

namespace korz
{

TfrmIrsQuote::TfrmIrsQuote(QWidget *parent)
    : TDeskQuoteForm(std::make_unique<IrsQuoteProfile>(), parent)
{
    setObjectName(QStringLiteral("frmIrsQuote"));
    setCaption(QString::fromUtf8("利率交換 - 報價輸入"));
}

} // namespace korz
