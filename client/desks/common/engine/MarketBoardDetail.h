#pragma once
// The detail of one market board row: the first line of the detail file as
// its labels (the day before's figures, today's volumes) and one row per deal
// of the day, and the board's number formats. Texts are Big5.
#include "desks/common/engine/MarketBoardProfile.h"

#include <string>
#include <vector>

namespace korz
{

struct MarketBoardDetail {
    using Row = std::vector<std::string>;

    std::string caption; // panBond
    std::string lastVol, sumVol, high, low, avg, preVol, open, close;
    double volume = 0;     // sumVol's value: the day's volume in hundredths of 億元
    std::vector<Row> rows; // 5 cells each: number, time, rate, change, volume

    // The figures and the n deals of a detail line (the caption stays);
    // false when the line holds fewer deals than it announces (those it
    // holds are read). Rates are shown with the decimals; a deal's change
    // (times changeFactor: 100 in basis points) of exactly 0 shows "-" when
    // zeroChangeDash.
    bool read(const MarketDetailFields &f, const std::string &line, long long n, int decimals = 3,
              bool zeroChangeDash = false, double changeFactor = 100);

    // "-" for an empty or zero field, else value / divisor with the decimals.
    static std::string FormatBoardValue(const std::string &text, int decimals, double divisor);
    static std::string FormatValue(double value, int decimals);
};

} // namespace korz
