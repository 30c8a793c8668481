#include "exchange/UserAdmin.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace korzgw;
using korztest::pad;

namespace
{

const char *const kManager = "2147483663"; // company manager, the four desks
const char *const kAdmin = "524303";       // account administration, the four desks

GatewayData users()
{
    GatewayData d;
    d.addFirm("0001");
    GatewayFirm two{"0002", "0002", "8", "0", "FRA"}; // FRA only
    d.addFirm(two);
    auto add = [&d](const char *id, const char *firm, char kind, const char *rights,
                    const char *number) {
        GatewayUser u{id, "pw" + std::string(id), firm, false, kind};
        u.userType = rights;
        u.userNumber = number;
        d.addUser(u);
    };
    add("boss", "0001", 'N', kManager, "10001");
    add("admin", "0001", 'N', kAdmin, "10002");
    add("dealer", "0001", 'N', "15", "10003");
    add("newbie", "0001", 'F', "15", "10004");
    add("admin2", "0002", 'N', "524288", "20001");
    add("boss2", "0002", 'N', kManager, "20002");
    return d;
}

struct Day {
    int day = 14;
    LocalTime operator()() const
    {
        LocalTime t;
        t.year = 2026;
        t.month = 12;
        t.day = day;
        t.hour = 10;
        return t;
    }
};

// A user update as the window sends it.
std::string update(char action, const std::string &id, const std::string &firm,
                   const std::string &password = "", const std::string &rights = "0000000015",
                   char statusNext = 'A', const std::string &name = "Name", char statusToday = 'A')
{
    const std::string number = action == 'I' ? "99999" : "10003";
    return "0401000000070930150000" + number + pad(id, 8) + pad(password, 8) + firm +
           pad(name, 10) + pad("", 8) + pad("", 12) + "02 " + pad("2345", 10) + pad("", 5) +
           rights + std::string(1, statusToday) + std::string(1, statusNext) + "00000" +
           std::string(1, action);
}

std::string adminLogin(const std::string &user, const std::string &pw, const std::string &firm)
{
    return "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100";
}

std::string loginError(ExchangeLogic &logic, const std::string &user, const std::string &pw,
                       const std::string &firm = "0001")
{
    const auto out = logic.receive("T1", adminLogin(user, pw, firm));
    return out.empty() ? std::string() : out.front().record.substr(18, 4);
}

class UserAdminTest : public ::testing::Test
{
  protected:
    std::shared_ptr<Day> day = std::make_shared<Day>();
    korztest::Exchange exchange{users(), [d = day] { return (*d)(); }};
    ExchangeLogic &logic = exchange.logic();
    UserAdmin &admin = exchange.users();
    std::vector<Envelope> sent;
    std::string error;
    const GatewayUser *user(const std::string &id) const { return logic.data().findUser(id); }
};

} // namespace

