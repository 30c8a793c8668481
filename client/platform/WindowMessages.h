#pragma once
// Window message numbers of the client. The numbers stay those of the Windows
// program; the command codes they carry in wParam are the core's
// (core/text/CommandCodes.h).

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

} // namespace korz
