#include "exchange/ExchangeLogic.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace korzgw;

namespace
{

GatewayData sampleData()
{
    GatewayData d;
    d.addFirm("0001");
    d.addFirm("0002");
    d.addUser({"alice", "pw1", "0001", false, 'N'});
    d.addUser({"bob", "secret88", "0002", false, 'F'});
    d.addUser({"carol", "pw3", "0001", true, 'N'});
    d.addTerminal({"KORZT011", "KORZT013"});
    d.addTerminal({"KORZT021", "KORZT023"});
    return d;
}

LocalTime fixedClock()
{
    LocalTime t;
    t.hour = 9;
    t.minute = 30;
    t.second = 5;
    return t;
}

using korztest::pad;

// The client's login record: user, password, dealer, version.
std::string loginRecord(const std::string &user, const std::string &pw, const std::string &firm,
                        const std::string &version = "02100")
{
    return "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm.substr(0, 4) + version;
}

class ExchangeLogicTest : public ::testing::Test
{
  protected:
    ExchangeLogic logic{sampleData(), korztest::layouts(), &fixedClock};
};

struct LoginCase {
    const char *what;
    std::string record;
    std::string errorCode;
};

TEST_F(ExchangeLogicTest, LoginRulesGiveTheirErrorCodes)
{
    const LoginCase cases[] = {
        {"wrong version", loginRecord("alice", "pw1", "0001", "02000"), "0001"},
        {"unknown firm", loginRecord("alice", "pw1", "0009"), "0002"},
        {"user of another firm", loginRecord("alice", "pw1", "0002"), "0003"},
        {"wrong password", loginRecord("alice", "pw2", "0001"), "0003"},
        {"password prefix", loginRecord("bob", "secret8", "0002"), "0003"},
        {"unknown user", loginRecord("zed", "pw1", "0001"), "0003"},
        {"disabled user, right password", loginRecord("carol", "pw3", "0001"), "0004"},
        {"disabled user, wrong password", loginRecord("carol", "x", "0001"), "0003"},
        {"short record", "0201VQR     092959000", "0001"},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto out = logic.receive("KORZT011", c.record);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].terminal, "KORZT011");
        EXPECT_EQ(out[0].record, "0202VQR     093005" + c.errorCode + " 02100");
        EXPECT_EQ(logic.userOn("KORZT011"), "");
    }
}

TEST_F(ExchangeLogicTest, AcceptedLoginAnswersTwiceWithTheLoginKind)
{
    auto out = logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].record, "0202VQR     0930050000 02100");
    EXPECT_EQ(out[1].record, "0202VQR     0930051000N02100");
    EXPECT_EQ(logic.userOn("KORZT011"), "alice");
    EXPECT_EQ(logic.terminalOf("alice"), "KORZT011");

    out = logic.receive("KORZT021", loginRecord("bob", "secret88", "0002"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].record.substr(18, 5), "1000F");
}

TEST_F(ExchangeLogicTest, SecondLoginCutsOffTheFirstTerminal)
{
    logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    auto out = logic.receive("KORZT021", loginRecord("alice", "pw1", "0001"));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (Envelope{"KORZT011", "0204000000000930050001"}));
    EXPECT_EQ(out[1].terminal, "KORZT021");
    EXPECT_EQ(out[2].terminal, "KORZT021");
    EXPECT_EQ(logic.userOn("KORZT011"), "");
    EXPECT_EQ(logic.terminalOf("alice"), "KORZT021");

    // The first terminal's session ending later does not log the user out.
    logic.sessionClosed("KORZT011");
    EXPECT_EQ(logic.terminalOf("alice"), "KORZT021");
    // Logging in again on the same terminal cuts nobody off.
    out = logic.receive("KORZT021", loginRecord("alice", "pw1", "0001"));
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(ExchangeLogicTest, AnotherUserOnTheSameTerminalReplacesTheFirst)
{
    logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    logic.receive("KORZT011", loginRecord("bob", "secret88", "0002"));
    EXPECT_EQ(logic.terminalOf("alice"), "");
    EXPECT_EQ(logic.userOn("KORZT011"), "bob");
}

