#pragma once
// The deal query window of every desk, without widgets: the trader list
// (0593 -> 0594 -> the firm's user file into UserTable), the firm and trader
// selectors, the deal query and its file, the user's own deals merged by
// deal number as they are reported, the three tables (the deal table in file
// order, the work table ordered by the sort keys, the shown texts),
// the totals and the trader's limit, the two waits, sort, copy, print and the
// layout key PAR0. The desk's part is its profile (DealQueryProfile).
#include "desks/common/engine/DealQueryProfile.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"
#include "platform/MessageBox.h"
#include "platform/PickList.h"
#include "platform/TextRowSort.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korz
{

// The logged-in user as the window knows him.
struct DealQueryUser {
    std::string firm;   // dealer firm code
    std::string id;     // user ID
    std::string name;   // UserName of the login table
    std::string number; // UserNumber, five digits
};

struct DealQueryHooks {
    // Something shown changed.
    std::function<void()> changed;
    // The sort dialog on the work table (copied from the deal table): true
    // and the new sort keys when the user sorted.
    std::function<bool(std::string &spec)> askSort;
    // The window closes (its frame unregisters).
    std::function<void()> close;
    // Text for the clipboard (Big5).
    std::function<void(const std::string &text)> copy;
    // Lines for the main window's print list.
    std::function<void(const std::vector<std::string> &lines)> print;
};

// A rectangle of shown cells, rows from 1 (the titles are row 0).
struct DealSelection {
    int left = 0, top = 1, right = 0, bottom = 1;
};

// A row put into the shown table at its place in the sort order: a new deal
// (from -1), or a listed deal replaced and taken out of row from. The rows
// after it moved by one; every row's number is its row.
struct DealShownEdit {
    int from = -1;
    int to = 0;
};

// How the shown table changed since the view last asked: filled anew (a
// fill, a sort, a clear), or rows placed one after the other.
struct DealShownChanges {
    bool whole = false;
    std::vector<DealShownEdit> edits;
};

class DealQueryEngine
{
  public:
    using Table = std::vector<std::vector<std::string>>;

    DealQueryEngine(DeskFrame &frame, const DealQueryProfile &profile, DealQueryHooks hooks,
                    DealQueryUser self);

    // Creation: the shown table's titles, the trade date, the trader list
    // request and its wait.
    void FormCreate();
    // cmTCPData and cmFileDone.
    void ProcessTcpData(const std::string &rec);
    void FileDone(const std::string &text);
    // The selectors: a firm refills the traders; a trader queries at once.
    void BrokerChanged(int index);
    void TraderChanged(int index);
    void cmdQueryClick();
    void BtnSortClick();
    void BtnCopyClick(const DealSelection &selection);
    void BtnPrnClick();
    // The limit drop-down's line chosen (profiles with quota lines).
    void QuotaChanged(int index);
    // cmLoadLayout / cmSaveLayout ("file,section").
    void LoadSortSpec(const std::string &text);
    void SaveSortSpec(const std::string &text) const;
    // The window is going: its waits stop.
    void Stop();

    // What the view shows.
    PickList &brokers() { return brokers_; }
    PickList &traders() { return traders_; }
    // Row 0 the titles; at least one data row (empty when there are no deals).
    const Table &shown() const { return shown_; }
    // What changed in shown() since the last call (the first: whole).
    DealShownChanges TakeShownChanges();
    DealAlign shownAlign(int column) const;
    const std::string &info() const { return info_; }
    const std::string &limit() const { return limit_; }
    // The limit drop-down's lines and the chosen one.
    const std::vector<std::string> &quotaLines() const { return quotaLines_; }
    int quotaIndex() const { return quotaChosen_; }
    // The limit as the copy and the print give it: the label's text, or the
    // chosen line of the drop-down.
    std::string limitText() const;
    const std::string &tradeDate() const { return tradeDate_; }
    // Buy, sell, sum and difference as the boxes show them.
    const std::string &total(int i) const { return totals_[size_t(i)]; }
    // The profile's column sum as shown; empty before a list.
    const std::string &sumText() const { return sum_; }
    bool queryEnabled() const { return queryEnabled_; }
    // The deal table in file order, row 0 the titles (the sort dialog's grid).
    const Table &dealTable() const { return table_; }
    const std::vector<DealSortKey> &sortKeys() const { return profile_.sortKeys; }
    const std::string &sortSpec() const { return spec_; }
    const std::vector<std::string> &ownDeals() const { return own_; }
    bool displayMySelfData() const { return selfQuery_; }
    TickWait &traderListWait() { return iniz_; }
    TickWait &queryWait() { return timeOut_; }
    // The text a copy of the selection puts on the clipboard.
    std::string CopyText(const DealSelection &selection) const;
    std::vector<std::string> PrintLines() const;

  private:
    void changed();
    // A box with OK; false when the window went away while it was open (a
    // logout closes the windows): the handler then stops.
    bool box(MsgKind kind, const QString &text) const;
    void setInfo(const std::string &text);
    void closeWindow();
    void processTraderListReply(const std::string &rec);
    void processDealQueryReply(const std::string &rec);
    // The reply's status handled; false when the window went away meanwhile.
    bool answerDealQuery(const std::string &rec);
    // The quota field of the chosen trader in 億元 (0 without a number).
    long long quotaOf(int index) const;
    void fillQuotaLines();
    void enableSelectors();
    void processOwnDeal(const std::string &rec);
    void loadTraderList(const std::string &status, const std::string &code);
    void loadDealFile(const std::string &status, const std::string &code);
    void queryTimedOut();
    void requestFile(const std::string &code);
    void fillDealGrid(const std::vector<std::string> &lines);
    // The deal table's row of a deal line, numbered.
    std::vector<std::string> dealRow(const std::string &line, size_t number) const;
    // The index of the own deal it replaced, or -1 when it came first.
    int mergeOwnDeal(const std::string &line);
    // The own deal just merged (the line at index `at` of the own-deal list,
    // replacing one, or new and first) put into the tables as a fill of the
    // list would put it, and the totals; false when the tables do not show
    // the list as it was (the caller fills them anew).
    bool placeOwnDeal(int at, bool replaced);
    void clearTable();
    void sortWorkTable();
    // A deal table row's sort keys.
    TextRowKeys keysOf(const std::vector<std::string> &row) const;
    // The shown row r of a deal table row; with memo, each column's texts
    // converted once (the conversions depend on the text alone), but for
    // the columns whose texts mostly differ (deal numbers, times): those
    // are converted each, not kept twice.
    struct ShownMemo {
        explicit ShownMemo(size_t columns) : texts(columns), off(columns, false) {}
        std::vector<std::unordered_map<std::string, std::string>> texts;
        std::vector<bool> off;
    };
    // After `rows` rows: the columns of mostly different texts are let go.
    static void thinShownMemo(ShownMemo &memo, size_t rows);
    std::vector<std::string> shownRow(const std::vector<std::string> &row, size_t r,
                                      ShownMemo *memo = nullptr) const;
    void showDeals();
    void showTotals();
    void clearTotals();
    void clearGrid();
    // The deal table's column that character k of the sort keys names.
    int specColumn(size_t k) const;
    DealHead head() const;

    DeskFrame &frame_;
    const DealQueryProfile &profile_;
    DealQueryHooks hooks_;
    DealQueryUser self_;
    TickWait iniz_;
    TickWait timeOut_;
    StringPickList brokers_;
    StringPickList traders_;
    std::string spec_;
    bool selfQuery_ = false;
    std::vector<std::string> own_;
    // Own deals reported while the query's file was on its way: the file may
    // be older than they are.
    std::vector<std::string> ownSinceQuery_;
    bool querying_ = false;
    std::string traderFile_;
    std::string dealFile_;
    Table table_;
    // What the totals and the order take from each deal table row (index:
    // row - 1), read once.
    struct RowFacts {
        double amount = 0;
        bool buy = false;
        double sum = 0;
        // The row's place in the list it came from: rows that sort equal
        // stay in this order. A deal that comes first gets one below all.
        long long seq = 0;
    };
    std::vector<RowFacts> facts_;
    RowFacts factsOf(const std::vector<std::string> &row, long long seq) const;
    // The sort keys the sort specification names (after its comma).
    TextRowSortKeys specKeys() const;
    // The deal table holds the own-deal list, line for line.
    bool tableFromOwn_ = false;
    // The work table: the deal table's rows in the order of the sort keys
    // (the deal table's row of each work row, index: row - 1) and the deal
    // table's column of each work column.
    std::vector<size_t> order_;
    std::vector<int> workColumns_;
    std::string sortedSpec_; // the sort keys it is ordered by
    TextRowSortKeys sortedKeys_;
    Table shown_;
    std::vector<int> shownColumns_; // the deal table's column of each shown column
    DealShownChanges shownChanges_{true, {}};
    std::string info_;
    std::string limit_;
    std::vector<std::string> quotaLines_;
    int quotaChosen_ = 0;
    std::string tradeDate_;
    std::string totals_[4];
    std::string sum_;
    bool queryEnabled_ = false;
    bool closed_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    FrameCommands commands_{frame_};
};

} // namespace korz
