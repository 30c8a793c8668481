#pragma once
// What closing the child windows asks of particular windows. A quote window
// (FRA and IRS per rate index, bond forward, bond option) implements
// QuoteFormClose; the IRS public quote display implements PublicQuoteContent.
namespace korz
{

class QuoteFormClose
{
  public:
    virtual ~QuoteFormClose() = default;
    // Normal state and marked as closed by the main window, so that its close
    // handler frees it instead of minimising it.
    virtual void PrepareClose() = 0;
    // Writes the rows it keeps for the next login into the user's profile
    // folder now: the profile leaves at logout before the windows close.
    virtual void StoreRows() = 0;
};

class PublicQuoteContent
{
  public:
    virtual ~PublicQuoteContent() = default;
    virtual void CleanFormContent() = 0;
};

} // namespace korz