TEST_F(UserAdminTest, WhoMayChangeWhom)
{
    struct Case {
        const char *what;
        std::string by;
        std::string record;
        const char *error;
    } cases[] = {
        {"manager inserts in his firm", "boss", update('I', "amy", "0001", "pw"), "0000"},
        {"account admin inserts in his firm", "admin", update('I', "ben", "0001", "pw"), "0000"},
        {"an ID taken", "admin", update('I', "dealer", "0001", "pw"), "0014"},
        {"a dealer may not insert", "dealer", update('I', "cat", "0001", "pw"), "0004"},
        {"nobody inserts into another firm", "boss", update('I', "cat", "0002", "pw"), "0004"},
        {"insert without a password", "boss", update('I', "cat", "0001"), "0002"},
        {"a dealer changes his own line", "dealer", update('M', "dealer", "0001", "new1"), "0000"},
        {"a dealer may not change another", "dealer", update('M', "admin", "0001"), "0004"},
        {"a dealer may not delete himself", "dealer", update('D', "dealer", "0001"), "0004"},
        {"admin changes a dealer", "admin", update('M', "dealer", "0001"), "0000"},
        {"admin may not change the manager", "admin", update('M', "boss", "0001"), "0016"},
        {"admin may not delete the manager", "admin", update('D', "boss", "0001"), "0016"},
        {"manager changes another firm's manager", "boss", update('M', "boss2", "0002"), "0004"},
        {"admin of 0002 changes a user of 0001", "admin2", update('M', "dealer", "0001"), "0004"},
        {"unknown user", "admin", update('M', "ghost", "0001"), "0003"},
        {"user of another firm named with mine", "admin", update('M', "admin2", "0001"), "0003"},
        {"first login changes another", "newbie", update('M', "dealer", "0001", "x"), "0004"},
        {"first login keeps his password", "newbie", update('M', "newbie", "0001"), "0015"},
        {"bad action", "admin", update('X', "dealer", "0001"), "0002"},
        {"bad rights", "admin", update('M', "dealer", "0001", "", "00000000x5"), "0002"},
        {"one byte short", "admin", update('M', "dealer", "0001").substr(0, 112), "0002"},
        {"manager deletes a dealer", "boss", update('D', "dealer", "0001"), "0000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(admin.update(c.by, c.record), c.error) << c.what;
}

TEST_F(UserAdminTest, ChangesOfRightsAndStatusWaitForTheNextDay)
{
    // Rights asked with the manager bit and the IRS desk of a firm without IRS.
    ASSERT_EQ(admin.update("admin", update('M', "dealer", "0001", "", "2147745793", 'S', "Dan")),
              "0000");
    EXPECT_EQ(user("dealer")->userType, "15");
    EXPECT_EQ(user("dealer")->userName, "Dan"); // at once
    EXPECT_EQ(user("dealer")->status(), 'A');
    const std::string line = admin.userFile("0001");
    EXPECT_NE(line.find("dealer  "), std::string::npos);
    EXPECT_EQ(loginError(logic, "dealer", "pwdealer"), "0000");

    ASSERT_EQ(admin.update("boss2", update('M', "admin2", "0002", "", "0000262155", 'A')), "0000");
    // The manager bit is never given by an update; desks only of the firm's markets.
    EXPECT_EQ(user("admin2")->nextUserType, "262145");

    day->day = 15;
    ASSERT_GE(admin.nextDay(sent, error), 0) << error;
    EXPECT_EQ(user("dealer")->userType, "262145");
    EXPECT_EQ(user("dealer")->status(), 'S');
    EXPECT_EQ(loginError(logic, "dealer", "pwdealer"), "0004");
}

// Today's status (position 106) acts at once, as the window sends it: the
// next day's status equal to today's unless the user is deleted.
TEST_F(UserAdminTest, TodaysStatusActsAtOnce)
{
    struct Case {
        const char *what;
        std::string by, id;
        char today, next;
        const char *error;
        char statusNow;    // the user's status after the update
        const char *login; // his login's answer now
    } cases[] = {
        {"a dealer is suspended", "admin", "dealer", 'S', 'S', "0000", 'S', "0004"},
        {"and made active again", "admin", "dealer", 'A', 'A', "0000", 'A', "0000"},
        {"suspended today, active tomorrow", "boss", "dealer", 'S', 'A', "0000", 'S', "0004"},
        {"a suspended dealer cannot make himself active", "dealer", "dealer", 'A', 'A', "0000", 'S',
         "0004"},
        {"no first login is chosen", "admin", "dealer", 'F', 'F', "0002", 'S', "0004"},
        {"nor a blank", "admin", "dealer", ' ', 'A', "0002", 'S', "0004"},
        {"a first login made active", "admin", "newbie", 'A', 'A', "0000", 'A', "0000"},
    };
    for (const Case &c : cases) {
        std::string rec = update('M', c.id, "0001", "", "0000000015", c.next, "Name", c.today);
        rec.replace(22, 5, user(c.id)->userNumber);
        EXPECT_EQ(admin.update(c.by, rec), c.error) << c.what;
        EXPECT_EQ(user(c.id)->status(), c.statusNow) << c.what;
        EXPECT_EQ(loginError(logic, c.id, "pw" + c.id), c.login) << c.what;
    }
    // The user file shows it today, and the next day keeps it.
    const std::string file = admin.userFile("0001");
    const std::string dealer = file.substr(file.find("dealer  ") - 25, 111);
    EXPECT_EQ(dealer.substr(109, 2), "SA");
    day->day = 15;
    ASSERT_GE(admin.nextDay(sent, error), 0) << error;
    EXPECT_EQ(user("dealer")->status(), 'A');
    EXPECT_EQ(user("newbie")->status(), 'A');
}

TEST_F(UserAdminTest, AnAddedUserLogsInFromTheNextDayAndADeletedOneNoMore)
{
    ASSERT_EQ(admin.update("boss", update('I', "amy", "0001", "amy12345")), "0000");
    ASSERT_EQ(admin.update("boss", update('D', "dealer", "0001")), "0000");
    ASSERT_TRUE(user("amy"));
    EXPECT_EQ(user("amy")->userNumber, "10005");
    EXPECT_EQ(loginError(logic, "amy", "amy12345"), "0003");
    EXPECT_EQ(loginError(logic, "dealer", "pwdealer"), "0000");
    // The user file shows both days: amy without today's rights and status.
    const std::string file = admin.userFile("0001");
    const size_t at = file.find("amy     ");
    ASSERT_NE(at, std::string::npos);
    const std::string amy = file.substr(at - 25, 111);
    EXPECT_EQ(amy.substr(89, 22), "00000000000000000015 A");

    day->day = 15;
    EXPECT_EQ(admin.nextDay(sent, error), 2) << error;
    EXPECT_EQ(loginError(logic, "amy", "amy12345"), "0000");
    EXPECT_EQ(loginError(logic, "dealer", "pwdealer"), "0003");
    EXPECT_FALSE(user("dealer"));
}

TEST_F(UserAdminTest, AFirstLoginSetsHisPasswordAndTheOldOneIsRefused)
{
    ASSERT_EQ(admin.update("newbie", update('M', "newbie", "0001", "fresh123", "0000000015", 'F')),
              "0000");
    EXPECT_EQ(loginError(logic, "newbie", "pwnewbie"), "0003");
    const auto out = logic.receive("T1", adminLogin("newbie", "fresh123", "0001"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].record.substr(18, 5), "1000N"); // no longer a first login
}

TEST_F(UserAdminTest, RecordsThroughTheExchange)
{
    FileCatalog &catalog = exchange.catalog();
    ASSERT_EQ(loginError(logic, "admin", "pwadmin"), "0000");
    struct Case {
        std::string record;
        std::string reply;
    } cases[] = {
        {"05930000000709301500000", "0594000000071000000000UXX"},
        {"0593000000071000000000", "0594000000071000000000UXX"},
        {"05930000000710000000000X", "0594000000071000000017   "},
        {update('M', "dealer", "0001"), "0402000000071000000000"},
        {"0401000000071000000000", "0402000000071000000002"},
    };
    for (const Case &c : cases) {
        const auto out = logic.receive("T1", c.record);
        ASSERT_EQ(out.size(), 1u) << c.record;
        EXPECT_EQ(out[0].record, c.reply) << c.record;
    }
    std::string bytes;
    EXPECT_EQ(catalog.download("UXX", "admin", bytes), "0000");
    EXPECT_EQ(bytes, admin.userFile("0001"));
    EXPECT_EQ(bytes.size(), 4u * 113);
}

TEST(UserAdminKeep, TheTableAndItsDayOutliveARestart)
{
    const std::string store = korztest::tempDir();
    const std::string file = store + "/users.csv";
    auto day = std::make_shared<Day>();
    const GatewayData table = users();
    ExchangeOptions options = korztest::exchangeOptions([day] { return (*day)(); }, &table);
    options.storeDir = store;
    {
        korztest::Exchange exchange{options};
        UserAdmin &admin = exchange.users();
        ASSERT_EQ(
            admin.update("boss", update('I', "amy", "0001", "amy,%12", "0000000015", 'A', "A,b%c")),
            "0000");
        ASSERT_EQ(admin.update("dealer", update('M', "dealer", "0001", "new1")), "0000");
    }
    {
        // The same day: amy still waits, the new password holds.
        korztest::Exchange exchange{options};
        ExchangeLogic &logic = exchange.logic();
        EXPECT_EQ(loginError(logic, "amy", "amy,%12"), "0003");
        EXPECT_EQ(loginError(logic, "dealer", "new1"), "0000");
        EXPECT_EQ(logic.data().findUser("amy")->userName, "A,b%c");
    }
    {
        // The first start on a later date starts the next day.
        day->day = 16;
        korztest::Exchange exchange{options};
        EXPECT_EQ(loginError(exchange.logic(), "amy", "amy,%12"), "0000");
    }
    std::ofstream(file) << "not a day\r\n";
    ExchangeAssembly exchange{options};
    std::string error;
    EXPECT_FALSE(exchange.build(error));
    std::system(("rm -rf '" + store + "'").c_str());
}

TEST(UserAdminLog, LinesNameWhoChangedWhomAndNoPassword)
{
    std::vector<std::string> lines;
    const GatewayData table = users();
    ExchangeOptions options = korztest::exchangeOptions(Day(), &table);
    options.log = [&lines](const std::string &l) { lines.push_back(l); };
    korztest::Exchange exchange{options};
    UserAdmin &admin = exchange.users();
    // Enough inserts that the table grows while the inserting user is read.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(admin.update("boss", update('I', "u" + std::to_string(i), "0001", "Zq7pw")),
                  "0000");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.back(), "users: boss adds u19 of 0001 from the next day");
    for (const std::string &l : lines)
        EXPECT_EQ(l.find("Zq7"), std::string::npos) << l;
}

