/*
 * Gives the desk's inquiry confirmation dialog the IRS inquiry profile and its object name.
 */
#include "desks/irs/TfrmIrsConfirmInquiry.h"

#include "desks/irs/engine/IrsInquiryProfile.h"

namespace korz
{

TfrmIrsConfirmInquiry::TfrmIrsConfirmInquiry(QWidget *parent)
    : TDeskInquiryConfirmForm(IrsInquiryProfile(), parent)
{
    setObjectName(QStringLiteral("frmIrsConfirmInquiry"));
}

} // namespace korz
