#pragma once
// The firm's traders, one line each as downloaded, and the dealer and trader
// pick lists that the query windows share.
#include <string>
#include <vector>

namespace korz
{

class PickList;

class TUserTable
{
  public:
    // Line layout (from 1): 1-4 dealer code, 21-25 trader number, 26-33 trader
    // ID, 42-51 trader name.
    std::vector<std::string> Lines;
    int CodeWidth = 4;
    int NameWidth = 20;
    int TraderNameWidth = 30;

    // Empties the table, then loads the file when it exists.
    void LoadFromFile(const std::string &FileName);

    // Dealer rows (29 bytes: code at 1-4 and 26-29), one per dealer; the
    // whole-company row ("????" at 26-29) first when there is more than one.
    void FillBrokerCombo(PickList &Combo) const;
    void FillBrokerComboNoAll(PickList &Combo) const;
    // Trader rows (35 bytes: number at 31-35) of the dealer row's dealer, or of
    // every dealer for the whole-company row; the all-traders row ("?????")
    // first when the dealer has more than one trader, always for the company.
    void FillTraderCombo(const std::string &BrokerRow, PickList &Combo) const;
    // Never the all-traders row for a single dealer.
    void FillTraderComboNoAll(const std::string &BrokerRow, PickList &Combo) const;

    // Dealer code + trader number of the chosen rows.
    std::string GetTraderKey(const std::string &BrokerRow, const std::string &TraderRow) const;
    // Bytes 1-4 of the first line with that trader number; Number when none.
    std::string GetBrokerOfTrader(const std::string &Number) const;
    // The trader number of the dealer's trader with that ID (compared trimmed).
    std::string GetTraderNumber(const std::string &Code, const std::string &TraderID) const;
    std::string GetTraderLine(const std::string &Number) const;
    bool TraderExists(const std::string &Code, const std::string &TraderID) const;

    // Fills both lists and selects the dealer Code and the trader TraderID.
    void SelectTrader(const std::string &Code, const std::string &TraderID, PickList &BrokerCombo,
                      PickList &TraderCombo) const;
    void SelectTraderNoAll(const std::string &Code, const std::string &TraderID,
                           PickList &BrokerCombo, PickList &TraderCombo) const;

  private:
    void fillBrokers(PickList &Combo, bool withAll) const;
    void fillTraders(const std::string &BrokerRow, PickList &Combo, bool allForDealer) const;
    void select(const std::string &Code, const std::string &TraderID, PickList &BrokerCombo,
                PickList &TraderCombo, bool withAll) const;
    const std::string *lineOf(const std::string &Code, const std::string &TraderID) const;
};

extern TUserTable *UserTable;

} // namespace korz
