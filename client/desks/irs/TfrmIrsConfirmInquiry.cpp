#include "desks/irs/TfrmIrsConfirmInquiry.h"

#include "desks/irs/engine/IrsInquiryProfile.h"

#include <QSize>

namespace korz
{

TfrmIrsConfirmInquiry::TfrmIrsConfirmInquiry(QWidget *parent)
    : TDeskInquiryConfirmForm(IrsInquiryProfile(), QString::fromUtf8("利率交換詢價交易確認"),
                              QString::fromUtf8("契約年限:"), QSize(328, 221), parent)
{
    setObjectName(QStringLiteral("frmIrsConfirmInquiry"));
}

} // namespace korz
