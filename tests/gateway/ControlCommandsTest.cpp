/*
 * Tests the control line interpreter by passing each command line to ControlCommands::execute and
 * comparing its whole answer. The send callback collects every envelope the commands hand out, so
 * the records sent can be checked afterwards. Commands that act on a file server, a message server
 * or an FRA market answer "ERR no ..." until that part is attached with its setter, and addVerbs
 * places a desk's verbs in the command list. GatewayOptions parsing of ports, paths and the
 * per-desk scripted counterparties is tested alongside. The last test runs every listed command
 * with one word too many and one too few, and checks that each is refused with its usage and
 * leaves no send, stop, hold or pending day-store pass behind.
 */
#include "control/ControlCommands.h"
#include "GatewayTestSupport.h"
#include "app/GatewayOptions.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/FraControlVerbs.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "transport/FileServer.h"
#include "transport/FixMessageServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

using namespace korzgw;

namespace
{

// A clock for ExchangeLogic that sets only the hour, to 12, so each test sees the same time of day
// whenever it runs.
LocalTime noon()
{
    LocalTime t;
    t.hour = 12;
    return t;
}

TEST(ControlCommandsTest, CommandsAndTheirAnswers)
{
    // Shared by the four refused burst lines below. A count of 0 or 100001 falls outside 1 to
    // 100000. "0598xxxxxxx" is 11 bytes, one short of the 12 a record needs. A fourth word is one
    // word too many.
    const char *const kBurstUsage = "ERR usage: burst USER COUNT RECORD (1 to 100000 copies of a "
                                    "record of 12 bytes or more, without blanks)";
    GatewayData data;
    data.addFirm("0001");
    data.addUser({"dealer1", "pw", "0001", false, 'N'});
    ExchangeLogic logic(data, korztest::layouts(), &noon);
    // Logs dealer1 in on terminal T1, so push, burst and notice have a user to reach; the "users"
    // case later answers dealer1=T1.
    logic.receive("T1", "0201VQR     1200000000dealer1 pw      000102100");
    std::vector<Envelope> sent;
    // Every envelope the commands send is appended to sent in order, and the callback reports
    // success by returning true.
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    // The FRA verbs without a market or inquiries to act on.
    FraControlVerbs fraVerbs(logic);
    // The FRA verbs join the command list between drop and nextday, as the unknown-command answer
    // below lists them.
    commands.addVerbs(fraVerbs);

    struct Case {
        const char *line;
        const char *answer;
    };
    // Each line's whole answer is compared. The push line ends in "\r", which is dropped from the
    // record while the blanks before it stay (see sent[0]). A refused line sends nothing, and fail
    // answers OK without sending, so only push, burst and notice add to sent.
    const Case cases[] = {
        {"push dealer1 0597000000001200000000 A  B \r", "OK"},
        {"push nobody 0597000000001200000000", "ERR nobody is not logged in"},
        {"push dealer1", "ERR usage: push USER RECORD..."},
        {"burst dealer1 3 0598xxxxxxxx1200000000", "OK 3"},
        {"burst nobody 3 0598xxxxxxxx1200000000", "ERR nobody is not logged in"},
        {"burst dealer1 0 0598xxxxxxxx1200000000", kBurstUsage},
        {"burst dealer1 100001 0598xxxxxxxx1200000000", kBurstUsage},
        {"burst dealer1 3 0598xxxxxxx", kBurstUsage},
        {"burst dealer1 3 0598xxxxxxxx1200000000 more", kBurstUsage},
        {"fail 0201 1001", "OK"},
        {"fail 201 1001", "ERR usage: fail FUNCODE ERRCODE (four digits each)"},
        {"fail 0201", "ERR usage: fail FUNCODE ERRCODE (four digits each)"},
        {"notice 0298 0001", "OK 1"},
        {"notice 0299 0201 nobody", "ERR nobody is not logged in"},
        {"notice L98 0001", "ERR usage: notice FUNCODE ERRCODE [USER]"},
        {"users", "OK dealer1=T1"},
        {"waiting", "ERR no file server"},
        {"reset", "ERR no message server"},
        {"drop T1", "ERR no message server"},
        {"fra-book 01 0306", "ERR no FRA market"},
        {"fra-flood 5 0001 01", "ERR no FRA market"},
        {"hello", "ERR unknown command; commands: help, push, burst, fail, notice, hold, release, "
                  "waiting, users, reset, drop, fra-quote, fra-trade, fra-book, fra-flood, "
                  "fra-clear, fra-inquiries, fra-answer, fra-withdraw, fra-decline, "
                  "fra-refuse, fra-auto, fra-ask, fra-take, nextday, buffered, stop"},
        {"fra-inquiries", "ERR no FRA inquiries"},
    };
    for (const Case &c : cases) {
        // Names the line in any failure reported inside this pass of the loop.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // "help" answers the usage of every command of the list, in its order.
    const std::string help = commands.execute("help");
    // Checks that help's answer begins with "OK " before any usage is searched for in it.
    EXPECT_EQ(help.compare(0, 3, "OK "), 0) << help;
    size_t at = 0;
    // Each usage is searched for from where the one before it was found, so a usage that is out of
    // the order of commands() is not found and fails.
    for (const std::string &each : commands.commands()) {
        const size_t found = help.find(commands.usage(each), at);
        ASSERT_NE(found, std::string::npos) << each << " in " << help;
        at = found;
    }
    // help takes no words, so one word more is refused with its own usage.
    EXPECT_EQ(commands.execute("help me"), "ERR usage: help");
    // Five envelopes: one from push, three from "burst dealer1 3", and one from "notice 0298
    // 0001", whose answer "OK 1" counts it.
    ASSERT_EQ(sent.size(), 5u);
    // The record keeps its inner and trailing blanks.
    EXPECT_EQ(sent[0], (Envelope{"T1", "0597000000001200000000 A  B "}));
    // A burst's copies are numbered in their window key.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(sent[i], (Envelope{"T1", "05980000000" + std::to_string(i) + "1200000000"}));
    // The notice's record starts with the function code 0298 and ends with the error code 0001;
    // with no USER named, it went to T1, where dealer1 is logged in.
    EXPECT_EQ(sent[4], (Envelope{"T1", "029800000000120000"
                                       "0001"}));

    // The catalog's folder does not exist; hold and release are checked through what catalog.held
    // reports, with no file in the folder.
    FileCatalog catalog("/nonexistent");
    FileServer files(catalog, {}, {});
    commands.setFileServer(files);
    // Once a file server is attached, waiting answers a count, 0 here, instead of "ERR no file
    // server".
    EXPECT_EQ(commands.execute("hold 001"), "OK");
    EXPECT_TRUE(catalog.held("001"));
    EXPECT_EQ(commands.execute("waiting"), "OK 0");
    // release also answers with a count, 0 here, and clears the hold that hold set.
    EXPECT_EQ(commands.execute("release 001"), "OK 0");
    EXPECT_FALSE(catalog.held("001"));
    // A file code holding "../" is refused with the usage, and release without a file code is
    // refused too.
    EXPECT_EQ(commands.execute("hold ../x"), "ERR usage: hold FILECODE");
    EXPECT_EQ(commands.execute("release"), "ERR usage: release FILECODE");

    // The message server's store and losses, by terminal.
    data.addTerminal({"T1", "T3"});
    // Built after addTerminal, so this logic and the message server over it know T1; T9 is never
    // added, so it answers "ERR unknown terminal T9".
    ExchangeLogic withTerminal(data, korztest::layouts(), &noon);
    RecordConverter converter{RecordLayouts()};
    GatewayLog log;
    FixMessageServer server(withTerminal, converter, log);
    // A second ControlCommands whose send callback discards what it gets; only its answers are
    // checked.
    ControlCommands sessions(withTerminal, [](const std::vector<Envelope> &) { return true; });
    sessions.setMessageServer(server);
    // reset takes no terminal or one, and drop takes exactly one; two terminals for reset, or none
    // for drop, are refused with the usage.
    const Case serverCases[] = {
        {"reset T1", "OK 0"}, // no session made yet: nothing to empty
        {"reset", "OK 0"},
        {"reset T9", "ERR unknown terminal T9"},
        {"reset T1 T2", "ERR usage: reset [TERMINAL]"},
        {"drop T1", "OK"},
        {"drop T9", "ERR unknown terminal T9"},
        {"drop", "ERR usage: drop TERMINAL"},
    };
    for (const Case &c : serverCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sessions.execute(c.line), c.answer);
    }

    // stopRequested stays false through every command above, since none of them is stop.
    EXPECT_FALSE(commands.stopRequested());
    EXPECT_EQ(commands.execute("stop"), "OK");
    EXPECT_TRUE(commands.stopRequested());
}

TEST(GatewayOptionsTest, ParsesOptionsAndRefusesBadOnes)
{
    GatewayOptions o;
    std::string error;
    ASSERT_TRUE(o.parse({"--data", "/d", "--port", "22188", "--control-port", "0"}, error));
    EXPECT_EQ(o.port, 22188);
    EXPECT_EQ(o.controlPort, 0);
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.profilePath(), "/d/ziravor.ini");
    EXPECT_EQ(o.sampleDataDir(), "/d/gateway");

