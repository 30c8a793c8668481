/*
 * Builds the bond option inquiry answer window by giving the desks' answer base the option answer
 * profile and this window's tag.
 */
#include "desks/bondoption/TfrmOptInquiryC.h"

#include "desks/bondoption/engine/OptInquiryAnswerProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmOptInquiryC::TfrmOptInquiryC(QWidget *parent)
    : TDeskInquiryAnswerForm(OptInquiryAnswerProfile(), deskWindowTag("TfrmOptInquiryC"), parent)
{
    setObjectName(QStringLiteral("frmOptInquiryC"));
}

} // namespace korz