// A removal takes whatever korzgw holds for the person, who is gone while his
// terminal is still on: his login ends (his quote leaves the book, what his
// terminal sends is refused until he logs out or in), his answer to an
// inquiry is withdrawn, and what waits for him goes (his deal query's answer,
// his declaration's result, an upload awaiting its notice), so that the next
// user of his ID finds none of it.
TEST(UserRemovalTest, TheRemovedPersonLeavesNothingForTheNextOfHisId)
{
    GatewayData data = users();
    korztest::addSampleMarkets(data);
    korztest::Exchange exchange{data, Day()};
    ExchangeLogic &logic = exchange.logic();
    FileCatalog &catalog = exchange.catalog();
    const QuoteMarket &fra = exchange.market(kFraDesk);
    const std::string time = "093015";
    // The function and error code of the first answer to the terminal.
    auto codeOf = [&logic](const char *terminal, const std::string &record) {
        const std::vector<std::string> out =
            korztest::to(logic.receive(terminal, record), terminal);
        return out.empty() ? "none" : out[0].substr(0, 4) + "/" + out[0].substr(18, 4);
    };
    const std::string quote = "100100000001" + time + "0000N00001Q00010306S005001.8500N00001000";
    auto trade = [&](const std::string &ticket) {
        return "120100000007" + time + "0000N00042T0007" + pad(ticket, 5) + "001.8500002";
    };

    // dealer (10003) sells on the book and boss2 of 0002 takes 2 of it.
    ASSERT_EQ(loginError(logic, "dealer", "pwdealer"), "0000");
    logic.receive("T2", adminLogin("boss2", "pwboss2", "0002"));
    logic.receive("T1", quote);
    ASSERT_EQ(fra.side("01", "0306", 'S').size(), 1u);
    const std::string ticket = fra.side("01", "0306", 'S').front().bookTicket;
    ASSERT_EQ(codeOf("T2", trade(ticket)), "1202/0000");
    // He answers 0002's FRA inquiry to his firm.
    DeskInquiries &inquiries = exchange.inquiries(kFraDesk);
    std::vector<Envelope> asked;
    std::string serial, answer, error;
    ASSERT_TRUE(inquiries.houseInquiry("0002", "0001", "01", "0306", "05.0", serial, asked, error))
        << error;
    ASSERT_TRUE(inquiries.quote({"dealer", "0001", "Dealer", "00000004"}, serial, answer, 'S',
                                17000, "05.0", asked, error))
        << error;
    // What waits for him: his deal query's answer, the result of the quota
    // declaration he may not make, an upload no notice took yet.
    ASSERT_EQ(codeOf("T1", "052000000003" + time + "0000" + "000110003"), "0521/0000");
    ASSERT_EQ(catalog.upload("020", "dealer", "x\r\n"), "0000");
    ASSERT_EQ(codeOf("T1", "010500000003" + time + "0000020"), "0106/0004");
    ASSERT_EQ(catalog.upload("023", "dealer", "x\r\n"), "0000");
    std::string bytes;
    ASSERT_EQ(catalog.download("520", "dealer", bytes), "0000");
    ASSERT_EQ(catalog.download("021", "dealer", bytes), "0000");
    ASSERT_FALSE(bytes.empty());

    // nextday at once: his answer is live still.
    ASSERT_EQ(exchange.users().update("boss", update('D', "dealer", "0001")), "0000");
    std::vector<Envelope> out;
    ASSERT_GE(exchange.users().nextDay(out, error), 0) << error;
    EXPECT_TRUE(fra.side("01", "0306", 'S').empty());
    // His answer is withdrawn: 0002 deals with nobody gone.
    std::string dealt;
    EXPECT_FALSE(inquiries.houseTrade(serial, answer, dealt, out, error));
    ASSERT_NE(inquiries.findQuote(serial, answer), nullptr);
    EXPECT_EQ(inquiries.findQuote(serial, answer)->state, InquiryQuote::State::Withdrawn);
    EXPECT_FALSE(korztest::to(out, "T2").empty()) << "boss2 sees the quote go";
    EXPECT_TRUE(logic.loginEnded("T1"));
    EXPECT_EQ(catalog.download("520", "dealer", bytes), "0003");
    EXPECT_EQ(catalog.download("021", "dealer", bytes), "0000");
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(catalog.takeUpload("023", "dealer", bytes));

    // What his terminal sends is refused as no right, as each window expects.
    EXPECT_EQ(codeOf("T1", quote), "1020/0004");
    EXPECT_EQ(codeOf("T1", trade(ticket)), "1202/0004");
    EXPECT_EQ(codeOf("T1", "052000000003" + time + "0000" + "000110003"), "0521/0004");
    // His login again is refused; his logout is taken, and the terminal serves
    // the next login.
    EXPECT_EQ(loginError(logic, "dealer", "pwdealer"), "0003");
    EXPECT_EQ(codeOf("T1", quote), "1020/0004");
    EXPECT_EQ(codeOf("T1", "020300000000" + time + "0000"), "0204/0000");
    EXPECT_FALSE(logic.loginEnded("T1"));
    ASSERT_EQ(loginError(logic, "admin", "pwadmin"), "0000");
    EXPECT_EQ(codeOf("T1", "052000000003" + time + "0000" + "000110002"), "0521/0001");

    // The next user of his ID is another person: a number of his own.
    ASSERT_EQ(exchange.users().update("boss", update('I', "dealer", "0001", "pw2")), "0000");
    EXPECT_EQ(logic.data().findUser("dealer")->userNumber, "10005");
}

