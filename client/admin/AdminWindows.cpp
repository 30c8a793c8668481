/*
 * Registers each administration, query and tool window class with the desk window class table
 * under a text name. Each name is spelled exactly as its class, so the window can be created later
 * from that name.
 */
#include "admin/AdminWindows.h"

#include "admin/TFrmBondQuery.h"
#include "admin/TFrmBrokerQuery.h"
#include "admin/TfrmBondMarket.h"
#include "admin/TfrmBpRange.h"
#include "admin/TfrmBroadcast.h"
#include "admin/TfrmBrokerGRP.h"
#include "admin/TfrmOpenDateQuery.h"
#include "admin/TfrmQuota.h"
#include "admin/TfrmQuoteTest.h"
#include "admin/TfrmReports.h"
#include "admin/TfrmUserMaintain.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerAdminWindows()
{
    // Registering a name again with another class would change which class that name creates, so
    // each name appears once.
    setDeskWindowClass<TfrmUserMaintain>("TfrmUserMaintain");
    setDeskWindowClass<TfrmOpenDateQuery>("TfrmOpenDateQuery");
    setDeskWindowClass<TFrmBrokerQuery>("TFrmBrokerQuery");
    setDeskWindowClass<TFrmBondQuery>("TFrmBondQuery");
    setDeskWindowClass<TfrmBrokerGRP>("TfrmBrokerGRP");
    setDeskWindowClass<TfrmQuota>("TfrmQuota");
    setDeskWindowClass<TfrmBpRange>("TfrmBpRange");
    setDeskWindowClass<TfrmBroadcast>("TfrmBroadcast");
    setDeskWindowClass<TfrmBondMarket>("TfrmBondMarket");
    setDeskWindowClass<TfrmReports>("TfrmReports");
    setDeskWindowClass<TfrmQuoteTest>("TfrmQuoteTest");
}

} // namespace korz
