#pragma once
// The login table and what the user may do: his identity, rights and
// counters, the dealer list and his dealer groups, the all-quotes queries of
// the products he trades, the menus by rights, and one menu item per rate
// index with the colour pair its windows use.
#include <string>
#include <utility>
#include <vector>

namespace korz
{

class LoginSession;

class LoginTable
{
  public:
    explicit LoginTable(LoginSession &session);

    void GrainRcvLoginData(const std::string &FileName);
    void LoadLoginTable(const std::string &FileName);
    void ExtractBrokerList(const std::string &FileName);
    // The environment's and the four product objects' dealers from the
    // dealer list file, when it exists.
    static void LoadDealerLists(const std::string &FileName);
    void BuildGroupData();
    void LoadBpRanges();
    void LogUserPrivilege();
    // Product 0 FRA, 1 IRS, 2 bond forward, 3 bond option.
    void QueryAllQuote(int Product);
    void RequestOptionBonds();

    void EnableProductMenus(int Product);
    void EnableLimitedMenus();

    void BuildRateIndexMenus();
    void LoadRateIndexFile();
    // Background and font colour of a rate index ("$00BBGGRR" or a colour
    // name); white on white for a name not in the table.
    std::pair<std::string, std::string> GetRateIndexColors(const std::string &Name) const;

    // The menu item names of a product: its menu first, then its items.
    static std::vector<std::string> ProductMenus(int Product);
    // The product's menu and its transaction-query item.
    static std::pair<std::string, std::string> ProductQueryMenus(int Product);

  private:
    std::string value(const std::string &Key) const;

    LoginSession &s_;
    std::vector<std::string> lines_; // the login table last read
};

} // namespace korz
