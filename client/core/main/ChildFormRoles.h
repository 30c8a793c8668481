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

// The kinds of typed work a window can hold. Each window names those its
// UnsavedWork() can report (WorkKinds()), and the work it reports says which
// it holds; the typed-work table makes each kind of each window.
enum class WorkKind {
    GroupAdded,        // a dealer group being added, with a name or members
    GroupModified,     // a group's name or members changed in 修改
    SuspendedList,     // the suspended list changed in 修改
    TraderQuota,       // a trader's quota other than the host's, not declared
    DealerQuota,       // a dealer's quota other than the host's, not declared
    UserAdded,         // a user being added
    UserModified,      // a user's data changed in 修改 (a first login's password too)
    CompanyRange,      // a company quote range other than the host's, not sent
    InquiryTarget,     // an inquiry's counterparty other than the one sent
    InquiryAmount,     // an inquiry's amount other than the one sent
    InquiryContract,   // an inquiry's contract terms other than those sent
    AnswerRate,        // a rate typed on an inquiry answer, not sent
    AnswerAmount,      // an amount typed on an inquiry answer, not sent
    QuoteCell,         // a value typed in a quote window's cell being edited
    QuoteRateToFollow, // a quote's quantity keyed, its rate to follow
};

class HoldsUnsavedWork
{
  public:
    // What closing the window now would lose: a headline in the window's own
    // words ("額度已變更！尚未申報"), empty when nothing, what it covers
    // ("交易員額度：0001 dealer1 FRA=60.0") and the kinds of work held.
    struct Work {
        QString headline;
        QString what;
        std::vector<WorkKind> kinds;
        // The work of the items it covers (Big5 texts, "遠期利率[FRA]=7"), one
        // after another; none when there are no items.
        static Work of(const char *headlineUtf8, const std::vector<std::string> &big5Items,
                       std::vector<WorkKind> kinds);
    };

    virtual ~HoldsUnsavedWork() = default;
    virtual Work UnsavedWork() = 0;
    // Every kind of work UnsavedWork() can report for this window.
    virtual std::vector<WorkKind> WorkKinds() const = 0;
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
