/*
 * Builds the FRA inquiry confirmation dialog from the shared FraInquiryProfile, the same profile
 * the FRA inquiry window uses.
 */
#include "desks/fra/TfrmFraConfirmInquiry.h"

#include "desks/fra/engine/FraInquiryProfile.h"

namespace korz
{

TfrmFraConfirmInquiry::TfrmFraConfirmInquiry(QWidget *parent)
    : TDeskInquiryConfirmForm(FraInquiryProfile(), parent)
{
    setObjectName(QStringLiteral("frmFraConfirmInquiry"));
}

} // namespace korz
