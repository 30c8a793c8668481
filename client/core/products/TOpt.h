#pragma once
// The bond option product: tradable option bonds with their strikes, option
// tenors in weeks, the quote book per bond, tenor, strike and call/put, and
// the lines the bond option windows show.
#include "core/products/TTradeObj.h"

#include <map>

namespace korz
{

struct TOptBond {
    std::string Bond; // 7 bytes
    bool Flag = false;
    std::vector<std::string> Strikes; // strike index 1 first
};

class TOpt : public TTradeObj
{
  public:
    TOpt() { ProductName = "Opt"; }

    std::map<std::string, TOptBond> TradeBonds; // by bond ID, sorted
    std::vector<std::string> WeekList;          // tenors in weeks, two bytes each
    std::string WhenIssued;                     // "Y"/"N" per listed bond

    void LoadBondList(const std::string &BondFile, const std::string &ListFile);
    void LoadTradeBonds(const std::string &FileName);
    // Applies a 0585 broadcast.
    void UpdateTradeBond(const std::string &Rec);
    // The 0585 broadcasts, held while the traded bonds' file is on its way.
    HeldBroadcasts TradeBondBroadcasts{[this](const std::string &Rec) { UpdateTradeBond(Rec); }};
    void LoadAllQuotes(const std::string &FileName) override;
    // Applies a 0573 broadcast.
    void UpdateQuoteBook(const std::string &Rec) override;
    bool UserMayTrade(const TUserData &User) const override;
    const char *InquiryAnswerMenu() const override { return "mnuOptInquiryC"; }

    // The K-th strike (from 1) of Bond as stored; empty (and a log line) when
    // there is none.
    std::string GetStrikeRate(const std::string &Bond, const std::string &K);
    std::string GetStrikeRateText(const std::string &Bond, const std::string &K);
    void SetStrikeList(const std::string &Bond, std::vector<std::string> &Lines);
    void GetStrikeList(const std::string &Bond, std::vector<std::string> &List);
    void GetBondList(std::vector<std::string> &Lines) const;
    void GetWeekList(const std::string &Bond, std::vector<std::string> &Lines) const;
    void GetWeekList(std::vector<std::string> &Lines) const { GetWeekList(std::string(), Lines); }

    // 95-byte lines: bond + tenor + strike (15), call buy/sell, put buy/sell.
    void GetBestQuotes(const std::string &Mask, std::vector<std::string> *Lines);
    using TTradeObj::GetBestQuotes;
    void GetQuoteDepth(const std::string &Bond, const std::string &Week, const std::string &Strike,
                       std::vector<std::string> *Lines);
    // The desks' order of the same arguments.
    void GetQuoteDepth(const std::string &Bond, const std::string &Week,
                       std::vector<std::string> *Lines, const std::string &Strike)
    {
        GetQuoteDepth(Bond, Week, Strike, Lines);
    }

  private:
    // The bond's record after padding Bond to 7 (logs as SetStrikeList does).
    const TOptBond *LookupStrikeBond(const std::string &Bond);
};

// S as "####0.00" when it is a number of at least 0 (no number counts as 0);
// a negative value leaves S unchanged.
std::string FormatStrike(const std::string &S);
// Same length, and every byte of Mask is "?" or the byte of S.
bool MatchMask(const std::string &S, const std::string &Mask);

extern TOpt *OptObj;

} // namespace korz
