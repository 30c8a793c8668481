#pragma once
// The client's command codes, carried in wParam of WM_CHILDREQUEST and
// WM_DISPATCHDATA. The numbers stay those of the Windows program: they are
// compared as plain integers.

namespace korz
{

enum : int {
    cmRelogin = 205,
    cmClickCancel = 206,
    cmClickDelete = 207,
    cmOpenUserMaintain = 208,
    cmLoginSent = 209,
    cmLogin = 210,
    cmLoginCancel = 220,
    cmFormActivate = 230,
    cmTCPData = 240,
    cmConnectFail = 280,
    cmFormDeactivate = 291,
    cmFormClose = 310,
    cmDialogReply = 311,
    cmInquiryReply = 502,
    cmFileDone = 600,
    cmSort = 603,
    cmPrint = 604,
    cmCopy = 605,
    cmLoadLayout = 606,
    cmSaveLayout = 607,
    cmInquiryDelete = 725,
    cmInquiryConfirm = 777,
    cmGetScrollPos = 850,
    cmSetScrollPos = 851,
    cmConfirmSend = 853,
    cmLoginMenu = 855,
    cmInitQuery = 857,
    cmShowSystemLog = 859,
    cmAnnouncement = 900,
    cmDealNotice = 903,
    cmReload = 993,
    cmConnectOK = 6052,
};

} // namespace korz
