#include "desks/irs/IrsWindows.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "desks/irs/TfrmIrsInquiryC.h"
#include "desks/irs/TfrmIrsQuote.h"

namespace korz
{

void registerIrsWindows()
{
    setDeskWindowClass<TfrmIrsTransactionQuery>("TfrmIrsTransactionQuery");
    setDeskWindowClass<TIrsPublicMarketOuoteFrm>("TIrsPublicMarketOuoteFrm");
    setDeskWindowClass<TfrmIrsInquiry>("TfrmIrsInquiry");
    setDeskWindowClass<TfrmIrsInquiryC>("TfrmIrsInquiryC");
    setDeskWindowClass<TfrmIrsQuote>("TfrmIrsQuote");
}

} // namespace korz
