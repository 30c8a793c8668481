#pragma once
// A market board without its widgets: the board of traded prices (one row
// per rate index and row key, its price columns in groups) from the market
// file and the market broadcasts, the detail of one row and group from the
// detail file, the favourites and their view, the column visibility with a
// caption button per group and the settings in Group.ini, the two index
// orders, the query and its 30-second wait, and the save as CSV that is
// opened with the spreadsheet program. Texts are Big5. The desk states its
// part as a MarketBoardProfile; the view shows rows() and detail().
//
// A wait ends on its own reply (an error) or on its own file, never on a
// broadcast; a file is read by the file code its reply announced. Broadcasts
// that arrive while a file is asked for are applied after it.
#include "core/objects/HeldBroadcasts.h"
#include "desks/common/engine/MarketBoardColumns.h"
#include "desks/common/engine/MarketBoardDetail.h"
#include "desks/common/engine/MarketBoardFavourites.h"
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

    using Detail = MarketBoardDetail;
    // What a query asks for: the whole board, or the detail of one key.
    enum class Query { None, Board, Detail };

    struct Hooks {
        std::function<void()> changed;
        // The board's window is sized to the grid (first: the first sizing).
        std::function<void(bool first)> fitWindow;
        // A broadcast added a row below the shown ones: the window keeps the
        // size the dealer gave it and widens only by what the scroll bar the
        // rows now need takes from the columns.
        std::function<void()> fitWidth;
        // Writes the shown grid as CSV (detail or board) to the path; false
        // when it could not (and told the dealer).
        std::function<bool(const std::string &path, bool detail)> saveGrid;
        // Starts the spreadsheet program on the file; false when it could
        // not. One that started and then failed calls failed with its status.
        std::function<bool(const std::string &path, std::function<void(int status)> failed)>
            openSpreadsheet;
        // A file open elsewhere.
        std::function<bool(const std::string &path)> fileInUse;
        // The board's grid is shown (the profile's updatesWhileShownOnly).
        std::function<bool()> gridShown;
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
    // The single detail button's caption ("明細" / "瀏覽").
    const char *changeCaption() const { return detailShown_ ? "瀏覽" : "明細"; }
    int indexOrder() const { return indexOrder_; }
    Query queryKind() const { return kind_; }
    const std::vector<std::string> &favourites() const { return favourites_.keys(); }
    bool IsColumnVisible(int col) const { return columns_.IsColumnVisible(col); }
    int ColumnWidth(int col) const { return columns_.ColumnWidth(col); } // -1 hidden
    bool firstSizingPending() const { return firstSizing_; }
    // A group's count of shown columns and its caption button: tag 1 (down,
    // "顯示" + name) once none is shown, tag 0 (up, "隱藏" + name) once all are.
    int groupCounter(int group) const { return columns_.counter(group); }
    int groupTag(int group) const { return columns_.tag(group); }
    std::string groupHint(int group) const { return columns_.hint(group); } // UTF-8

    // ---- the buttons and the grid
    void btnAllClick();
    void btnCustomClick();
    // The single detail button: the row's detail, or back from the detail.
    void btnChangeClick(int row);
    // A group's detail button ("3億明細"): the detail of the row and group.
    void btnDetailClick(int group, int row);
    // A group's caption button: its columns hidden or shown together.
    void wdgclick(int group);
    void AllGridDblClick(int col, int row);
    void RadioGroup1Click(int index);
    void PopupMenuItemClick(int item);
    void SetColumnVisible(int col, bool visible);
    // The first row from row 0 (the title rows too) whose key column holds
    // the text (Big5, case-sensitive); -1 none.
    int FindText(const std::string &text) const;
    // "搜尋" (only on the board): the row found for the trimmed text, or -1
    // after the box that names the text not found; -1 for an empty text.
    int Search(const std::string &text) const;
    // "存檔列印" with the name chosen in the save dialog (empty: cancelled).
    void Save(const std::string &chosenName);

    // ---- the host
    // The board; or the detail of the key (the row key column), rate index
    // name and group.
    void SendMarketQuery(Query kind, const std::string &key = std::string(),
                         const std::string &indexName = std::string(), int group = 0);
    void ProcessTcpData(const std::string &rec);
    void FileDone(const std::string &text);
    OneShotWait &wait() { return wait_; }
    void TimerTimer();

    // ---- the parts (tests)
    // The lines grouped by rate index in order of appearance, each group in
    // its order text without repeats; cross (0: each pass takes the
    // profile's number of lines of every group) or top-down (1).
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
    static std::string FormatBoardValue(const std::string &text, int decimals, double divisor)
    {
        return MarketBoardDetail::FormatBoardValue(text, decimals, divisor);
    }
    static std::string FormatValue(double value, int decimals)
    {
        return MarketBoardDetail::FormatValue(value, decimals);
    }

  private:
    void changed();
    void clearBoard();
    // The first data row named by the cells (columns 1 .. the key column).
    int FindBoardRow(const Row &cells) const;
    std::string rowKeyOf(int row) const;
    // The row's favourite key; false when the row has none.
    bool favouriteKeyOf(int row, std::string &key) const;
    // The detail shows the series of these cells and this group.
    bool sameSeries(const Row &cells, int group) const;
    // The cells that name a record's row; false when its key cannot be read.
    bool nameCells(const std::string &rec, const std::vector<RecordField> &keyFields,
                   const RecordField &indexCode, Row &cells, bool &known, std::string &code) const;
    int groupOfRecord(const std::string &rec, const RecordField &field) const;
    void sendDetail(const MarketKeyCells &key, const std::string &name, int group);
    void sendQuery(Query kind, const std::string &rec);
    void logRowCount() const;
    // The text of a row's key column.
    std::string keyText(const Row &cells) const;

    std::string indexName(const std::string &code, bool &known) const;
    void removeRow(int row);
    void setMarked(int row, bool on);
    void endWait();
    void showPanel(Query kind);
    bool pricesReadable(const std::string &rec, const MarketPriceFields &f) const;
    void fillPrices(Row &row, int group, const std::string &rec, const MarketPriceFields &f,
                    bool zeroTest, bool fromBroadcast = false) const;
    void box(int kind, const std::string &utf8) const;
    std::string captionTitle() const
    {
        return profile_.captionTitle.empty() ? profile_.title : profile_.captionTitle;
    }

    DeskFrame &frame_;
    MarketBoardProfile profile_;
    Hooks hooks_;
    std::vector<Row> rows_;
    std::vector<bool> marked_;
    Detail detail_;
    // The series and group of the detail (boards with seriesCaption).
    Row detailSeries_;
    int detailGroup_ = -1;
    int detailLoads_ = 0;
    bool detailShown_ = false;
    bool buttonsEnabled_ = true;
    bool favouritesView_ = false;
    bool firstSizing_ = true;
    std::string caption_;
    Query kind_ = Query::None;
    int indexOrder_ = 0;
    MarketBoardFavourites favourites_;
    MarketBoardColumns columns_;
    // The file codes the replies announced, and the kind of the pending wait.
    std::string boardFile_, detailFile_;
    OneShotWait wait_{kWaitMs};
    // The market broadcasts, kept while the board's or the detail's file is on
    // its way.
    HeldBroadcasts held_{[this](const std::string &rec) { ApplyMarketBroadcast(rec); }};
    FrameCommands commands_{frame_};
};

} // namespace korz
