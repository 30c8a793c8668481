#include "desks/irs/TfrmIrsInquiryC.h"

#include "desks/irs/engine/IrsInquiryAnswerProfile.h"

namespace korz
{

TfrmIrsInquiryC::TfrmIrsInquiryC(QWidget *parent)
    : TDeskInquiryAnswerForm(IrsInquiryAnswerProfile(), parent)
{
    setObjectName(QStringLiteral("frmIrsInquiryC"));
}

} // namespace korz