    // Port 0: any free port, which the ready line names.
    GatewayOptions any;
    // Port 0 is accepted for both the message port and the file port.
    ASSERT_TRUE(any.parse({"--port", "0", "--file-port", "0"}, error));
    EXPECT_EQ(any.port, 0);
    EXPECT_EQ(any.filePort, 0);

    // Refused: a negative port, one above 65535, one that is not a number, --port with no value,
    // and an unknown option; each failure prints the first word of its case.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "-1"}, {"--port", "65536"}, {"--port", "x"}, {"--port"}, {"--what", "1"}};
    for (const auto &args : bad) {
        GatewayOptions b;
        EXPECT_FALSE(b.parse(args, error)) << args[0];
    }
}

// Each desk's scripted inquiry counterparty has its start option, named by
// the desk's control prefix.
TEST(GatewayOptionsTest, EachDeskHasItsScriptedCounterparty)
{
    GatewayOptions o;
    std::string error;
    // Each option keys scripted by its desk's verb prefix. --fra-auto without ":S" gets the
    // default delay of 3 seconds.
    ASSERT_TRUE(
        o.parse({"--irs-auto", "0002:5", "--fra-auto", "0003", "--for-auto", "0005:2"}, error))
        << error;
    ASSERT_EQ(o.scripted.size(), 3u);
    EXPECT_EQ(o.scripted["irs-"].firm, "0002");
    EXPECT_EQ(o.scripted["irs-"].delay, 5);
    EXPECT_EQ(o.scripted["fra-"].firm, "0003");
    EXPECT_EQ(o.scripted["fra-"].delay, 3);
    EXPECT_EQ(o.scripted["for-"].firm, "0005");
    EXPECT_EQ(o.scripted["for-"].delay, 2);
    // "off", the control command's spelling, takes a desk's counterparty
    // away, on every desk's option.
    for (const DeskTables &desk : korzgwDesks()) {
        if (!desk.inquiries)
            continue;
        const std::string option = std::string("--") + desk.quotes.verbPrefix + "auto";
        SCOPED_TRACE(option);
        GatewayOptions off;
        ASSERT_TRUE(off.parse({option, "0002:5", option, "off"}, error)) << error;
        EXPECT_EQ(off.scripted.count(desk.quotes.verbPrefix), 0u);
    }
    // Refused: --bond-auto, which no desk with inquiries names; a firm of two digits; a delay that
    // is not a number; and "of" in place of "off".
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"--bond-auto", "0002"},
                                               {"--irs-auto", "02"},
                                               {"--fra-auto", "0002:x"},
                                               {"--fra-auto", "of"}}) {
        GatewayOptions b;
        EXPECT_FALSE(b.parse(args, error)) << args[0] << " " << args[1];
    }
    // The usage text is matched whole, with its line breaks and the wrapped line's indent, so any
    // change to its layout fails here.
    const std::string usage = GatewayOptions::usage();
    EXPECT_NE(usage.find("  --fra-auto FIRM[:S]  FIRM answers every FRA inquiry sent to it after "
                         "S\n                       seconds (default 3) with a buy and a sell "
                         "quote; off: none\n  --irs-auto FIRM[:S]  the same for the IRS "
                         "inquiries\n"),
              std::string::npos)
        << usage;
}

} // namespace

