#pragma once
// What a desk's market board states as data: its codes, texts, ini section,
// columns and their groups, the positions of its market file, broadcast and
// detail file, how the window looks, and the few rules that differ per desk
// (how a row's key is written, the body of a detail query, the detail
// caption, a deal's volume). The engine (MarketBoardEngine) and the view
// (TDeskMarketForm) are the same for every desk.
//
// A row is named by the cells of its fixed columns after the favourite
// marker: the rate index name and the row key (FRA: the contract form; IRS:
// the tenor), or the key cells alone on a board without rate index. The price
// columns come in groups chosen by a field of the line (IRS: the quote set,
// 3億 in columns 3-8 and 5億 in 9-14); a board of one group has no group field.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

struct MarketBoardColumn {
    const char *title;    // row 1, UTF-8 (line breaks as "\r\n")
    const char *menuItem; // the visibility menu's item; nullptr: always shown
    int width;
    char align = 0;       // 'L', 'C', 'R'; 0 the grid's own
    int colour = -1;      // the data cells' background (TColor); -1 the grid's
    int titleColour = -1; // the title cell's background (TColor); -1 the fixed colour
};

// What one price column of a group shows: its value, decimals and divisor.
enum class MarketValue { Latest, Change, High, Low, Volume, Close };
struct MarketPriceColumn {
    MarketValue value;
    int decimals;
    double divisor;
    int broadcastDecimals = -1; // a broadcast's decimals; -1 the file's
};

// A group of price columns: from firstColumn on, one per price column.
struct MarketColumnGroup {
    std::string code;   // the group field's value it stands for ("3"); "" for the only group
    int firstColumn;    // its first price column
    const char *title;  // row 0 over its columns (UTF-8); "" none
    const char *detail; // its detail button (UTF-8), "明細" / "3億明細"
    const char *name;   // in its caption button's hint: "隱藏" / "顯示" + name (UTF-8)
    // Its caption-bar button: the glyph of "Wingdings 2" and its colour
    // (TColor); 0: the group has none.
    char glyph = 0;
    int glyphColour = 0;
};

// Where a line or a broadcast holds its fields; a field of width 0 is absent.
// The key fields name the row (FRA: start and end month; IRS: the tenor).
struct MarketPriceFields {
    RecordField indexCode;
    std::vector<RecordField> key;
    RecordField group, latest, high, low, close, volume;
};

struct MarketDetailFields {
    RecordField indexCode;
    std::vector<RecordField> key;
    RecordField group, prevHigh, prevLow, prevClose, average, prevVolume, lastVolume, sumVolume,
        count;
    int firstEntry; // position of the first minute
    // One minute's fields, from 1 in the minute (its time "hhmm"), and its bytes.
    RecordField minuteTime, minuteRate, minuteVolume;
    int minuteWidth;
};

// How the window looks, for its view.
struct MarketBoardLook {
    const char *formCaption = "";      // UTF-8, until a view button names the view
    Required<int> width{"look.width"}; // at creation
    Required<int> topHeight{"look.topHeight"};
    Required<int> topColour{"look.topColour"};
    // Row 0: -1 hidden; shown: the group titles, merged.
    Required<int> groupRowHeight{"look.groupRowHeight"};
    Required<int> selectedColour{"look.selectedColour"}; // -1 the grid's own
    Required<std::vector<int>> detailWidths{"look.detailWidths"};
    // "億元" behind the detail's volume labels.
    Required<bool> volumeUnits{"look.volumeUnits"};
    // "總覽" is a button of its own beside a hidden "全部" (which the window
    // clicks itself); otherwise "總覽" is the whole-board button.
    Required<bool> hiddenAllButton{"look.hiddenAllButton"};
    bool unitLabel = true; // "成交單位︰億元" in the top panel
    // The board also scrolls sideways where its columns do not fit the
    // window; otherwise it scrolls up and down only.
    Required<bool> sidewaysBar{"look.sidewaysBar"};
    // The window is fitted again (its height too) when a broadcast adds a row.
    bool fitOnNewRow = false;
    // The search box's caption in the top panel ("債券:", UTF-8), with the box
    // and "搜尋"; empty: the board has no search.
    const char *searchLabel = "";
    // The detail grid's five titles (UTF-8): the change names its unit.
    Required<std::vector<std::string>> detailTitles{"look.detailTitles"};
    // The window, fitted to its rows, at most this high; -1: as high as its
    // rows (within the main window's area).
    Required<int> firstHeightLimit{"look.firstHeightLimit"};
    // The window opens at the top-left corner of the main window's client area.
    bool topLeft = false;
    // The caption-bar buttons' glyphs are letters of the window's font, bold;
    // otherwise symbols of "Wingdings 2".
    bool textGlyphs = false;
};

