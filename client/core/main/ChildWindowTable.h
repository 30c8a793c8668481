#pragma once
// The windows the main menu opens: for each menu item the window class, the
// tag, whether one or many may be open, what the main window sets up after
// creating it and how a window group reopens it. Each window's own folder hands
// its factory in through setChildWindowClass (the core's windows, each desk's
// and the administration windows each have one register function); until then
// its item stays in the menu and choosing it only logs.
#include <functional>
#include <string>
#include <vector>

class QString;

namespace korz
{

class Form;

enum class ChildInstances {
    One,          // brought forward when open
    PerRateIndex, // one per rate index, its tag the clicked item's tag
    Many,         // a new window on every click
};

// What the main window does after creating the window.
enum ChildSetup : unsigned {
    csNone = 0,
    csCaption = 1u << 0,   // caption textBefore + index name + textAfter
    csHint = 1u << 1,      // hint = caption
    csTitleText = 1u << 2, // the window's title text textBefore + name + textAfter
    csColours = 1u << 3,   // UP_Panel and FutherContentLbl in the index's colours
    csNormal = 1u << 4,    // normal state
    csInitQuery = 1u << 5, // cmInitQuery posted
    csTagLast = 1u << 6,   // shown first, then tagged
};

// How a window group's section reopens the window.
struct ChildGroupSetup {
    bool inGroups;         // a section with its tag reopens it
    unsigned setup;        // ChildSetup flags
    bool reuse;            // the open window with the section's tag serves
    const char *textAfter; // nullptr: the menu's
};

struct ChildWindowEntry {
    const char *menuItem;  // e.g. "mnuFraQuote"
    const char *handler;   // e.g. "mnuFraQuoteClick"
    const char *className; // e.g. "TfrmFraQuote"
    int tag;               // the tag set (for PerRateIndex: the base of the item tags)
    bool ownTag;           // the window keeps the tag it gave itself
    ChildInstances instances;
    bool rateIndex; // opened from a rate-index sub-menu
    bool stayOnTop; // a free window above the main window, not an MDI child
    unsigned setup;
    const char *textBefore; // UTF-8
    const char *textAfter;
    ChildGroupSetup group;
};

// The whole table, in menu order.
const std::vector<ChildWindowEntry> &childWindowTable();
// The row of a menu item; nullptr when the item opens no window.
const ChildWindowEntry *childWindowEntry(const std::string &menuItem);
// The row a window group's section with that tag reopens; nullptr for none.
// Windows per rate index answer to their base tag and the seven after it.
const ChildWindowEntry *childWindowEntryForGroupTag(int tag);

// How a window class is made.
struct ChildWindowClass {
    std::function<Form *()> create;
    // Trade windows: the words their caption is built from.
    std::function<void(Form &, const QString &)> setTitleText;
};

// The class of that name; nullptr while the class does not exist.
const ChildWindowClass *childWindowClass(const std::string &className);
// Puts a class in (tests put stand-ins); an empty create takes it out again.
void setChildWindowClass(const std::string &className, ChildWindowClass cls);

} // namespace korz