// A login korzgw has not ended yet though its person is gone (removed, and
// another person numbered under his ID) ends as a removal ends it, his
// terminal told so (0204 "0004"): at his next request, refused, or at the
// next person's login, who does not cut him off as a second login of his own.
TEST(UserRemovalTest, ALoginOfAPersonGoneEndsAtHisNextRequestOrTheNextLogin)
{
    ExchangeLogic logic(users(), korztest::layouts());
    ASSERT_EQ(loginError(logic, "dealer", "pwdealer"), "0000");
    logic.receive("T3", adminLogin("admin", "pwadmin", "0001"));
    for (const char *id : {"dealer", "admin"})
        logic.mutableData().findUser(id)->userNumber = "19999";
    const auto codes = [](const std::vector<std::string> &records) {
        std::string all;
        for (const std::string &r : records)
            all += (all.empty() ? "" : " ") + r.substr(0, 4) + "/" + r.substr(18, 4);
        return all;
    };

    const std::vector<Envelope> request = logic.receive("T1", "052000000003093015000000011000 ");
    EXPECT_EQ(codes(korztest::to(request, "T1")), "0204/0004 0521/0004");
    EXPECT_EQ(codes(korztest::to(request, "T3")), "0204/0004");
    EXPECT_TRUE(logic.loginEnded("T1"));

    const std::vector<Envelope> out = logic.receive("T2", adminLogin("admin", "pwadmin", "0001"));
    EXPECT_TRUE(korztest::to(out, "T3").empty()) << "no 0204 of a second login";
    EXPECT_TRUE(logic.loginEnded("T3"));
    EXPECT_EQ(logic.userOn("T2"), "admin");
}
