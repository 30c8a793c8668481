/*
 * Builds one desk's deal query profile from its digit: the query, reply and own-deal codes, with
 * their fields looked up by name in the record layouts. Deal line fields are given where they lie
 * in the own deal record and shifted by kHeaderLength to positions within the line. layoutRows
 * shifts them back to list, per function code, every record field the window reads. check stops a
 * profile that lacks required values, and the two head builders turn a DealHead into the print's
 * and the copy's lines.
 */
#include "desks/common/engine/DealQueryProfile.h"

#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"

#include <stdexcept>

namespace korz
{
namespace
{
// A field of the deal line where it lies in the own deal record.
RecordField inRecord(const RecordField &f)
{
    // The deal line is the own deal record's body after its header, so a line position plus
    // kHeaderLength is the record position; inLine undoes this.
    return {f.name, f.pos + kHeaderLength, f.width};
}

// A field of the own deal record where it lies in the deal line.
RecordField inLine(const RecordField &f)
{
    return {f.name, f.pos - kHeaderLength, f.width};
}

std::string firstBytes(const std::string &s, int n)
{
    // The cut length is what big5Prefix returns for at most n bytes, not n itself.
    return s.substr(0, size_t(big5Prefix(s, n)));
}

DealQueryProfile::Records dealRecords(const DeskDigit &desk)
{
    using layout::field;
    const std::string query = desk.dealQueryCode(0);
    DealQueryProfile::Records r;
    r.queryFirm = field(query, "UserFirm");
    r.queryUser = field(query, "UserNumber");
    r.fileCode = field(desk.dealQueryCode(1), "FileCode");
    // The trader name is looked up in the own deal record and moved to its line position, since
    // records.dealTrader counts from the body.
    r.dealTrader = inLine(field(desk.dealQueryCode(2), "UserChineseName"));
    return r;
}
} // namespace

DealQueryProfile::DealQueryProfile(int digit)
    : desk(digit), queryCode(desk.dealQueryCode(0)), replyCode(desk.dealQueryCode(1)),
      ownDealCode(desk.dealQueryCode(2)),
      brokerField(inLine(layout::field(ownDealCode, "ContraBroker"))),
      dealNumber(inLine(layout::field(ownDealCode, "DealNumber"))), records(dealRecords(desk))
{
    copyHead = DealCopyHeadLines;
}

DealLineField DealQueryProfile::line(const RecordField &ownDealField, int column, bool trim) const
{
    const RecordField f = layout::field(ownDealCode, ownDealField.name);
    // The field is looked up again by its name; a same-named field given at another place or width
    // belongs to another record and throws.
    if (f.pos != ownDealField.pos || f.width != ownDealField.width)
        throw std::logic_error(std::string("DealQueryProfile: ") + ownDealField.name +
                               " is no field of the own deal record " + ownDealCode);
    return {inLine(f), column, trim};
}

void DealQueryProfile::placeLineFields()
{
    // A second call throws, because the fields then hold line positions that no longer match the
    // layout's record positions.
    for (DealLineField &f : fields)
        f = line(f.field, f.column, f.trim);
}

void DealQueryProfile::check() const
{
    requireGiven("DealQueryProfile", enableSelectorsAfterFile, logSelfQuery, logDealCount,
                 rowHeight, windowHeight);
    // quotaIndex is needed only without quota lines, because the drop-down's lines take the
    // label's place.
    if (quotaLines.empty())
        requireGiven("DealQueryProfile", quotaIndex);
    if (columns.empty() || fields.empty())
        throw std::logic_error("DealQueryProfile: the desk gave no columns or deal line fields");
}

LayoutRows DealQueryProfile::layoutRows() const
{
    LayoutRows rows;
    // The query record's length is registered up to the end of its user number, and the 0594
    // trader list reply shares the reply's file code field.
    rows.fields(queryCode, {records.queryFirm, records.queryUser})
        .length(queryCode, records.queryUser.end())
        .fields(replyCode, {records.fileCode})
        .fields("0594", {records.fileCode})
        .fields(ownDealCode,
                {inRecord(brokerField), inRecord(dealNumber), inRecord(records.dealTrader)});
    for (const DealLineField &f : fields)
        rows.fields(ownDealCode, {inRecord(f.field)});
    return rows;
}

std::vector<std::string> DealPrintHeadLines(const DealHead &h, const std::string &title,
                                            const std::string &limitAfter)
{
    return {
        std::string(70, ' ') + title,
        std::string(99, ' '),
        std::string(140, ' ') + big5("列表日期:") + h.listDate,
        std::string(99, ' '),
        std::string(162, '='),
        PadRight(big5("交易商   : ") + trimText(h.firm), 31, ' ') + " " + big5("交易員     : ") +
            firstBytes(h.trader, 10),
        PadRight(big5("累計買進 : ") + h.buy + big5("億元"), 31, ' ') + " " +
            PadRight(big5("買賣超 :  ") + h.diff + big5("億元"), 27, ' ') + " " +
            big5("成交日期 : ") + h.tradeDate,
        PadRight(big5("累計賣出 : ") + h.sell + big5("億元"), 31, ' '),
        PadRight(big5("累計成交 : ") + h.sum + big5("億元"), 31, ' ') + " " +
            big5("交易員限額 : ") + h.limit + limitAfter,
        std::string(162, '-'),
    };
}

std::vector<std::string> DealCopyHeadLines(const DealHead &h)
{
    const std::string tab = "\t";
    return {
        big5("交易商") + tab + trimText(h.firm) + tab + big5("交易員") + tab + trimText(h.trader),
        big5("累計買進") + tab + h.buy + tab + big5("億元") + tab + big5("買賣超") + tab + h.diff +
            tab + big5("億元") + tab + big5("成交日期") + tab + h.tradeDate,
        big5("累計賣出") + tab + h.sell + tab + big5("億元"),
        big5("累計成交") + tab + h.sum + tab + big5("億元") + tab + big5("交易員限額") + tab +
            h.limit + tab + big5("億元"),
    };
}

} // namespace korz
