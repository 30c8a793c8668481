#pragma once
// What a desk's market board states as data: its codes, texts, ini section,
// columns and the positions of its market file, broadcast and detail file,
// and the few rules that differ per desk (how a row key is written, the body
// of a detail query, the detail caption). The engine (MarketBoardEngine) is
// the same for every desk.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

struct MarketBoardColumn {
    const char *title;    // row 1, UTF-8 (line breaks as "\r\n")
    const char *menuItem; // the visibility menu's item; nullptr: always shown
    int width;
};

// Where the prices stand in a market-file line or a broadcast.
struct MarketPriceFields {
    RecordField indexCode, keyA, keyB, latest, high, low, close, volume;
};

struct MarketDetailFields {
    RecordField indexCode, keyA, keyB, prevHigh, prevLow, prevClose, average, prevVolume,
        lastVolume, sumVolume, count;
    int firstEntry; // position of the first 21-byte deal entry
};

struct MarketBoardProfile {
    int tag = 0;
    std::string queryCode, replyCode, broadcastCode, detailCode, detailReplyCode;
    std::string section;   // of Group.ini
    std::string title;     // UTF-8, e.g. "遠期利率協定-成交行情"
    std::string noCodeTag; // UTF-8, the log line's end, e.g. " C17不送出"
    std::vector<MarketBoardColumn> columns;
    int fixedColumns = 3; // favourite marker, index name, row key
    // A stored visibility text of this length is from before the last column
    // was added: every column is shown.
    int legacyVisibilityLength = 0;
    MarketPriceFields line, broadcast;
    MarketDetailFields detail;
    // The row key as shown (column 2) from the two key fields of a line.
    std::function<bool(const std::string &a, const std::string &b, std::string &key)> rowKey;
    // The order text of a line within its rate index group.
    std::function<std::string(const std::string &a, const std::string &b)> orderText;
    // The detail query's body after the header from the row key and the rate
    // index code; false when the key cannot be read.
    std::function<bool(const std::string &key, const std::string &code, std::string &body)>
        detailBody;
    // The detail caption of a row (Big5): the button's and the loaded file's.
    std::function<std::string(const std::string &prefix, const std::string &key)> detailCaption;
    // A broadcast's volume rises the shown latest volume by one trading unit
    // (in 億元).
    std::function<double()> unitVolume;
    // The records' own fields: the file code of both replies, and the fields
    // of the detail query that detailBody writes. (The market file and the
    // detail file are files: their lines are no records.)
    struct Records {
        RecordField fileCode;
        std::vector<RecordField> detailQuery;
    } records;

    // Every record field of the board, by function code.
    LayoutRows layoutRows() const;
};

} // namespace korz