using MarketKeyCells = std::vector<std::string>;

struct MarketBoardProfile {
    // A board that breaks the desks' rule states its codes and fields itself.
    MarketBoardProfile() = default;
    // A desk's board: the codes of its digit (query 4, reply 5, broadcast 6,
    // detail query 7 and reply 8: 0514-0518 for the FRA desk) and the fields
    // of their layouts by name: the market file's lines and the detail
    // file's by file code, the broadcast's by function code. The key fields
    // name the row, the group field (none: "") chooses the price group. A
    // name a layout lacks: std::logic_error naming it. A board without rate
    // index (indexField "") has no such field anywhere.
    MarketBoardProfile(int digit, const std::vector<std::string> &keyFields,
                       const std::string &groupField, const std::string &indexField = "RateIndex");

    std::string queryCode, replyCode, broadcastCode, detailCode, detailReplyCode;
    std::string queryBody; // the board query's body after the header ("" none)
    std::string section;   // of Group.ini
    std::string title;     // UTF-8, e.g. "遠期利率協定-成交行情"
    std::string noCodeTag; // UTF-8, the log line's end, e.g. " C17不送出"
    // The caption before the view's name (UTF-8); empty: the title.
    std::string captionTitle;
    // The box of a wait without reply (UTF-8); empty: the boards' own.
    std::string timeOutText;
    // The overwrite question of the save, "%1" the name (UTF-8); empty: the boards' own.
    std::string overwriteQuestion;
    std::vector<MarketBoardColumn> columns;
    // The favourite marker, then the cells that name a row: the rate index
    // name (when rateIndex) and the key cells. The last of them is the key
    // column: it is bold on a favourite's row, and empty on an empty row.
    int fixedColumns = 3;
    bool rateIndex = true;
    std::vector<MarketColumnGroup> groups;
    std::vector<MarketPriceColumn> prices;
    double changeFactor = 100; // the change in basis points
    int detailDecimals = 3;    // the detail's rates
    // A detail deal's change of exactly 0 shows "-" (otherwise "0.00").
    bool detailZeroChangeDash = false;
    // The group of a group field's text; -1: none (the line is skipped).
    // Unset: every line is of the only group.
    std::function<int(const std::string &field)> groupOf;
    // A stored visibility text of this length is from before the last column
    // was added: every column is shown.
    int legacyVisibilityLength = 0;
    MarketPriceFields line, broadcast;
    MarketDetailFields detail;
    // The key cells of a line's row from the texts of its key fields; false
    // when they cannot be read.
    std::function<bool(const std::vector<std::string> &keys, MarketKeyCells &cells)> rowKey;
    // The order text of a line within its rate index group; unset: the
    // lines stay in the file's order.
    std::function<std::string(const std::string &line, const MarketPriceFields &f)> orderText;
    // The market file's lines sorted descending as whole lines (case-sensitive),
    // identical ones once, so each key's lines follow each other; this takes
    // the place of the file's order and of orderText.
    bool descendingLines = false;
    // Lines of each rate index the cross order takes per pass.
    Required<int> crossTake{"crossTake"};
    // A board with a rate index: a market-file line whose index has no name
    // ends the load with these level-1 lines (the lines before stay shown).
    // Unset: the line is shown with "--".
    std::function<std::vector<std::string>(const std::string &line, const std::string &code)>
        unnamedStop;
    // The detail query's body after the header from a row's key cells, its
    // rate index code and the group; false when the key cannot be written.
    std::function<bool(const MarketKeyCells &key, const std::string &code, int group,
                       std::string &body)>
        detailBody;
    // The detail caption (Big5) from the prefix, the key's text and the
    // group's: the button's from the row and the group's code, the loaded
    // file's and the broadcast's from their fields.
    std::function<std::string(const std::string &prefix, const std::string &key,
                              const std::string &group)>
        detailCaption;
    // A board whose button and file name a series in different words: the
    // detail caption (Big5) from the row's cells (from 0, the marker's
    // empty) and the group, as the button (button) or the loaded file gives
    // it. It takes the place of detailCaption, and the detail follows the
    // broadcasts of the series and group it shows, whatever its caption.
    std::function<std::string(const std::vector<std::string> &cells, int group, bool button)>
        seriesCaption;
    // The caption of a file or broadcast takes the key field as it stands,
    // not the row's key cells.
    Required<bool> captionRawKey{"captionRawKey"};
    // A deal of the shown detail raises its latest volume by the group's
    // trading unit (in 億元).
    std::function<double(int group)> unitVolume;
    // The single detail button also leads back ("明細" / "瀏覽"); otherwise
    // each group has its own and the view buttons lead back.
    Required<bool> browseButton{"browseButton"};
    // A price field that is no number is shown as "-" (logged); otherwise
    // the line is refused whole.
    bool unreadableAsDash = false;
    // Un-favouring the last row of the favourites view empties it; otherwise
    // it stays shown.
    bool emptyLastFavourite = false;
    // "自選" names the view in the caption also when it only filters the
    // board; otherwise only when it leaves the detail.
    bool customCaption = false;
    // The column that names a row to the search, the bold favourite mark and
    // the empty-row test; -1: the last fixed column.
    int nameColumn = -1;
    // The favourite key of a row from its cells (from 0, the marker's
    // empty); false when the row has none (it then stays through the
    // favourites filter, unless it is the first data row). Unset: the cells
    // that name the row, trimmed and joined by "_".
    std::function<bool(const std::vector<std::string> &cells, std::string &key)> favouriteKey;
    // A double click in the columns before this toggles the favourite (-1:
    // the fixed columns); in a group's column it opens the group's detail
    // unless clickDetail is false.
    int favouriteClickColumns = -1;
    bool clickDetail = true;
    // The box of a search that finds nothing, "%1" the text (UTF-8); empty:
    // the name column's title, the text and " 找不到！".
    std::string searchMissing;
    // Broadcasts change the board only while its grid is shown.
    bool updatesWhileShownOnly = false;
    // Level-0 log lines of the board: the query sent, after this text (Big5
    // bytes from UTF-8; empty: none), the settings as read, and the grid's
    // row count after a load or a broadcast.
    struct Logs {
        std::string query;
        bool settings = false;
        bool rowCount = false;
    } logs;
    MarketBoardLook look;
    // The records' own fields: the file code of both replies, and the fields
    // of the detail query that detailBody writes. (The market file and the
    // detail file are files: their lines are no records.)
    struct Records {
        RecordField fileCode;
        std::vector<RecordField> detailQuery;
    } records;

    // The group of a column; -1 for a fixed column.
    int groupOfColumn(int col) const;
    int keyColumn() const { return nameColumn >= 0 ? nameColumn : fixedColumns - 1; }

    // Every record field of the board, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the board did not give.
    void check() const;
};

// The price columns of the rate boards: latest, change, high, low, volume
// and the previous close.
std::vector<MarketPriceColumn> rateBoardPrices();

} // namespace korz
