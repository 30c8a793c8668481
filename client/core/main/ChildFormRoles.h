#pragma once
// What closing the child windows asks of particular windows. A quote window
// (FRA and IRS per rate index, bond forward, bond option) implements
// QuoteFormClose; the IRS public quote display implements PublicQuoteContent;
// a window that writes into the user's profile folder when it closes (the
// quote windows' rows, the boards' columns, the trade windows' bonds and
// columns, the personal quote ranges) implements StoresAtClose; a window
// whose close can lose what the user typed (an add or modify not declared,
// values typed and not sent) implements HoldsUnsavedWork.
#include <QString>
#include <string>
#include <vector>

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
    // What closing the window now would lose: a headline in the window's own
    // words ("額度已變更！尚未申報"), empty when nothing, and what it covers
    // ("交易員額度：0001 dealer1 FRA=60.0").
    struct Work {
        QString headline;
        QString what;
        // The work of the items it covers (Big5 texts, "遠期利率[FRA]=7"), one
        // after another; none when there are no items.
        static Work of(const char *headlineUtf8, const std::vector<std::string> &big5Items);
    };

    virtual ~HoldsUnsavedWork() = default;
    virtual Work UnsavedWork() = 0;
    // The window's own close keeps the work (it only minimises the window,
    // or sends or stores what it holds): that close asks nothing, the
    // logout's and the exit's do.
    virtual bool CloseKeepsWork() { return false; }

    // The work in one line, for the log when it is dropped; empty when none.
    QString UnsavedWorkLine();
    // The one question before typed work is lost, asked by the window's
    // close, the logout and the exit: the headline, then "關閉視窗將放棄這些
    // 變更，是否關閉？". True when there is no work or the user lets it go;
    // after No the keys are where they were before the question. Nothing of
    // the window is used once the box has returned.
    bool MayLoseUnsavedWork();
};

class PublicQuoteContent
{
  public:
    virtual ~PublicQuoteContent() = default;
    virtual void CleanFormContent() = 0;
};

} // namespace korz
