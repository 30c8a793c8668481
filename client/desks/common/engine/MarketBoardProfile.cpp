/*
 * Builds a desk's market-board profile from its digit. It sets the five message codes and looks
 * up, by field name, where the market-file lines, the broadcasts and the detail file hold their
 * values, along with the detail query's field list. It also checks that a desk gave every required
 * value, maps a grid column to its price group, and lists every record field by function code for
 * the layout.
 */
#include "desks/common/engine/MarketBoardProfile.h"

#include "core/text/RecordLayout.h"
#include "desks/common/engine/DeskDigit.h"

#include <stdexcept>

namespace korz
{
namespace
{
std::vector<RecordField> keyFields(const std::vector<std::string> &names,
                                   RecordField (*lookUp)(const std::string &, const std::string &),
                                   const std::string &code)
{
    // The fields are looked up in the order the names are given, so the key cells keep the order
    // the desk stated.
    std::vector<RecordField> out;
    for (const std::string &name : names)
        out.push_back(lookUp(code, name));
    return out;
}

// No group field: every line is of the only group (and without an index
// field, of no rate index).
RecordField groupField(const std::string &name,
                       RecordField (*lookUp)(const std::string &, const std::string &),
                       const std::string &code)
{
    // A missing group or index name becomes a field of width 0, which marks the value absent and
    // which layoutRows leaves out.
    return name.empty() ? RecordField{"group", 0, 0} : lookUp(code, name);
}

MarketPriceFields priceFields(const std::vector<std::string> &keys, const std::string &group,
                              const std::string &index,
                              RecordField (*lookUp)(const std::string &, const std::string &),
                              const std::string &code)
{
    // One lookup function serves every field. A line's fields come from the market file's line
    // layout, and a broadcast's from its record layout.
    MarketPriceFields f;
    f.indexCode = groupField(index, lookUp, code);
    f.key = keyFields(keys, lookUp, code);
    f.group = groupField(group, lookUp, code);
    f.latest = lookUp(code, "LastRate");
    f.high = lookUp(code, "HighRate");
    f.low = lookUp(code, "LowRate");
    f.close = lookUp(code, "CloseRate");
    f.volume = lookUp(code, "MarketVolume");
    return f;
}
} // namespace

MarketBoardProfile::MarketBoardProfile(int digit, const std::vector<std::string> &keys,
                                       const std::string &group, const std::string &index)
{
    rateIndex = !index.empty();
    const DeskDigit desk(digit);
    queryCode = desk.marketCode(4);
    replyCode = desk.marketCode(5);
    broadcastCode = desk.marketCode(6);
    detailCode = desk.marketCode(7);
    detailReplyCode = desk.marketCode(8);
    line = priceFields(keys, group, index, layout::lineField, desk.marketFile(5));
    broadcast = priceFields(keys, group, index, layout::field, broadcastCode);
    const std::string file = desk.marketFile(8);
    const auto at = [&file](const char *name) { return layout::lineField(file, name); };
    detail.indexCode = groupField(index, layout::lineField, file);
    detail.key = keyFields(keys, layout::lineField, file);
    detail.group = groupField(group, layout::lineField, file);
    detail.prevHigh = at("PrevHighRate");
    detail.prevLow = at("PrevLowRate");
    detail.prevClose = at("CloseRate");
    detail.average = at("PrevAverageRate");
    detail.prevVolume = at("PrevVolume");
    detail.lastVolume = at("LastVolume");
    detail.sumVolume = at("MarketVolume");
    detail.count = at("MinuteCount");
    // The minutes follow the line's fixed part.
    detail.firstEntry = layout::lineLength(file) + 1;
    // The minute fields have their own line layout, named by the file code plus ".item". Its
    // length is the stride from one minute to the next, and the first minute begins one past the
    // fixed part.
    const std::string minute = file + ".item";
    detail.minuteTime = layout::lineField(minute, "MinuteTime");
    detail.minuteRate = layout::lineField(minute, "MinuteRate");
    detail.minuteVolume = layout::lineField(minute, "MinuteVolume");
    detail.minuteWidth = layout::lineLength(minute);
    records.fileCode = layout::field(replyCode, "FileCode");
    // The detail query fields are listed as the key fields, then the group, then the index; the
    // group and index are added only when named.
    for (const std::string &name : keys)
        records.detailQuery.push_back(layout::field(detailCode, name));
    if (!group.empty())
        records.detailQuery.push_back(layout::field(detailCode, group));
    if (!index.empty())
        records.detailQuery.push_back(layout::field(detailCode, index));
}

void MarketBoardProfile::check() const
{
    requireGiven("MarketBoardProfile", crossTake, captionRawKey, browseButton, look.width,
                 look.topHeight, look.topColour, look.groupRowHeight, look.selectedColour,
                 look.detailWidths, look.volumeUnits, look.hiddenAllButton, look.detailTitles,
                 look.firstHeightLimit, look.sidewaysBar);
    // Once every required value is present, a board still needs columns, groups and a row-key
    // function.
    if (columns.empty() || groups.empty() || !rowKey)
        throw std::logic_error("MarketBoardProfile: the board gave no columns, groups or row key");
    if (look.detailTitles.get().size() != 5)
        throw std::logic_error("MarketBoardProfile: the detail grid has five titles");
}

int MarketBoardProfile::groupOfColumn(int col) const
{
    // Each group covers prices.size() columns from its firstColumn, and the first group whose
    // range holds the column wins. Example: six price columns and a group starting at 3 take
    // columns 3 to 8, so column 9 falls outside it.
    for (size_t g = 0; g < groups.size(); ++g) {
        const int first = groups[g].firstColumn;
        if (col >= first && col < first + int(prices.size()))
            return int(g);
    }
    return -1;
}

LayoutRows MarketBoardProfile::layoutRows() const
{
    const MarketPriceFields &b = broadcast;
    LayoutRows rows;
    std::vector<RecordField> fields = b.key;
    fields.insert(fields.end(), {b.indexCode, b.group, b.latest, b.high, b.low, b.close, b.volume});
    // Absent fields of width 0, such as a missing group or index, are left out of the broadcast's
    // layout.
    for (const RecordField &f : fields)
        if (f.width > 0)
            rows.fields(broadcastCode, {f});
    // The detail reply reuses the file-code field found in the board reply's layout.
    rows.fields(replyCode, {records.fileCode});
    // A board without detail has no detail reply.
    if (!detailReplyCode.empty())
        rows.fields(detailReplyCode, {records.fileCode});
    for (const RecordField &f : records.detailQuery)
        rows.fields(detailCode, {f});
    return rows;
}

std::vector<MarketPriceColumn> rateBoardPrices()
{
    // Each group has six columns: rates with three decimals, the change with two, and the volume
    // divided by 100 with one decimal.
    return {{MarketValue::Latest, 3, 1}, {MarketValue::Change, 2, 1},   {MarketValue::High, 3, 1},
            {MarketValue::Low, 3, 1},    {MarketValue::Volume, 1, 100}, {MarketValue::Close, 3, 1}};
}

} // namespace korz
