#pragma once
// A market board without its widgets: the board of traded prices (one row
// per rate index and row key) from the market file and the market
// broadcasts, the detail of one row from the detail file, the favourites and
// their view, the column visibility and the settings in Group.ini, the two
// index orders, the query and its 30-second wait, and the save as CSV that
// is opened with the spreadsheet program. Texts are Big5. The desk states its
// part as a MarketBoardProfile; the view shows rows() and detail().
//
// A wait ends on its own reply (an error) or on its own file, never on a
// broadcast; a file is read by the file code its reply announced.
#include "desks/common/engine/MarketBoardProfile.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;

class MarketBoardEngine
{
  public:
    static constexpr int kTitleRow = 1;
    static constexpr int kFirstDataRow = 2;
    static constexpr int kWaitMs = 30000;
    using Row = std::vector<std::string>;

    struct Detail {
        std::string caption; // panBond
        std::string lastVol, sumVol, high, low, avg, preVol, open, close;
        std::vector<Row> rows; // 5 cells each: number, time, rate, change, volume
    };

    struct Hooks {
        std::function<void()> changed;
        // The board's window is sized to the grid (first: the first sizing).
        std::function<void(bool first)> fitWindow;
        // Writes the shown grid as CSV (detail or board) to the path.
        std::function<void(const std::string &path, bool detail)> saveGrid;
        // Starts the spreadsheet program on the file; false when it could not.
        std::function<bool(const std::string &path)> openSpreadsheet;
        // A file open elsewhere.
        std::function<bool(const std::string &path)> fileInUse;
    };

    MarketBoardEngine(DeskFrame &frame, MarketBoardProfile profile, Hooks hooks);

    const MarketBoardProfile &profile() const { return profile_; }

    // ---- creation and destruction
    // Settings, then "總覽" without favourites, else "自選" (the first query).
    void FormCreate();
    void FormDestroy() { SaveMarketSettings(); }
    void FormClose() { wait_.stop(); }

    // ---- what is shown
    const std::vector<Row> &rows() const { return rows_; } // from row 0
    int rowCount() const { return int(rows_.size()); }
    bool favouriteMarked(int row) const;
    const Detail &detail() const { return detail_; }
    // Counts the detail files loaded: a view redraws its deal grid (and fits
    // its height) when the count moves, also for a detail of as many deals.
    int detailLoads() const { return detailLoads_; }
    bool detailShown() const { return detailShown_; }
    bool buttonsEnabled() const { return buttonsEnabled_; }
    bool favouritesView() const { return favouritesView_; }
    const std::string &caption() const { return caption_; } // UTF-8; empty: the form's
    const char *changeCaption() const { return detailShown_ ? "瀏覽" : "明細"; }
    int indexOrder() const { return indexOrder_; }
    char queryKind() const { return kind_; }
    const std::vector<std::string> &favourites() const { return favourites_; }
    bool IsColumnVisible(int col) const;
    int ColumnWidth(int col) const; // -1 hidden
    bool firstSizingPending() const { return firstSizing_; }

    // ---- the buttons and the grid
    void btnAllClick();
    void btnCustomClick();
    void btnChangeClick(int row);
    void AllGridDblClick(int col, int row);
    void RadioGroup1Click(int index);
    void PopupMenuItemClick(int item);
    void SetColumnVisible(int col, bool visible);
    // "存檔列印" with the name chosen in the save dialog (empty: cancelled).
    void Save(const std::string &chosenName);
    // The folder the save dialog starts in: the user's.
    std::string SaveFolder() const;

    // ---- the host
    void SendMarketQuery(char kind, const std::string &key = std::string(),
                         const std::string &indexName = std::string());
    void ProcessTcpData(const std::string &rec);
    void FileDone(const std::string &text);
    OneShotWait &wait() { return wait_; }
    void TimerTimer();

    // ---- the parts (tests)
    // The lines grouped by rate index in order of appearance, each group in
    // its order text without repeats; cross (0) or top-down (1).
    std::vector<std::string> SortQuoteData(const std::vector<std::string> &lines) const;
    static std::vector<std::string> SortQuoteData(const MarketBoardProfile &profile,
                                                  const std::vector<std::string> &lines, int order);
    void LoadBoardFile(const std::string &path);
    void LoadDetailFile(const std::string &path);
    void ApplyMarketBroadcast(const std::string &rec);
    void ToggleFavourite(int row);
    void ApplyFavouriteFilter();
    void LoadMarketSettings();
    void SaveMarketSettings() const;
    // "-" for an empty or zero field, else value / divisor with the decimals.
    static std::string FormatBoardValue(const std::string &text, int decimals, double divisor);
    static std::string FormatValue(double value, int decimals);

  private:
    void changed();
    void clearBoard();
    int FindBoardRow(const std::string &name, const std::string &key) const;
    std::string rowKeyOf(int row) const;
    std::string indexName(const std::string &code, bool &known) const;
    void removeRow(int row);
    void setMarked(int row, bool on);
    bool isFavourite(const std::string &key) const;
    void addFavourite(const std::string &key);
    void removeFavourite(const std::string &key);
    void endWait();
    void showPanel(char kind);
    bool fillPrices(Row &row, const std::string &rec, const MarketPriceFields &f,
                    bool zeroTest) const;
    void box(int kind, const std::string &utf8) const;

    DeskFrame &frame_;
    MarketBoardProfile profile_;
    Hooks hooks_;
    std::vector<Row> rows_;
    std::vector<bool> marked_;
    Detail detail_;
    int detailLoads_ = 0;
    bool detailShown_ = false;
    bool buttonsEnabled_ = true;
    bool favouritesView_ = false;
    bool firstSizing_ = true;
    std::string caption_;
    char kind_ = 0;
    int indexOrder_ = 0;
    std::vector<std::string> favourites_;
    std::vector<bool> visible_;
    // The file codes the replies announced, and the kind of the pending wait.
    std::string boardFile_, detailFile_;
    OneShotWait wait_{kWaitMs};
    FrameCommands commands_{frame_};
};

} // namespace korz
