/*
 * Makes the bond forward inquiry confirmation dialog from the desk dialog, passing it a new
 * ForInquiryProfile.
 */
#include "desks/bondforward/TfrmForConfirmInquiry.h"

#include "desks/bondforward/engine/ForInquiryProfile.h"

namespace korz
{

TfrmForConfirmInquiry::TfrmForConfirmInquiry(QWidget *parent)
    : TDeskInquiryConfirmForm(ForInquiryProfile(), parent)
{
    setObjectName(QStringLiteral("frmForConfirmInquiry"));
}

} // namespace korz
