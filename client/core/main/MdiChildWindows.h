#pragma once
// Commands over the main window's child windows: cascade, minimise all, and
// closing them at logout, at "全部關閉", at a lost host link and before a
// window group opens; also closing the top-level windows of a login.
#include <QStringList>
#include <functional>

namespace korz
{

class MdiChildWindows
{
  public:
    static constexpr int MessageLogTag = 9999; // the message log and the quote load generator
    static constexpr int KeptTag = 9996;
    static constexpr int PublicQuoteTag = 209;

    // "視窗重排".
    static void Cascade();
    // "全部最小化": all but the message log (and the windows sharing its tags).
    static void MinimizeAll();

    // Closes the children of a snapshot in order: quote windows are prepared
    // and freed (kept with keepQuotes), the public quote display is cleared
    // and closed, the message log stays, every other window closes by its own
    // rules. While it runs without keepQuotes the main window's modal result
    // is 3, which the quote windows' close handlers also honour.
    static void CloseChildForms(bool keepQuotes);

    // Asks each child window that holds unsaved work, brought to the front,
    // whether it may close: the active one first, then the others in order;
    // then the question of what closes them all (the logout's or the exit's,
    // when given). False at the first No (nothing after it is asked), and the
    // window active before the first question is active again with the keys.
    static bool MayCloseAll(const std::function<bool()> &thenAsk = {});
    // What the child windows would lose by closing now: "caption：work",
    // one per window that holds unsaved work.
    static QStringList UnsavedWork();

    // Lets every window that stores at closing write into the user's profile
    // folder now; true when that changed the folder's files, which marks the
    // profile changed: what the windows write counts only when it changed a
    // file.
    static bool StoreWindowSettings();

    // Closes every shown top-level window of the login (confirmations, the
    // calculator, previews...), so nothing of one login acts in the next.
    // Spared: the main window, the login window, the FIX settings dialog and
    // windows whose "KeepAtLogout" property is true.
    static void CloseLoginWindows();
};

} // namespace korz
