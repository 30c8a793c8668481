/*
 * Turns one detail line into display strings: the day before's figures, today's volumes, and one
 * five-cell row per deal. Fields are cut out of the line with RecordReader and read as numbers
 * with parseDecimalText. The two static formatters give the board's "-" for zero or empty values
 * and fixed decimals otherwise.
 */
#include "desks/common/engine/MarketBoardDetail.h"

#include "core/text/CoreText.h"

#include <cstdio>

namespace korz
{
namespace
{
std::string detailFieldText(const std::string &rec, const RecordField &f)
{
    std::string out;
    RecordReader(rec).text(f, out);
    return out;
}

double detailFieldValue(const std::string &rec, const RecordField &f)
{
    double v = 0;
    parseDecimalText(detailFieldText(rec, f), v);
    return v;
}
} // namespace

std::string MarketBoardDetail::FormatValue(double value, int decimals)
{
    // Only an exact zero gives "-". read relies on this to spot a change that is exactly zero.
    if (value == 0)
        return "-";
    char buf[64];
    // The precision comes from decimals: FormatValue(1.23456, 2) gives "1.23".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string MarketBoardDetail::FormatBoardValue(const std::string &text, int decimals,
                                                double divisor)
{
    double v = 0;
    // "12340" with 1 decimal and divisor 100 becomes 123.4 and shows "123.4". Unparsable text, a
    // zero value or a zero divisor shows "-".
    if (isBlankText(text) || !parseDecimalText(text, v) || v == 0 || divisor == 0)
        return "-";
    return FormatValue(v / divisor, decimals);
}

bool MarketBoardDetail::read(const MarketDetailFields &f, const std::string &line, long long n,
                             int decimals, bool zeroChangeDash, double changeFactor)
{
    // The previous volume is stored in hundredths. When it is zero, all of the day before's
    // figures show "-".
    const double preVolume = detailFieldValue(line, f.prevVolume) / 100;
    if (preVolume != 0) {
        preVol = FormatBoardValue(detailFieldText(line, f.prevVolume), 1, 100);
        high = FormatBoardValue(detailFieldText(line, f.prevHigh), decimals, 1);
        low = FormatBoardValue(detailFieldText(line, f.prevLow), decimals, 1);
        avg = FormatBoardValue(detailFieldText(line, f.average), decimals, 1);
    } else {
        preVol = high = low = avg = "-";
    }
    open = FormatBoardValue(detailFieldText(line, f.average), decimals, 1);
    close = FormatBoardValue(detailFieldText(line, f.prevClose), decimals, 1);
    volume = detailFieldValue(line, f.sumVolume);
    sumVol = FormatBoardValue(detailFieldText(line, f.sumVolume), 1, 100);
    lastVol = FormatBoardValue(detailFieldText(line, f.lastVolume), 1, 100);
    double closeValue = 0;
    // closeValue is parsed back from the formatted text, so it keeps only decimals digits; a close
    // of "-" leaves it 0, and then every change shows "-".
    if (close != "-")
        parseDecimalText(close, closeValue);
    rows.clear();
    // A minute's field where the i-th minute puts it in the line.
    const auto inLine = [&f](const RecordField &item, long long i) {
        // The i-th minute's field starts at firstEntry + (i-1)*minuteWidth + pos - 1. With
        // firstEntry 100, minuteWidth 20 and pos 5, minute 3 starts at 144.
        return RecordField{item.name, f.firstEntry + int(i - 1) * f.minuteWidth + item.pos - 1,
                           item.width};
    };
    for (long long i = 1; i <= n; ++i) {
        const RecordField time = inLine(f.minuteTime, i), rate = inLine(f.minuteRate, i),
                          volume = inLine(f.minuteVolume, i);
        // The first two characters of the time field are the hour and the next two the minute.
        const RecordField hour{"hour", time.pos, 2}, minute{"minute", time.pos + 2, 2};
        // Stops at the first deal whose volume lies past the end of the line; the rows read before
        // it are kept.
        if (!RecordReader(line).has(volume))
            return false;
        const double r = detailFieldValue(line, rate);
        char buf[64];
        Row row(5);
        row[0] = std::to_string(i);
        row[1] =
            trimText(detailFieldText(line, hour)) + ":" + trimText(detailFieldText(line, minute));
        std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
        row[2] = buf;
        if (r != 0 && closeValue != 0) {
            // A rate of 1.250 against a close of 1.200, with factor 100, gives a change of 5.00.
            const double change = (r - closeValue) * changeFactor;
            std::snprintf(buf, sizeof buf, "%.2f", change);
            row[3] = zeroChangeDash && FormatValue(change, 2) == "-" ? "-" : buf;
        } else {
            row[3] = "-";
        }
        // The volume is in hundredths: 1230 shows as "12.3".
        std::snprintf(buf, sizeof buf, "%.1f", detailFieldValue(line, volume) / 100);
        row[4] = buf;
        rows.push_back(row);
    }
    return true;
}

} // namespace korz
