#pragma once
// What closing the child windows asks of particular windows. A quote window
// (FRA and IRS per rate index, bond forward, bond option) implements
// QuoteFormClose; the IRS public quote display implements PublicQuoteContent;
// a window that writes into the user's profile folder when it closes (the
// quote windows' rows, the boards' columns, the trade windows' bonds and
// columns, the personal quote ranges) implements StoresAtClose; a window
// whose close can lose what the user typed (the quota window's undeclared
// changes) implements HoldsUnsavedWork.
#include <QString>

namespace korz
{

class QuoteFormClose
{
  public:
    virtual ~QuoteFormClose() = default;
    // Normal state and marked as closed by the main window, so that its close
    // handler frees it instead of minimising it.
    virtual void PrepareClose() = 0;
};

class StoresAtClose
{
  public:
    virtual ~StoresAtClose() = default;
    // Writes now what its close writes into the user's profile folder: the
    // profile leaves at logout and at the program's end before the windows
    // close.
    virtual void StoreAtClose() = 0;
};

class HoldsUnsavedWork
{
  public:
    virtual ~HoldsUnsavedWork() = default;
    // What closing the window now would lose, in the window's own words
    // (for the log when it is lost); empty when nothing.
    virtual QString UnsavedWork() = 0;
    // Asks the user, as the window's own close does, whether it may close
    // and lose that work; false keeps it open with its work as it is.
    virtual bool MayCloseUnsaved() = 0;
};

class PublicQuoteContent
{
  public:
    virtual ~PublicQuoteContent() = default;
    virtual void CleanFormContent() = 0;
};

} // namespace korz
