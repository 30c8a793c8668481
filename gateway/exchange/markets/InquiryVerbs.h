// The control commands of a desk's inquiries, with which tests and the demo
// play the other dealers of the desk's inquiries; their names carry the
// desk's prefix (FRA "fra-", IRS "irs-", bond forward "for-") and its
// instrument words (an FRA CONTRACT "0306", an IRS TENOR "0206" of years and
// months, a bond forward BOND DATE "A140101 20260415"):
//   PREFIXinquiries              the open inquiries, one per serial
//   PREFIXanswer SERIAL B|S RATE [AMOUNT]
//                                the serial's counterparty firm quotes
//   PREFIXwithdraw SERIAL TICKET ... withdraws its quote
//   PREFIXdecline SERIAL         ... declines to quote
//   PREFIXrefuse SERIAL          ... refuses the inquiry
//   PREFIXauto FIRM SECONDS [BID ASK] | PREFIXauto off
//                                FIRM answers every inquiry after SECONDS
//   PREFIXask USER INDEX INSTRUMENT [AMOUNT [FIRM]]
//                                korzgw's inquirer (FIRM, else another firm
//                                of the desk's market) sends an inquiry to
//                                USER's firm; a desk without rate indexes
//                                takes no INDEX
//   PREFIXtake SERIAL TICKET     korzgw's inquirer trades on that quote
#ifndef KORZGW_INQUIRYVERBS_H
#define KORZGW_INQUIRYVERBS_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"

#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class DeskInquiries;
struct InquiryDesk;

class InquiryVerbs : public ControlVerbs
{
  public:
    // The verbs carry the desk's prefix and name its instrument's words (the
    // desk table must outlive this object).
    InquiryVerbs(ExchangeLogic &logic, const InquiryDesk &desk);

    // The inquiries the commands act on (without them they answer ERR); they
    // must outlive this object.
    void setInquiries(DeskInquiries &inquiries) { inquiries_ = &inquiries; }

    std::vector<std::string> verbs() const override;
    bool owns(const std::string &verb) const override;
    std::string usage(const std::string &verb) const override;
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

  private:
    // Playing the counterparty of an inquiry.
    std::string answerCommand(const std::string &word, std::istringstream &in,
                              const Deliver &deliver);
    // Playing the inquirer.
    std::string askCommand(const std::string &word, std::istringstream &in, const Deliver &deliver);
    // The verb's word without the prefix ("" when it has another prefix).
    std::string word(const std::string &verb) const;

    ExchangeLogic &logic_;
    const InquiryDesk &desk_;
    const std::string prefix_;
    DeskInquiries *inquiries_ = nullptr;
};

} // namespace korzgw

#endif