TEST_F(ExchangeLogicTest, LogoutAndClosedSessionEndTheLogin)
{
    logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    auto out = logic.receive("KORZT011", "020300000000092959"
                                         "0000");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record, "020400000000093005"
                             "0000");
    EXPECT_EQ(logic.terminalOf("alice"), "");
    // Nobody logged in: a further logout (or any record) is ignored.
    EXPECT_TRUE(logic
                    .receive("KORZT011", "020300000000092959"
                                         "0000")
                    .empty());

    logic.receive("KORZT021", loginRecord("bob", "secret88", "0002"));
    logic.sessionClosed("KORZT021");
    EXPECT_EQ(logic.terminalOf("bob"), "");
}

TEST_F(ExchangeLogicTest, InjectedFailureAnswersOnceWithTheErrorCode)
{
    logic.failNext("0201", "1001");
    auto out = logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record, "0202VQR     0930051001 02100");
    EXPECT_EQ(logic.userOn("KORZT011"), "");
    EXPECT_EQ(logic.receive("KORZT011", loginRecord("alice", "pw1", "0001")).size(), 2u);

    // Any request code: the answer is the next code with the request's key.
    logic.failNext("0121", "0005");
    out = logic.receive("KORZT011", "012100000012092959"
                                    "0000"
                                    "004");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record, "012200000012093005"
                             "0005");
    EXPECT_TRUE(logic
                    .receive("KORZT011", "012100000012092959"
                                         "0000"
                                         "004")
                    .empty());
}

