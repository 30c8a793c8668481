/*
 * Gives the desks' inquiry answer window the IRS answer profile, its window tag and its object
 * name.
 */
#include "desks/irs/TfrmIrsInquiryC.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/engine/IrsInquiryAnswerProfile.h"

namespace korz
{

TfrmIrsInquiryC::TfrmIrsInquiryC(QWidget *parent)
    : TDeskInquiryAnswerForm(IrsInquiryAnswerProfile(), deskWindowTag("TfrmIrsInquiryC"), parent)
{
    setObjectName(QStringLiteral("frmIrsInquiryC"));
}

} // namespace korz
