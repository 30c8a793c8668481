#pragma once
// What closing the child windows asks of particular windows. A quote window
// (FRA and IRS per rate index, bond forward, bond option) implements
// QuoteFormClose; the IRS public quote display implements PublicQuoteContent;
// a window that writes into the user's profile folder when it closes (the
// quote windows' rows, the boards' columns, the trade windows' bonds and
// columns, the personal quote ranges) implements StoresAtClose.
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

class PublicQuoteContent
{
  public:
    virtual ~PublicQuoteContent() = default;
    virtual void CleanFormContent() = 0;
};

} // namespace korz
