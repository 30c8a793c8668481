// The control command that adds an announcement to Bulletin.dat (file
// "003") and tells every logged-in user (0597), whose main window fetches
// the file again:
//   announce SERIAL CATEGORY PRODUCT DATE TEXT...
//       SERIAL four digits not yet announced, CATEGORY two digits (99
//       urgent), PRODUCT FRA, IRS, FOR, OPT or "-" for none, DATE yyyymmdd;
//       each TEXT (UTF-8, at most 60 Big5 bytes) is one line, numbered
//       from "01" (the first the subject)
#ifndef KORZGW_ANNOUNCEMENTS_H
#define KORZGW_ANNOUNCEMENTS_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"

#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class FileCatalog;
class MarketBook;

class Announcements : public ControlVerbs
{
  public:
    // The objects must outlive this one.
    Announcements(ExchangeLogic &logic, MarketBook &book, FileCatalog &catalog);

    std::vector<std::string> verbs() const override { return {"announce"}; }
    bool owns(const std::string &verb) const override { return verb == "announce"; }
    std::string usage(const std::string &verb) const override;
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

    // The Bulletin.dat lines of an announcement (each + CR LF); empty with
    // the reason when an argument is refused.
    std::string lines(const std::string &serial, const std::string &category,
                      const std::string &product, const std::string &date,
                      const std::vector<std::string> &texts, std::string &error) const;

  private:
    ExchangeLogic &logic_;
    MarketBook &book_;
    FileCatalog &catalog_;
};

} // namespace korzgw

#endif
