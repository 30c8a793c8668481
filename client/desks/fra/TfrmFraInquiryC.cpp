#include "desks/fra/TfrmFraInquiryC.h"

#include "desks/fra/engine/FraInquiryAnswerProfile.h"

namespace korz
{

TfrmFraInquiryC::TfrmFraInquiryC(QWidget *parent)
    : TDeskInquiryAnswerForm(FraInquiryAnswerProfile(), parent)
{
    setObjectName(QStringLiteral("frmFraInquiryC"));
}

} // namespace korz
