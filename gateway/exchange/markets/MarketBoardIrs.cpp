// The market board's IRS quote sets: after every IRS deal on the books the
// set's day (0536) to every logged-in user.
#include "exchange/markets/MarketBoard.h"

#include "exchange/markets/QuoteDesk.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>

namespace korzgw
{

namespace irsboard
{

// Converts a deal's notional in 億元 to the broadcast's hundredths: a 2.5億 notional adds 250 to the
// volume.
const long long kVolumePerYi = 100; // hundredths of 億元

// A negative rate means there is no such figure, and it is shown as eight blanks.
std::string shownRate(long long r)
{
    return r < 0 ? std::string(8, ' ') : quoteRateText(r);
}

} // namespace irsboard

// Finds each field of the 0536 record by name once, for irsBroadcastRecord to fill.
MarketBoard::IrsFields::IrsFields(RecordFields &f)
{
    day = f.shape("0536");
    tenor = f.spot("0536", "IrsTenor");
    set = f.spot("0536", "QuoteSet");
    last = f.spot("0536", "LastRate");
    high = f.spot("0536", "HighRate");
    low = f.spot("0536", "LowRate");
    close = f.spot("0536", "CloseRate");
    volume = f.spot("0536", "MarketVolume");
    index = f.spot("0536", "RateIndex");
}

// The record is made once and the same text goes to every logged-in user; when made() gives empty
// text, nothing is sent.
void MarketBoard::irsDealt(const std::string &index, const std::string &tenor,
                           const std::string &set, std::vector<Envelope> &out)
{
    const std::string market = logic_.made(irsBroadcastRecord(index, tenor, set));
    if (market.empty())
        return;
    for (const auto &login : logic_.loggedIn())
        out.push_back({login.second, market});
}

RecordBuilder MarketBoard::irsBroadcastRecord(const std::string &index, const std::string &tenor,
                                              const std::string &set) const
{
    long long last = -1, high = -1, low = -1, volume = 0;
    // Without a deal file (readDeals not called), last, high and low stay -1 and show blank, and
    // volume stays 0.
    if (deals_)
        for (const IrsDayDeal &m : deals_->irsDeals()) {
            const IrsDeal &d = m.deal;
            if (d.index != index || d.tenor != tenor || d.set != set)
                continue;
            // Deals are taken in the deal file's order, so last is the latest matching deal; high
            // and low start from the first match.
            last = d.rate;
            high = high < 0 ? d.rate : std::max(high, d.rate);
            low = low < 0 ? d.rate : std::min(low, d.rate);
            // Each deal is rounded on its own before summing: 1.004億 adds 100.
            volume += std::llround(DealFile::irsNotional(d) * irsboard::kVolumePerYi);
        }
    // The day before's figures are keyed by index, tenor and set run together; with no entry, the
    // close shows blank.
    const auto p = irsPrevious_.find(index + tenor + set);
    RecordBuilder b = logic_.record(irsF_.day, "00000000", "0000");
    b.set(irsF_.tenor, tenor)
        .set(irsF_.set, set)
        .set(irsF_.last, irsboard::shownRate(last))
        .set(irsF_.high, irsboard::shownRate(high))
        .set(irsF_.low, irsboard::shownRate(low))
        .set(irsF_.close, irsboard::shownRate(p == irsPrevious_.end() ? -1 : p->second.close))
        .set(irsF_.volume, zeroPadded(volume, int(irsF_.volume.width)))
        .set(irsF_.index, index);
    return b;
}

} // namespace korzgw
