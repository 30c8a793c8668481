/*
 * Builds the FRA inquiry answer window from the shared FraInquiryAnswerProfile and the tag
 * registered for TfrmFraInquiryC.
 */
#include "desks/fra/TfrmFraInquiryC.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/fra/engine/FraInquiryAnswerProfile.h"

namespace korz
{

TfrmFraInquiryC::TfrmFraInquiryC(QWidget *parent)
    : TDeskInquiryAnswerForm(FraInquiryAnswerProfile(), deskWindowTag("TfrmFraInquiryC"), parent)
{
    setObjectName(QStringLiteral("frmFraInquiryC"));
}

} // namespace korz