TEST_F(ExchangeLogicTest, PushAndNoticesReachOnlyLoggedInUsers)
{
    std::vector<Envelope> out;
    EXPECT_FALSE(logic.push("alice", "0597x", out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(logic.notice("0298", "0000").empty());

    logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    logic.receive("KORZT021", loginRecord("bob", "secret88", "0002"));
    EXPECT_TRUE(logic.push("alice", "0597x", out));
    EXPECT_EQ(out, (std::vector<Envelope>{{"KORZT011", "0597x"}}));

    auto all = logic.notice("0298", "0001");
    EXPECT_EQ(all, (std::vector<Envelope>{{"KORZT011", "029800000000093005"
                                                       "0001"},
                                          {"KORZT021", "029800000000093005"
                                                       "0001"}}));
    auto one = logic.notice("0299", "0201", "bob");
    EXPECT_EQ(one, (std::vector<Envelope>{{"KORZT021", "029900000000093005"
                                                       "0201"}}));
}

// A broadcast is made once for each view of it and reaches every logged-in
// user, those of one view with the same record.
TEST(ExchangeLogicBroadcastTest, ARecordIsMadeOnceForEachViewAndSentToEveryone)
{
    GatewayData d;
    d.addFirm("0001");
    d.addFirm("0002");
    d.addUser({"ann", "pw1", "0001", false, 'N'});
    d.addUser({"ben", "pw2", "0002", false, 'N'});
    d.addUser({"cid", "pw3", "0001", false, 'N'});
    d.addTerminal({"KORZT011", "KORZT013"});
    d.addTerminal({"KORZT021", "KORZT023"});
    d.addTerminal({"KORZT031", "KORZT033"});
    ExchangeLogic logic{d, korztest::layouts(), &fixedClock};
    logic.receive("KORZT031", loginRecord("ann", "pw1", "0001"));
    logic.receive("KORZT011", loginRecord("ben", "pw2", "0002"));
    logic.receive("KORZT021", loginRecord("cid", "pw3", "0001"));
    const RecordShape notice = logic.fields().shape("0597");
    const std::map<std::string, std::string> firms = {
        {"ann", "0001"}, {"ben", "0002"}, {"cid", "0001"}};

    std::vector<std::string> made;
    std::vector<Envelope> out;
    logic.broadcast(
        out, [&](const std::string &user) { return firms.at(user); },
        [&](const std::string &firm) {
            made.push_back(firm);
            return logic.record(notice, "0000" + firm, "0000");
        });
    EXPECT_EQ(made, (std::vector<std::string>{"0001", "0002"}));
    const std::string ofFirm1 = "059700000001093005"
                                "0000",
                      ofFirm2 = "059700000002093005"
                                "0000";
    EXPECT_EQ(out, (std::vector<Envelope>{
                       {"KORZT031", ofFirm1}, {"KORZT011", ofFirm2}, {"KORZT021", ofFirm1}}));
}

TEST_F(ExchangeLogicTest, HandlersSeeTheLoggedInUser)
{
    std::string seen;
    logic.setHandler("0595", [&](ExchangeLogic &l, const Request &r, std::vector<Envelope> &out) {
        seen = r.user;
        out.push_back({r.terminal, l.header("0596", r.formID(), "0000") + "123"});
    });
    EXPECT_TRUE(logic
                    .receive("KORZT011", "05950000FRA 0929590000"
                                         "1")
                    .empty());
    EXPECT_EQ(seen, "");
    logic.receive("KORZT011", loginRecord("alice", "pw1", "0001"));
    auto out = logic.receive("KORZT011", "05950000FRA 0929590000"
                                         "1");
    EXPECT_EQ(seen, "alice");
    EXPECT_EQ(out, (std::vector<Envelope>{{"KORZT011", "05960000FRA 0930050000123"}}));
}

} // namespace

TEST(ExchangeLogicLockoutTest, WrongPasswordsInARowLockTheUserIdForAWhile)
{
    LocalTime now;
    ExchangeLogic logic(sampleData(), korztest::layouts(), [&now] { return now; });
    logic.setLockout(3, 600);
    struct Step {
        LocalTime at;
        const char *user, *password, *firm;
        const char *errorCode;
    } steps[] = {
        {{2026, 12, 14, 9, 0, 0}, "alice", "pw2", "0001", "0003"},
        {{2026, 12, 14, 9, 0, 1}, "alice", "x", "0001", "0003"},
        // The right password clears the count.
        {{2026, 12, 14, 9, 0, 2}, "alice", "pw1", "0001", "0000"},
        {{2026, 12, 14, 9, 0, 3}, "alice", "x", "0001", "0003"},
        {{2026, 12, 14, 9, 0, 4}, "alice", "x", "0001", "0003"},
        {{2026, 12, 14, 9, 0, 5}, "alice", "x", "0001", "0003"},
        // The third in a row locks her ID, the right password included.
        {{2026, 12, 14, 9, 0, 6}, "alice", "pw1", "0001", "1001"},
        // Others are not touched; an ID nobody has is locked alike.
        {{2026, 12, 14, 9, 0, 7}, "bob", "secret88", "0002", "0000"},
        {{2026, 12, 14, 9, 0, 8}, "zed", "a", "0001", "0003"},
        {{2026, 12, 14, 9, 0, 9}, "zed", "b", "0001", "0003"},
        {{2026, 12, 14, 9, 0, 10}, "zed", "c", "0001", "0003"},
        {{2026, 12, 14, 9, 0, 11}, "zed", "d", "0001", "1001"},
        {{2026, 12, 14, 9, 10, 4}, "alice", "pw1", "0001", "1001"},
        // Ten minutes after the third wrong password she is free again.
        {{2026, 12, 14, 9, 10, 5}, "alice", "pw1", "0001", "0000"},
        // Wrong passwords ten minutes apart do not add up.
        {{2026, 12, 14, 9, 11, 0}, "alice", "x", "0001", "0003"},
        {{2026, 12, 14, 9, 21, 0}, "alice", "x", "0001", "0003"},
        {{2026, 12, 14, 9, 21, 1}, "alice", "x", "0001", "0003"},
        {{2026, 12, 14, 9, 21, 2}, "alice", "pw1", "0001", "0000"},
        // A lock over midnight lasts its ten minutes.
        {{2026, 12, 31, 23, 58, 0}, "bob", "x", "0002", "0003"},
        {{2026, 12, 31, 23, 58, 1}, "bob", "x", "0002", "0003"},
        {{2026, 12, 31, 23, 58, 2}, "bob", "x", "0002", "0003"},
        {{2027, 1, 1, 0, 8, 1}, "bob", "secret88", "0002", "1001"},
        {{2027, 1, 1, 0, 8, 2}, "bob", "secret88", "0002", "0000"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.user) + " at " + std::to_string(s.at.hour) + ":" +
                     std::to_string(s.at.minute) + ":" + std::to_string(s.at.second));
        now = s.at;
        auto out = logic.receive("KORZT011", loginRecord(s.user, s.password, s.firm));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(18, 4), s.errorCode);
    }
}

