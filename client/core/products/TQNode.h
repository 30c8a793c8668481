#pragma once
// One instrument (and quote set) of a quote book: its buy and sell entries,
// best first. An entry is 20 bytes (8 in the public book); bytes 10-17 hold
// the rate, price, yield or volatility.
#include <string>
#include <vector>

namespace korz
{

struct TQNode {
    std::vector<std::string> BuyList;  // side 0
    std::vector<std::string> SellList; // side 1
    bool BuyUpdated = false;
    bool SellUpdated = false;
    std::string Key1, Key2, Key3, Key4;
    std::string RateIndex;

    std::string JoinedKey() const { return Key1 + Key2 + Key3 + Key4; }
    // Side 0 appends to BuyList, 1 to SellList; any other side is ignored.
    void AddEntry(int Side, const std::string &Entry)
    {
        if (Side == 0)
            BuyList.push_back(Entry);
        else if (Side == 1)
            SellList.push_back(Entry);
    }
};

// The public quote book's nodes have the same shape.
using TPublicQNode = TQNode;
// FRA nodes: Key1 holds the four-digit contract.
using TFraQNode = TQNode;

} // namespace korz
