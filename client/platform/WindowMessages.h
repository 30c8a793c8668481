#pragma once
// Window message numbers and command codes of the client. The numbers stay those
// of the Windows program: they travel in wParam and are compared as plain integers.

namespace korz
{

constexpr unsigned WM_USER = 0x0400;

// Between the windows and the main window.
constexpr unsigned WM_CHILDREQUEST = WM_USER + 4;    // to the main window; wParam a cm* code
constexpr unsigned WM_DISPATCHDATA = WM_USER + 5;    // to one window; wParam a cm* code
constexpr unsigned WM_QUOTATIONREADY = WM_USER + 6;  // to the main window
constexpr unsigned WM_BRINGTOFRONT = WM_USER + 256;  // come to the front (also a second instance)
constexpr unsigned WM_BRINGTOFRONT2 = WM_USER + 257; // the inquiry-answer windows' own

// The session components' hidden windows (posted from their worker threads).
constexpr unsigned WM_FILETRANSFERACK = 1033;
constexpr unsigned WM_FIXRECEIVEDATA = 2024;
constexpr unsigned WM_FIXRECEIVEERROR = 2025;

// Command codes carried in wParam of WM_CHILDREQUEST and WM_DISPATCHDATA.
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
