// The commands with which tests and the demo steer korzgw, one line each,
// each answered by one line beginning with "OK" or "ERR":
//   push USER RECORD             send the host record to a logged-in user
//   fail FUNCODE ERRCODE         the next answer to FUNCODE carries ERRCODE
//   notice FUNCODE ERRCODE [USER] a header-only notice (0298, 0299 ...) to
//                                USER or to every logged-in user
//   hold FILECODE                transfers of the file wait ...
//   release FILECODE             ... until released; answers how many waited
//   waiting                      how many transfers wait for a release
//   users                        who is logged in on which terminal
//   reset [TERMINAL]             empty the session store of TERMINAL (or of
//                                every terminal): numbers start at 1 again
//   drop TERMINAL                lose the terminal's next application message
//   fra-quote FIRM INDEX CONTRACT B|S QTY RATE [N]
//                                another dealer's FRA quote (named with N);
//                                answers its ticket in the book
//   fra-trade TICKET QTY [TAKER] another dealer trades on the quote with that
//                                book ticket (TAKER: a logged-in user, who
//                                gets the deal too, or a firm code)
//   fra-book INDEX CONTRACT      the contract's FRA book, buy and sell
//   fra-flood COUNT FIRM INDEX   COUNT changes of the firm's quotes in the
//                                index's books, each broadcast (0513)
//   fra-clear                    every FRA book emptied (0590 to everyone)
//   fra-inquiries                the open FRA inquiries, one per serial
//   fra-answer SERIAL B|S RATE [AMOUNT]
//                                the serial's counterparty firm quotes
//   fra-withdraw SERIAL TICKET   ... withdraws its quote
//   fra-decline SERIAL           ... declines to quote
//   fra-refuse SERIAL            ... refuses the inquiry
//   fra-auto FIRM SECONDS [BID ASK] | fra-auto off
//                                FIRM answers every inquiry after SECONDS
//   fra-ask USER INDEX CONTRACT [AMOUNT [FIRM]]
//                                korzgw's inquirer (FIRM, else another firm)
//                                sends an inquiry to USER's firm
//   fra-take SERIAL TICKET       korzgw's inquirer trades on that quote
//   nextday                      the users' next day starts: inserts, deletions,
//                                rights and status changes take effect
//   stop                         stop korzgw
#ifndef KORZGW_CONTROLCOMMANDS_H
#define KORZGW_CONTROLCOMMANDS_H

#include "ExchangeLogic.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class FileServer;
class FixMessageServer;
class FraInquiries;
class FraMarket;
class UserAdmin;

class ControlCommands
{
  public:
    using Deliver = std::function<bool(const std::vector<Envelope> &)>;

    ControlCommands(ExchangeLogic &logic, Deliver deliver)
        : logic_(logic), deliver_(std::move(deliver))
    {
    }

    // The file server of "hold", "release" and "waiting" (without it they
    // answer ERR); it must outlive this object.
    void setFileServer(FileServer &files) { files_ = &files; }
    // The message server of "reset" and "drop", likewise.
    void setMessageServer(FixMessageServer &server) { server_ = &server; }
    // The FRA books of the "fra-" commands, likewise.
    void setFraMarket(FraMarket &fra) { fra_ = &fra; }
    // The FRA inquiries of the inquiry commands, likewise.
    void setFraInquiries(FraInquiries &inquiries) { inquiries_ = &inquiries; }
    // The user table of "nextday", likewise.
    void setUserAdmin(UserAdmin &users) { users_ = &users; }

    std::string execute(const std::string &line);
    bool stopRequested() const { return stop_; }

  private:
    std::string fraCommand(const std::string &command, std::istringstream &in);
    std::string fraFlood(std::istringstream &in);
    // ControlInquiryCommands.cpp
    static bool isInquiryCommand(const std::string &command);
    std::string inquiryCommand(const std::string &command, std::istringstream &in);
    // ControlInquirerCommands.cpp
    static bool isInquirerCommand(const std::string &command);
    std::string inquirerCommand(const std::string &command, std::istringstream &in);

    ExchangeLogic &logic_;
    Deliver deliver_;
    FileServer *files_ = nullptr;
    FixMessageServer *server_ = nullptr;
    FraMarket *fra_ = nullptr;
    FraInquiries *inquiries_ = nullptr;
    UserAdmin *users_ = nullptr;
    bool stop_ = false;
};

} // namespace korzgw

#endif
