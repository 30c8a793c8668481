/*
 * Builds the bond option inquiry confirmation dialog by giving the desk's confirmation base the
 * bond option inquiry profile.
 */
#include "desks/bondoption/TfrmOptConfirmInquiry.h"

#include "desks/bondoption/engine/OptInquiryProfile.h"

namespace korz
{

TfrmOptConfirmInquiry::TfrmOptConfirmInquiry(QWidget *parent)
    : TDeskInquiryConfirmForm(OptInquiryProfile(), parent)
{
    setObjectName(QStringLiteral("frmOptConfirmInquiry"));
}

} // namespace korz