// The count of wrong passwords and the lock follow the person korzgw
// numbered, not his ID: an ID removed and added again is another person, who
// starts with none of them; so does one who gets an ID that was typed while
// nobody had it. An ID of no user is counted by the ID.
TEST(ExchangeLogicLockoutTest, TheCountAndTheLockFollowThePerson)
{
    LocalTime now{2026, 12, 14, 9, 0, 0};
    GatewayData data = sampleData();
    data.mutableUsers()[0].userNumber = "10001";
    ExchangeLogic logic(data, korztest::layouts(), [&now] { return now; });
    logic.setLockout(5, 600);
    const auto login = [&](const std::string &id, const std::string &password) {
        ++now.second;
        const auto out = logic.receive("KORZT011", loginRecord(id, password, "0001"));
        return out.empty() ? std::string("none") : out[0].record.substr(18, 4);
    };
    // The ID's user is removed; with a number, he is added again as another
    // person of the firm (his password "new1").
    const auto nextPerson = [&](const std::string &id, const std::string &number) {
        std::vector<GatewayUser> &users = logic.mutableData().mutableUsers();
        users.erase(std::remove_if(users.begin(), users.end(),
                                   [&id](const GatewayUser &u) { return u.id == id; }),
                    users.end());
        if (!number.empty())
            users.push_back({id, "new1", "0001", false, 'N', "0", "", number});
    };
    const auto typos = [&](const std::string &id, int n) {
        std::string codes;
        for (int i = 0; i < n; ++i)
            codes += login(id, "typo") + " ";
        return codes;
    };

    // Four wrong passwords of alice (10001); her ID is given to 10004.
    EXPECT_EQ(typos("alice", 4), "0003 0003 0003 0003 ");
    nextPerson("alice", "10004");
    EXPECT_EQ(login("alice", "typo"), "0003");
    EXPECT_EQ(login("alice", "new1"), "0000") << "the new person's first typo locked the ID";
    // Locked, then given to 10005: the lock was the other person's.
    EXPECT_EQ(typos("alice", 5), "0003 0003 0003 0003 0003 ");
    EXPECT_EQ(login("alice", "new1"), "1001");
    nextPerson("alice", "10005");
    EXPECT_EQ(login("alice", "new1"), "0000");
    // Removed: the ID of no user is counted by the ID from then on.
    EXPECT_EQ(typos("alice", 4), "0003 0003 0003 0003 ");
    nextPerson("alice", "");
    EXPECT_EQ(typos("alice", 5), "0003 0003 0003 0003 0003 ");
    EXPECT_EQ(login("alice", "new1"), "1001");
    // An ID typed while nobody had it, then given to a person.
    EXPECT_EQ(typos("dave", 4), "0003 0003 0003 0003 ");
    nextPerson("dave", "10006");
    EXPECT_EQ(login("dave", "typo"), "0003");
    EXPECT_EQ(login("dave", "new1"), "0000");
}

// The user ID is read once into one key: the lookup, the count of wrong
// passwords and the lock all use it, so no way of writing a locked ID gets
// past the lock or guesses on a count of its own.
TEST(ExchangeLogicLockoutTest, EveryWayOfWritingALockedIdIsLockedToo)
{
    ExchangeLogic logic(sampleData(), korztest::layouts(), &fixedClock);
    logic.setLockout(3, 600);
    const std::string ids[] = {"alice\r",  "alice\n", "alice\r\n",
                               " alice",   "alice\t", std::string("alice\0", 6),
                               "alice  \r"};
    // Wrong passwords under two spellings add up to the lock.
    logic.receive("KORZT011", loginRecord("alice", "x", "0001"));
    logic.receive("KORZT011", loginRecord("alice\r", "x", "0001"));
    logic.receive("KORZT011", loginRecord(" alice", "x", "0001"));
    for (const std::string &id : ids) {
        SCOPED_TRACE("[" + id + "]");
        const auto out = logic.receive("KORZT011", loginRecord(id, "pw1", "0001"));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(18, 4), "1001");
    }
    // Another letter case is another ID, which this market does not have.
    const auto other = logic.receive("KORZT011", loginRecord("ALICE", "pw1", "0001"));
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other[0].record.substr(18, 4), "0003");
    EXPECT_TRUE(logic.userOn("KORZT011").empty());
}
