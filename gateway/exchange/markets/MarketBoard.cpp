#include "exchange/markets/MarketBoard.h"

#include "exchange/markets/FraDesk.h"
#include "stores/CsvTable.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace korzgw
{

namespace
{

const long long kHundredthsPerYi = 100;

std::string rate(long long r)
{
    return r < 0 ? std::string(8, ' ') : fraRateText(r);
}

bool readRate(const std::string &text, long long &r)
{
    if (text.empty()) {
        r = -1;
        return true;
    }
    return parseFraRate(text, r);
}

} // namespace

MarketBoard::Fields::Fields(RecordFields &f)
{
    detail = f.shape("0517");
    detailStart = f.spot("0517", "StartMonth");
    detailEnd = f.spot("0517", "EndMonth");
    detailIndex = f.spot("0517", "RateIndex");
    marketAnswer = f.shape("0515");
    marketFile = f.spot("0515", "FileCode");
    detailAnswer = f.shape("0518");
    detailFile = f.spot("0518", "FileCode");
    day = f.shape("0516");
    start = f.spot("0516", "StartMonth");
    end = f.spot("0516", "EndMonth");
    last = f.spot("0516", "LastRate");
    high = f.spot("0516", "HighRate");
    low = f.spot("0516", "LowRate");
    close = f.spot("0516", "CloseRate");
    volume = f.spot("0516", "MarketVolume");
    index = f.spot("0516", "RateIndex");
}

MarketBoard::MarketBoard(ExchangeLogic &logic)
    : logic_(logic), f_(logic.fields()), irsF_(logic.fields())
{
}

bool MarketBoard::loadPrevious(const std::string &csvText, std::string &error)
{
    CsvTable t;
    t.parse(csvText);
    for (size_t r = 0; r < t.rowCount(); ++r) {
        if (t.cell(r, "product") != "FRA")
            continue;
        const std::string index = t.cell(r, "index"), contract = t.cell(r, "contract");
        Previous p;
        const std::string volume = t.cell(r, "volume");
        if (index.size() != 2 || contract.size() != 4 || !allDigits(index + contract) ||
            !readRate(t.cell(r, "high"), p.high) || !readRate(t.cell(r, "low"), p.low) ||
            !readRate(t.cell(r, "close"), p.close) || !readRate(t.cell(r, "average"), p.average) ||
            volume.empty() || volume.size() > 9 || !allDigits(volume)) {
            error = "market row " + std::to_string(r + 1) +
                    ": FRA needs a two-digit index, a four-digit contract, rates as 001.6500 "
                    "and a volume in hundredths";
            return false;
        }
        p.volume = std::stoll(volume);
        previous_[index + contract] = p;
    }
    return true;
}

void MarketBoard::install(FileCatalog &catalog)
{
    logic_.setHandler("0514", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { marketQuery(r, out); });
    logic_.setHandler("0517", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { detailQuery(r, out); });
    catalog.putUserFile(marketFileCode(), [this](const std::string &, std::string &bytes) {
        bytes = marketFile();
        return true;
    });
    catalog.putUserFile(detailFileCode(), [this](const std::string &user, std::string &bytes) {
        const auto asked = detailOf_.find(user);
        if (asked == detailOf_.end())
            return false;
        bytes = detailFile(asked->second.substr(0, 2), asked->second.substr(2));
        return !bytes.empty();
    });
}

bool MarketBoard::previousClose(const std::string &index, const std::string &contract,
                                long long &r) const
{
    const auto p = previous_.find(index + contract);
    if (p == previous_.end() || p->second.close < 0)
        return false;
    r = p->second.close;
    return true;
}

std::map<std::string, MarketBoard::Today> MarketBoard::today() const
{
    std::map<std::string, Today> days;
    if (!deals_)
        return days;
    for (const DayDeal &m : deals_->fraDeals()) {
        const FraDeal &d = m.deal;
        Today &t = days[d.index + d.contract];
        t.last = d.rate;
        t.high = t.high < 0 ? d.rate : std::max(t.high, d.rate);
        t.low = t.low < 0 ? d.rate : std::min(t.low, d.rate);
        // The exact amount: an inquiry deal of 2.5億 counts 250 hundredths.
        const long long volume = std::llround(d.quantity * kHundredthsPerYi);
        t.volume += volume;
        t.deals.push_back({d.time, d.rate, volume});
    }
    return days;
}

void MarketBoard::dealt(const std::string &index, const std::string &contract,
                        std::vector<Envelope> &out)
{
    const std::string market = logic_.made(broadcastRecord(index, contract));
    for (const auto &login : logic_.loggedIn())
        if (!market.empty())
            out.push_back({login.second, market});
}

RecordBuilder MarketBoard::broadcastRecord(const std::string &index,
                                           const std::string &contract) const
{
    const auto days = today();
    const auto it = days.find(index + contract);
    const Today t = it == days.end() ? Today() : it->second;
    const auto p = previous_.find(index + contract);
    RecordBuilder b = logic_.record(f_.day, "00000000", "0000");
    b.set(f_.start, contract.substr(0, 2))
        .set(f_.end, contract.substr(2))
        .set(f_.last, rate(t.last))
        .set(f_.high, rate(t.high))
        .set(f_.low, rate(t.low))
        .set(f_.close, rate(p == previous_.end() ? -1 : p->second.close))
        .set(f_.volume, zeroPadded(t.volume, int(f_.volume.width)))
        .set(f_.index, index);
    return b;
}

std::string MarketBoard::marketFile() const
{
    const auto days = today();
    std::set<std::string> keys;
    for (const auto &p : previous_)
        keys.insert(p.first);
    for (const auto &t : days)
        keys.insert(t.first);
    std::string file;
    for (const std::string &key : keys) {
        const auto it = days.find(key);
        const Today t = it == days.end() ? Today() : it->second;
        const auto p = previous_.find(key);
        file += key + rate(t.last) + rate(t.high) + rate(t.low) +
                rate(p == previous_.end() ? -1 : p->second.close) + zeroPadded(t.volume, 9) +
                "\r\n";
    }
    return file;
}

std::string MarketBoard::detailFile(const std::string &index, const std::string &contract) const
{
    const std::string key = index + contract;
    const auto days = today();
    const auto it = days.find(key);
    const auto p = previous_.find(key);
    if (it == days.end() && p == previous_.end())
        return std::string();
    const Today t = it == days.end() ? Today() : it->second;
    const Previous prev = p == previous_.end() ? Previous() : p->second;
    const long long last = t.deals.empty() ? 0 : t.deals.back().volume;
    // The deals by minute: the weighted average rate and the volume of each.
    struct Minute {
        std::string hhmm;
        long long weighted = 0;
        long long volume = 0;
    };
    std::vector<Minute> minutes;
    for (const Deal &d : t.deals) {
        const std::string hhmm = d.time.substr(0, 4);
        if (minutes.empty() || minutes.back().hhmm != hhmm)
            minutes.push_back({hhmm, 0, 0});
        minutes.back().weighted += d.rate * d.volume;
        minutes.back().volume += d.volume;
    }
    if (minutes.size() > 999)
        minutes.erase(minutes.begin(), minutes.end() - 999);
    std::string line = key + rate(prev.high) + rate(prev.low) + std::string(8, ' ') +
                       rate(prev.close) + rate(prev.average) + zeroPadded(prev.volume, 9) +
                       zeroPadded(last, 9) + zeroPadded(t.volume, 9) +
                       zeroPadded(static_cast<long long>(minutes.size()), 3);
    for (const Minute &m : minutes)
        line += m.hhmm +
                fraRateText(m.volume ? (m.weighted + m.volume / 2) / m.volume : m.weighted) +
                zeroPadded(m.volume, 9);
    return line + "\r\n";
}

void MarketBoard::marketQuery(const Request &req, std::vector<Envelope> &out) const
{
    const bool any = !previous_.empty() || (deals_ && !deals_->fraDeals().empty());
    logic_.send(out, req.terminal,
                logic_.record(f_.marketAnswer, req.formID(), any ? "0000" : "0002")
                    .set(f_.marketFile, any ? marketFileCode() : ""));
}

void MarketBoard::detailQuery(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string start = fieldAt(r, f_.detailStart), end = fieldAt(r, f_.detailEnd),
                      index = fieldAt(r, f_.detailIndex);
    std::string error = "0000";
    if (r.size() != f_.detail.length || !allDigits(start + end + index))
        error = "0003";
    else if (detailFile(index, start + end).empty())
        error = "0002";
    if (error == "0000")
        detailOf_[req.user] = index + start + end;
    logic_.send(out, req.terminal,
                logic_.record(f_.detailAnswer, req.formID(), error)
                    .set(f_.detailFile, error == "0000" ? detailFileCode() : ""));
}

} // namespace korzgw