// The FRA commands act as another dealer on korzgw's books.
TEST(ControlCommandsTest, FraCommandsActAsAnotherDealer)
{
    GatewayData data;
    data.addFirm("0001");
    data.addFirm("0002");
    data.addUser({"dealer1", "pw", "0001", false, 'N', "15"});
    korztest::addSampleMarkets(data);
    korztest::Exchange exchange{data, &noon};
    ExchangeLogic &logic = exchange.logic();
    // The sample FRA market, which setFraMarket below hands to the FRA verbs so they no longer
    // answer "ERR no FRA market".
    QuoteMarket &fra = exchange.market(kFraDesk);
    logic.receive("T1", "0201VQR     1200000000dealer1 pw      000102100");
    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    FraControlVerbs fraVerbs(logic);
    fraVerbs.setFraMarket(fra);
    commands.addVerbs(fraVerbs);
    struct Case {
        const char *line;
        const char *answer;
    };
    // Quotes get tickets in order, 00001 then 00002, and a rate written as 1.7 shows in the book
    // as 001.7000. Trading 2 of quote 00001's 5 leaves 3, so a trade of 9 is refused and the next
    // book shows 003. Firm 0009, side X and a one-digit index are refused with their usage.
    const Case cases[] = {
        {"fra-quote 0002 01 0306 S 5 1.7", "OK 00001"},
        {"fra-quote 0002 01 0306 B 3 001.6500 N", "OK 00002"},
        {"fra-quote 0009 01 0306 B 3 1.6",
         "ERR usage: fra-quote FIRM INDEX CONTRACT B|S QTY RATE [N] (rate as 001.6500)"},
        {"fra-quote 0002 01 0306 X 3 1.6",
         "ERR usage: fra-quote FIRM INDEX CONTRACT B|S QTY RATE [N] (rate as 001.6500)"},
        {"fra-book 01 0306", "OK B: 00002 0002 - 001.6500 003 | S: 00001 0002 - 001.7000 005"},
        {"fra-trade 00001 2 dealer1", "OK K0001 000001"},
        {"fra-trade 00001 9", "ERR the quote holds 3"},
        {"fra-trade 00077 1", "ERR no FRA quote with the ticket 00077"},
        {"fra-trade 00001", "ERR usage: fra-trade TICKET QTY [TAKER]"},
        {"fra-book 01 0306", "OK B: 00002 0002 - 001.6500 003 | S: 00001 0002 - 001.7000 003"},
        {"fra-clear", "OK 1"},
        {"fra-book 01 0306", "OK B: | S:"},
        {"fra-book 1 0306", "ERR usage: fra-book INDEX CONTRACT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // The taker got the deal; the books went to the logged-in dealer.
    bool deal = false, cleared = false;
    for (const Envelope &e : sent) {
        // compare(0, 4, ...) == 0 tests only the first four characters of each record.
        deal = deal || e.record.compare(0, 4, "1220") == 0;
        cleared = cleared || e.record.compare(0, 4, "0590") == 0;
    }
    EXPECT_TRUE(deal);
    EXPECT_TRUE(cleared);

    // The flood: the firm posts two quotes a side, then moves its oldest;
    // every change is one 0513 of its side to the logged-in dealer.
    const char *const kFloodUsage =
        "ERR usage: fra-flood COUNT FIRM INDEX [all] (1 to 10000 changes)";
    // Tickets go on from 00003 after fra-clear, so clearing the book does not restart them. The
    // five changes are four posts, two on each side, and one move, matching kSides BSBSB; the
    // refused lines send nothing.
    const Case floods[] = {
        {"fra-flood 5 0002 01", "OK 5"},
        {"fra-book 01 0306", "OK B: 00003 0002 - 001.6480 005 00005 0002 - 001.6340 003 | S: "
                             "00004 0002 - 001.6770 002 00006 0002 - 001.6910 004"},
        {"fra-flood 3 0009 01", "ERR 0009 is no dealer firm"},
        {"fra-flood 3 0002 02", "ERR no FRA book of rate index 02"},
        {"fra-flood 0 0002 01", kFloodUsage},
        {"fra-flood 10001 0002 01", kFloodUsage},
        {"fra-flood 3 0002 1", kFloodUsage},
        {"fra-flood 3 0002", kFloodUsage},
        {"fra-flood 3 0002 01 more", kFloodUsage},
    };
    // Cleared so that only the flood's envelopes are counted below.
    sent.clear();
    for (const Case &c : floods) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    ASSERT_EQ(sent.size(), 5u);
    const char *const kSides = "BSBSB";
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].terminal, "T1");
        EXPECT_EQ(sent[i].record.substr(0, 4), "0513");
        // The six characters from offset 22 are compared with "10306" followed by the side letter
        // that kSides gives for that change.
        EXPECT_EQ(sent[i].record.substr(22, 6), std::string("10306") + kSides[i]) << i;
    }
    // The last one is the buy side after the move: the moved quote first.
    EXPECT_EQ(sent[4].record.substr(28), "01200003XXXX001.648000500005XXXX001.6340003");
}

