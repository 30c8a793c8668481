/*
 * Makes the bond forward inquiry answer window from the desk answer form, with the answer profile
 * and the window's registered tag.
 */
#include "desks/bondforward/TfrmForInquiryC.h"

#include "desks/bondforward/engine/ForInquiryAnswerProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmForInquiryC::TfrmForInquiryC(QWidget *parent)
    : TDeskInquiryAnswerForm(ForInquiryAnswerProfile(), deskWindowTag("TfrmForInquiryC"), parent)
{
    setObjectName(QStringLiteral("frmForInquiryC"));
}

} // namespace korz
