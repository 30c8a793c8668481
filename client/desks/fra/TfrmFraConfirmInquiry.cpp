#include "desks/fra/TfrmFraConfirmInquiry.h"

#include "desks/fra/engine/FraInquiryProfile.h"

#include <QSize>

namespace korz
{

TfrmFraConfirmInquiry::TfrmFraConfirmInquiry(QWidget *parent)
    : TDeskInquiryConfirmForm(FraInquiryProfile(), QString::fromUtf8("債券遠期詢價交易確認"),
                              QString::fromUtf8("契約形式:"), QSize(342, 218), parent)
{
    setObjectName(QStringLiteral("frmFraConfirmInquiry"));
}

} // namespace korz