// Every command korzgw knows, with a word more than its usage names or one
// it needs left out, is refused with that usage and does nothing: "stop now
// please" stops nothing, "fra-decline" declines nothing. Each command's
// example (every optional word given) is taken as the right number of words,
// so that only the word more or less is refused.
TEST(ControlCommandsTest, EveryCommandWithAWordMoreOrOneItNeedsLeftOutIsRefusedWithItsUsage)
{
    // The words of a command that takes every word its usage names, and how
    // many of them it needs.
    const std::map<std::string, std::pair<std::string, size_t>> examples = {
        {"help", {"", 0}},
        {"burst", {"dealer1 3 0598xxxxxxxx1200000000", 3}},
        {"fail", {"0201 1001", 2}},
        {"notice", {"0298 0001 dealer1", 2}},
        {"hold", {"001", 1}},
        {"release", {"001", 1}},
        {"waiting", {"", 0}},
        {"users", {"", 0}},
        {"reset", {"KORZT011", 0}},
        {"drop", {"KORZT011", 1}},
        {"nextday", {"", 0}},
        {"buffered", {"", 0}},
        {"stop", {"", 0}},
        {"fra-quote", {"0002 01 0306 S 3 1.69 N", 6}},
        {"fra-trade", {"00001 1 0003", 2}},
        {"fra-book", {"01 0306", 2}},
        {"fra-flood", {"1 0002 01 all", 3}},
        {"fra-clear", {"", 0}},
        {"fra-inquiries", {"", 0}},
        {"fra-answer", {"00001 B 1.65 5", 3}},
        {"fra-withdraw", {"00001 T0001", 2}},
        {"fra-decline", {"00001", 1}},
        {"fra-refuse", {"00001", 1}},
        {"fra-auto", {"0002 5 1.60 1.70", 1}},
        {"fra-ask", {"dealer1 01 0306 5 0002", 3}},
        {"fra-take", {"00001 00001", 2}},
        {"irs-inquiries", {"", 0}},
        {"irs-answer", {"00001 B 1.65 5", 3}},
        {"irs-withdraw", {"00001 T0001", 2}},
        {"irs-decline", {"00001", 1}},
        {"irs-refuse", {"00001", 1}},
        {"irs-auto", {"0002 5 1.60 1.70", 1}},
        {"irs-ask", {"dealer1 01 0206 5 0002", 3}},
        {"irs-take", {"00001 00001", 2}},
        {"irs-quote", {"0002 01 02 03 S 3 1.8 N", 7}},
        {"irs-trade", {"00001 1 0003", 2}},
        {"irs-book", {"01 02", 2}},
        {"irs-flood", {"1 0002 01 all", 3}},
        {"irs-clear", {"", 0}},
        {"for-inquiries", {"", 0}},
        {"for-answer", {"00001 B 1.65 5", 3}},
        {"for-withdraw", {"00001 T0001", 2}},
        {"for-decline", {"00001", 1}},
        {"for-refuse", {"00001", 1}},
        {"for-auto", {"0002 5 1.60 1.70", 1}},
        {"for-ask", {"dealer1 A140101 20260415 5 0002", 3}},
        {"for-take", {"00001 00001", 2}},
        {"for-quote", {"0002 A140101 01 S 3 1.2 N", 6}},
        {"for-trade", {"00001 1 0003", 2}},
        {"for-book", {"A140101", 1}},
        {"for-flood", {"1 0002 all", 2}},
        {"for-clear", {"", 0}},
        {"opt-inquiries", {"", 0}},
        {"opt-answer", {"00001 B 1.65 5", 3}},
        {"opt-withdraw", {"00001 T0001", 2}},
        {"opt-decline", {"00001", 1}},
        {"opt-refuse", {"00001", 1}},
        {"opt-auto", {"0002 5 1.60 1.70", 1}},
        {"opt-ask", {"dealer1 A140101 20260415 1.50 C V 5 0002", 6}},
        {"opt-take", {"00001 00001", 2}},
        {"opt-quote", {"0002 A140101 01 1 C S 3 19 N", 8}},
        {"opt-trade", {"00001 1 0003", 2}},
        {"opt-book", {"A140101 01", 2}},
        {"opt-flood", {"1 0002 all", 2}},
        {"opt-clear", {"", 0}},
        {"bond-spot", {"A140101 1.5 1.2 1.3 100", 5}},
    };
    // The exchange keeps its day store in a fresh temporary folder, which is removed at the end.
    const std::string dir = korztest::tempDir();
    ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty);
    options.storeDir = dir;
    korztest::Exchange exchange{options};
    ExchangeLogic &logic = exchange.logic();
    // dealer1 logs in on KORZT011, so commands that name dealer1 have a logged-in user to reach.
    logic.receive("KORZT011", "0201VQR     1200000000dealer1 pass1111000102100");
    ASSERT_EQ(logic.userOn("KORZT011"), "dealer1");
    size_t sent = 0;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent += out.size();
        return true;
    });
    // Every desk's verbs and every part a command may act on are attached, so commands() lists
    // every command the exchange knows.
    for (ControlVerbs *verbs : exchange.verbs())
        commands.addVerbs(*verbs);
    FileServer files(exchange.catalog(), {}, {});
    commands.setFileServer(files);
    RecordConverter converter{RecordLayouts()};
    GatewayLog log;
    FixMessageServer server(logic, converter, log);
    commands.setMessageServer(server);
    commands.setUserAdmin(exchange.users());
    commands.addPort("message", [] { return size_t(0); });
    // Kept to check that a refused line leaves no pass pending in the day store.
    DayStore &day = logic.dayStore();

    // An example whose name commands() does not list fails here, so the table cannot keep an
    // example of a command that is gone.
    const std::vector<std::string> all = commands.commands();
    for (const auto &example : examples)
        EXPECT_NE(std::find(all.begin(), all.end(), example.first), all.end())
            << "an example of no command: " << example.first;
    for (const std::string &command : all) {
        SCOPED_TRACE(command);
        const std::string usage = commands.usage(command);
        // Every usage begins with its command, either alone or followed by a blank; the "ERR
        // usage: " + usage answers below rely on this.
        ASSERT_TRUE(usage == command || usage.compare(0, command.size() + 1, command + " ") == 0)
            << usage;
        // A usage marked kAnyWords takes the rest of the line as its last word, so no word can be
        // one too many.
        if (ControlVerbs::mostWords(usage) == ControlVerbs::kAnyWords)
            continue; // the rest of the line is one of its words
        const auto example = examples.find(command);
        ASSERT_NE(example, examples.end()) << "no example of " << usage;
        const std::string words = example->second.first;
        // line is the example with every optional word given, so one word added to it is always
        // one too many.
        const std::string line = command + (words.empty() ? "" : " " + words);
        // The words it needs but the last.
        std::istringstream taken(words);
        // shorter keeps the command and its first needed-1 words. fra-quote needs 6, so n runs
        // from 1 to 5 and shorter is "fra-quote 0002 01 0306 S 3".
        std::string shorter = command, word;
        for (size_t n = 1; n < example->second.second && taken >> word; ++n)
            shorter += " " + word;
        // Flushed first, so that pending() after the refused lines reports only what those lines
        // left.
        ASSERT_TRUE(day.flush());
        const size_t sentBefore = sent;
        const bool stopBefore = commands.stopRequested();
        const bool heldBefore = exchange.catalog().held("001");

        EXPECT_EQ(commands.execute(line + " please"), "ERR usage: " + usage);
        // Tabs, blanks and a trailing "\r" between the words do not hide the extra words.
        EXPECT_EQ(commands.execute(line + " \t now please\r"), "ERR usage: " + usage);
        // A command that needs no word has no shorter line to refuse.
        if (example->second.second > 0)
            EXPECT_EQ(commands.execute(shorter), "ERR usage: " + usage) << shorter;
        EXPECT_EQ(sent, sentBefore);
        EXPECT_EQ(commands.stopRequested(), stopBefore);
        EXPECT_EQ(exchange.catalog().held("001"), heldBefore);
        EXPECT_FALSE(day.pending());

        // The example itself is taken, whatever it meets.
        EXPECT_NE(commands.execute(line).compare(0, 10, "ERR usage:"), 0) << line;
    }
    // Removes the temporary folder through the shell, with the path quoted.
    std::system(("rm -rf '" + dir + "'").c_str());
}
