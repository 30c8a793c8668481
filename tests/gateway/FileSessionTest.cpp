// korzgw's file session without sockets: downloads, uploads, held files,
// which connections it serves and which uploads it stores; the file
// channel's frames.
#include "transport/FileSession.h"
#include "FileMessages.h"
#include "GatewayTestSupport.h"
#include "KeptProfiles.h"
#include "transport/FileAccess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using korzgw::FileCatalog;
using korzgw::FileFrameReader;
using korzgw::FileSession;
using korzgw::FixField;
using korztest::Answer;
using korztest::answers;
using korztest::chunkMessage;
using korztest::clientMessage;
using korztest::summary;

using korztest::tempDir;

namespace
{

class FileSessionTest : public ::testing::Test
{
  protected:
    FileSessionTest()
        : dir_(tempDir()), catalog_(dir_), kept_(dir_, {"dealer1", "dealer2"}),
          session_(
              catalog_,
              [this](const std::string &sender, const std::string &peer) {
                  FileSession::Access a;
                  a.served = served_ && sender == "KORZT013" && peer == "127.0.0.1";
                  a.user = user_;
                  return a;
              },
              [this](const std::string &line) { log_ += line + "\n"; }, "127.0.0.1", limits())
    {
        session_.setClock([] { return std::string("101500"); });
        kept_.serve(catalog_);
    }

    // The answers, taken as a connection takes them: a download's chunks
    // are made as out is emptied.
    std::vector<Answer> send(const std::string &wire)
    {
        std::string out, all;
        session_.receive(wire.data(), wire.size(), out);
        for (;;) {
            all += out;
            out.clear();
            if (!session_.ready())
                break;
            session_.pump(out);
        }
        return answers(all);
    }

    std::vector<Answer> download(const std::string &code)
    {
        return send(clientMessage("0111", code));
    }

    // The F13 data joined, after an F12 "0000"; empty with a failure.
    std::string downloaded(const std::string &code)
    {
        std::vector<Answer> a = download(code);
        std::string bytes;
        if (a.empty() || a[0].funCode != "0112" || a[0].status != "0000")
            return bytes;
        for (size_t i = 1; i < a.size(); ++i) {
            EXPECT_EQ(a[i].funCode, "0113");
            EXPECT_LT(a[i].wireSize, 2048u);
            // The record the client gets: 32 header bytes and the data.
            EXPECT_LE(32 + a[i].data.size(), 2048u);
            bytes += a[i].data;
        }
        EXPECT_TRUE(a.back().data.empty());
        return bytes;
    }

    static korzgw::GatewayLimits limits()
    {
        korzgw::GatewayLimits l;
        l.maxUpload = 8000;
        return l;
    }

    // Stores the bytes as the user's profile with a whole upload.
    void store(const std::string &bytes)
    {
        std::string wire = clientMessage("0101", "U01");
        for (size_t p = 0; p < bytes.size(); p += 1600)
            wire += chunkMessage(bytes.substr(p, 1600));
        wire += chunkMessage("");
        ASSERT_EQ(summary(send(wire)), "0102/0000 0104/0000");
    }

    ~FileSessionTest() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string dir_;
    std::string user_ = "dealer1";
    bool served_ = true;
    std::string log_;
    FileCatalog catalog_;
    korztest::KeptProfiles kept_;
    FileSession session_;
};

TEST_F(FileSessionTest, LargeFileDownloadsByteForByteInFramesUnder2048)
{
    std::string big;
    for (int i = 0; i < 100 * 1024; ++i)
        big.push_back(static_cast<char>((i * 131 + i / 7) & 0xff)); // SOH and NUL included
    catalog_.put("005", big);
    // The chunks are made as the connection takes them: the first answers
    // hold no more than a high-water mark's worth of them.
    {
        std::string out;
        const std::string f11 = clientMessage("0111", "005");
        session_.receive(f11.data(), f11.size(), out);
        EXPECT_LT(out.size(), limits().highWater + 4096);
        EXPECT_TRUE(session_.ready());
        while (session_.ready()) {
            out.clear();
            session_.pump(out);
        }
    }
    std::vector<Answer> a = download("005");
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a[0].msgType, "UF12");
    EXPECT_EQ(a[0].formID, "00000042");
    EXPECT_EQ(downloaded("005"), big);
}

TEST_F(FileSessionTest, StatusesOfUnknownCodeKeepAliveAndMissingProfile)
{
    std::vector<Answer> a = download("777");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0112");
    EXPECT_EQ(a[0].status, "0003");

    // The keep-alive: accepted, then one F13 that says "empty".
    a = download("999");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].status, "0000");
    EXPECT_EQ(a[1].funCode, "0113");
    EXPECT_EQ(a[1].status, "0001");

    a = download("U01");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, "0002");

    // A path in the code never leaves the files folder.
    a = download("../x");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, "0003");
}

TEST_F(FileSessionTest, UploadedProfileComesBackUnchangedPerUser)
{
    std::string profile;
    for (int i = 0; i < 4000; ++i)
        profile.push_back(static_cast<char>(i % 251));
    std::vector<Answer> a = send(clientMessage("0101", "U01"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0102");
    EXPECT_EQ(a[0].status, "0000");
    std::string wire;
    for (size_t p = 0; p < profile.size(); p += 1600) {
        std::string chunk = profile.substr(p, 1600);
        wire += clientMessage("0103", "", &chunk);
    }
    std::string end;
    wire += clientMessage("0103", "", &end);
    a = send(wire); // every chunk in one read
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0104");
    EXPECT_EQ(a[0].status, "0000");
    EXPECT_EQ(downloaded("U01"), profile);

    user_ = "trader3";
    const auto none = download("U01");
    ASSERT_GE(none.size(), 1u);
    EXPECT_EQ(none[0].status, "0002");
    // Only profiles are taken, and only from a logged-in user.
    const auto notProfile = send(clientMessage("0101", "001"));
    ASSERT_GE(notProfile.size(), 1u);
    EXPECT_EQ(notProfile[0].status, "0003");
    user_.clear();
    const auto nobody = send(clientMessage("0101", "U01"));
    ASSERT_GE(nobody.size(), 1u);
    EXPECT_EQ(nobody[0].status, "0002");
}

// A profile korzgw holds but will not send is a failed transfer, logged by
// name: "no profile" (0002), which makes the client take the default profile
// over the dealer's folder and send it up, is said only when none is stored
// for the user.
TEST_F(FileSessionTest, AStoredProfileKorzgwCannotReadIsAFailedTransferNeverNoProfile)
{
    catalog_.setLog([this](const std::string &line) { log_ += line + "\n"; });
    EXPECT_EQ(download("U01")[0].status, "0002");
    store("kept");
    EXPECT_EQ(downloaded("U01"), "kept");
    kept_.close();
    log_.clear();
    const std::vector<Answer> a = download("U01");
    ASSERT_GE(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0112");
    EXPECT_EQ(a[0].status, "0005");
    EXPECT_NE(log_.find("profile of dealer1 not sent: "), std::string::npos) << log_;
}

TEST_F(FileSessionTest, AHeldDownloadAndWhatFollowsItWaitForTheRelease)
{
    catalog_.put("001", "base");
    catalog_.put("003", "news");
    catalog_.hold("001");
    std::string out;
    std::string wire = clientMessage("0111", "001") + clientMessage("0111", "003");
    session_.receive(wire.data(), wire.size(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(session_.waiting());
    session_.resume(out); // still held
    EXPECT_TRUE(out.empty());

    catalog_.release("001");
    session_.resume(out);
    EXPECT_FALSE(session_.waiting());
    std::vector<Answer> a = answers(out);
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[1].data, "base");
    EXPECT_EQ(a[4].data, "news");
}

TEST_F(FileSessionTest, AHeldUploadIsStoredAtTheRelease)
{
    catalog_.hold("U01");
    const std::string chunk = "profile", end;
    std::string wire = clientMessage("0101", "U01") + clientMessage("0103", "", &chunk) +
                       clientMessage("0103", "", &end);
    std::string out;
    session_.receive(wire.data(), wire.size(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(session_.waiting());

    catalog_.release("U01");
    session_.resume(out);
    std::vector<Answer> a = answers(out);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].funCode, "0104");
    EXPECT_EQ(downloaded("U01"), "profile");
}

TEST_F(FileSessionTest, GarbledFramesAreSkippedAndSplitMessagesWait)
{
    catalog_.put("003", "news");
    std::string good = clientMessage("0111", "003");
    std::string bad = good;
    bad.replace(bad.find("35="), 3, "36="); // body not led by MsgType
    std::string wire = "noise" + bad + good;
    std::string out;
    session_.receive(wire.data(), wire.size() - 3, out);
    EXPECT_TRUE(out.empty());
    session_.receive(wire.data() + wire.size() - 3, 3, out);
    std::vector<Answer> a = answers(out);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].data, "news");
}

// A chunk with its length field and data as given, whole or not.
std::string rawChunk(const std::string &length, const std::string *data)
{
    std::vector<FixField> body = {{80001, "02"},     {80002, "0103"}, {80003, "00000042"},
                                  {80004, "101500"}, {80005, "0000"}, {95, length}};
    if (data)
        body.push_back({96, *data});
    return korzgw::packFileMessage("UF03", "KORZT013", "korzFileSvr", 0, "20261214-02:15:00", body);
}

// The message with another value in its CheckSum field.
std::string wrongCheckSum(const std::string &message)
{
    const int sum = std::atoi(message.substr(message.size() - 4, 3).c_str());
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", (sum + 1) % 256);
    return message.substr(0, message.size() - 4) + digits + "\x01";
}

// At korzgw's own bound: an upload of exactly the bound is stored and comes
// back whole, one of a byte more is refused and the stored copy stays.
TEST_F(FileSessionTest, AnUploadOfExactlyTheBoundIsStoredAndOneByteMoreRefused)
{
    const korzgw::GatewayLimits limits;
    FileSession session(
        catalog_,
        [](const std::string &, const std::string &) {
            FileSession::Access a;
            a.served = true;
            a.user = "dealer1";
            return a;
        },
        [this](const std::string &line) { log_ += line + "\n"; }, "127.0.0.1", limits);
    session.setClock([] { return std::string("101500"); });
    const auto exchange = [&session](const std::string &wire) {
        std::string out, all;
        session.receive(wire.data(), wire.size(), out);
        for (;;) {
            all += out;
            out.clear();
            if (!session.ready())
                break;
            session.pump(out);
        }
        return answers(all);
    };
    const auto upload = [&exchange](const std::string &bytes) {
        std::string wire = clientMessage("0101", "U01");
        for (size_t p = 0; p < bytes.size(); p += 1600)
            wire += chunkMessage(bytes.substr(p, 1600));
        return summary(exchange(wire + chunkMessage("")));
    };
    const auto download = [&exchange] {
        std::string bytes;
        for (const Answer &a : exchange(clientMessage("0111", "U01")))
            if (a.funCode == "0113")
                bytes += a.data;
        return bytes;
    };
    std::string atTheBound(limits.maxUpload, 'b');
    for (size_t i = 0; i < atTheBound.size(); i += 997)
        atTheBound[i] = char(i % 251);
    EXPECT_EQ(upload(atTheBound), "0102/0000 0104/0000");
    EXPECT_TRUE(download() == atTheBound);
    EXPECT_EQ(upload(atTheBound + "c"), "0102/0000 0104/0004");
    EXPECT_TRUE(download() == atTheBound);
}

TEST_F(FileSessionTest, UploadsThatDoNotArriveWholeAreRefusedAndTheStoredCopyStays)
{
    catalog_.put("003", "news");
    const std::string part(1600, 'p'), five = "abcde", x = "x";
    std::string garbled = chunkMessage(part);
    garbled.replace(garbled.find("35="), 3, "36="); // body not led by MsgType
    std::string noise = chunkMessage(part);
    noise.replace(0, 5, "8=FOX"); // its frame never starts: the bytes are noise
    std::string tooMany;
    for (int i = 0; i < 6; ++i) // over the 8000 bytes korzgw keeps here
        tooMany += chunkMessage(part);
    const std::string end = chunkMessage("");
    const std::string refused = "0102/0000 0104/0004";
    struct Case {
        const char *name;
        std::string afterF01;
        std::string answers;
    } cases[] = {
        {"start and end alone", end, refused},
        {"a garbled chunk", chunkMessage(part) + garbled + chunkMessage(part) + end, refused},
        {"a chunk lost in noise", chunkMessage(part) + noise + end, refused},
        {"a wrong checksum", chunkMessage(part) + wrongCheckSum(chunkMessage(part)) + end, refused},
        {"a chunk shorter than its length", rawChunk("00000010", &five) + end, refused},
        {"a length without data", rawChunk("00000005", nullptr) + end, refused},
        {"data in the last chunk", chunkMessage(part) + rawChunk("00000000", &x), refused},
        {"a chunk over 1600 bytes", chunkMessage(part + "q") + end, refused},
        {"larger than korzgw keeps", tooMany + end, refused},
        // Another request ends the upload without a word: the client waits
        // for that answer, not for an F04.
        {"a download in between", chunkMessage(part) + clientMessage("0111", "003") + end,
         "0102/0000 0112/0000 0113/0000 0113/0000"},
    };
    std::string stored = "first profile";
    store(stored);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(send(clientMessage("0101", "U01") + c.afterF01)), c.answers);
        EXPECT_EQ(downloaded("U01"), stored);
        // The session goes on with the next whole upload.
        stored = std::string(c.name) + std::string(2500, '.');
        store(stored);
        EXPECT_EQ(downloaded("U01"), stored);
    }
    EXPECT_NE(log_.find("upload U01 refused (a chunk arrived damaged); the stored copy stays"),
              std::string::npos)
        << log_;
}

// An empty file is a file for the codes whose emptiness means something (an
// emptied list): its upload is taken and its download is one of no bytes.
// Any other code's empty upload is refused, its empty download "nothing".
TEST_F(FileSessionTest, AnEmptyFileIsAFileOnlyWhereTheCatalogAllowsIt)
{
    for (const char *code : {"026", "020"})
        catalog_.acceptUploads(code);
    for (const char *code : {"026", "027"})
        catalog_.allowEmpty(code);
    for (const char *code : {"027", "021"})
        catalog_.put(code, "");
    const struct {
        const char *code;
        bool upload;
        const char *answers;
    } cases[] = {
        {"026", true, "0102/0000 0104/0000"},
        {"020", true, "0102/0000 0104/0004"},
        {"027", false, "0112/0000 0113/0000"},
        {"021", false, "0112/0000 0113/0001"},
    };
    for (const auto &c : cases) {
        const std::string request = clientMessage(c.upload ? "0101" : "0111", c.code);
        EXPECT_EQ(summary(send(request + (c.upload ? chunkMessage("") : ""))), c.answers) << c.code;
    }
    std::string bytes = "old";
    EXPECT_TRUE(catalog_.takeUpload("026", "dealer1", bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(catalog_.takeUpload("020", "dealer1", bytes));
}

TEST_F(FileSessionTest, AConnectionSpeaksForOneTerminalOnlyWhileItsMessageSessionIsOn)
{
    catalog_.put("003", "news");
    served_ = false;
    EXPECT_EQ(summary(send(clientMessage("0111", "003"))), "0112/0004");
    EXPECT_EQ(summary(send(clientMessage("0101", "U01"))), "0102/0004");
    EXPECT_TRUE(send(chunkMessage("x") + chunkMessage("")).empty());
    EXPECT_FALSE(session_.served());

    served_ = true;
    EXPECT_EQ(summary(send(clientMessage("0111", "003"))), "0112/0000 0113/0000 0113/0000");
    EXPECT_TRUE(session_.served());
    // The terminal's session ends in the middle of an upload: not stored.
    std::vector<Answer> a = send(clientMessage("0101", "U01") + chunkMessage("half"));
    served_ = false;
    a = send(chunkMessage("rest") + chunkMessage(""));
    EXPECT_EQ(summary(a), "0104/0004");
    served_ = true;
    EXPECT_EQ(summary(download("U01")), "0112/0002");

    // Another terminal's name on the same connection ends it.
    EXPECT_FALSE(session_.finished());
    EXPECT_TRUE(send(clientMessage("0111", "003", nullptr, "KORZT023")).empty());
    EXPECT_TRUE(session_.finished());
}

TEST(FileAccessTest, ServedForALoggedOnTerminalFromItsAddressAndItsUserOnly)
{
    korzgw::GatewayData data;
    data.addFirm("0001");
    data.addUser({"dealer1", "pw", "0001", false, 'N'});
    data.addTerminal({"KORZT011", "KORZT013"});
    data.addTerminal({"KORZT021", "KORZT023"});
    korzgw::ExchangeLogic logic(data, korztest::layouts());
    logic.receive("KORZT011", "0201VQR     1015000000dealer1 pw      000102100");
    ASSERT_EQ(logic.userOn("KORZT011"), "dealer1");
    // KORZT011 logged on from 127.0.0.2, KORZT021 from 127.0.0.3, nothing else.
    const korzgw::LoggedOnFrom loggedOn = [](const std::string &terminal, std::string &peer) {
        peer = terminal == "KORZT011" ? "127.0.0.2" : "127.0.0.3";
        return terminal == "KORZT011" || terminal == "KORZT021";
    };
    struct Case {
        const char *fileSender, *peer;
        bool served;
        const char *user;
    } cases[] = {
        {"KORZT013", "127.0.0.2", true, "dealer1"},
        {"KORZT013", "127.0.0.3", false, ""}, // another address
        {"KORZT023", "127.0.0.3", true, ""},  // logged on, nobody logged in
        {"KORZT033", "127.0.0.2", false, ""}, // its message session is not on
        {"KORZT011", "127.0.0.2", false, ""}, // a message sender ID
        {"", "127.0.0.2", false, ""},
    };
    for (const Case &c : cases) {
        FileSession::Access a = korzgw::fileAccess(logic, loggedOn, c.fileSender, c.peer);
        EXPECT_EQ(a.served, c.served) << c.fileSender << " from " << c.peer;
        EXPECT_EQ(a.user, c.user) << c.fileSender << " from " << c.peer;
    }
    // Once dealer1 is removed, his terminal is served no more, though still on.
    logic.mutableData().setUsers({});
    std::vector<korzgw::Envelope> out;
    logic.endRemovedLogins(out);
    EXPECT_FALSE(korzgw::fileAccess(logic, loggedOn, "KORZT013", "127.0.0.2").served);
}

TEST(FileFrameTest, FrameRules)
{
    const std::string soh = "\x01";
    struct Case {
        const char *name;
        std::string wire;
        bool accepted;
    } cases[] = {
        {"checksum without digits", "8=FIX.4.3" + soh + "9=8" + soh + "35=UF14" + soh + "10=" + soh,
         true},
        {"four checksum digits",
         "8=FIX.4.3" + soh + "9=8" + soh + "35=UF14" + soh + "10=1234" + soh, false},
        {"body length 0", "8=FIX.4.3" + soh + "9=0" + soh + "10=000" + soh, false},
        {"no 9= after version", "8=FIX.4.3" + soh + "35=UF14" + soh + "10=000" + soh, false},
    };
    for (const Case &c : cases) {
        FileFrameReader r;
        r.append(c.wire.data(), c.wire.size());
        std::string m;
        EXPECT_EQ(r.next(m), c.accepted) << c.name;
    }

    // A frame that declares more than korzgw reads is dropped at once, not
    // waited for; what follows it is read.
    FileFrameReader r(4096);
    const std::string huge = "8=FIX.4.3" + soh + "9=2000000000" + soh + "35=UF11" + soh;
    const std::string good = "8=FIX.4.3" + soh + "9=8" + soh + "35=UF14" + soh + "10=000" + soh;
    r.append(huge.data(), huge.size());
    std::string m;
    EXPECT_FALSE(r.next(m));
    EXPECT_EQ(r.garbled(), 1u);
    r.append(good.data(), good.size());
    ASSERT_TRUE(r.next(m));
    EXPECT_EQ(m, good);
    EXPECT_LT(r.pending(), 16u);
}

// The bound counts the whole frame, its header and trailer too: a frame of
// exactly the bound is taken, one of a byte more is refused, whole as it is.
TEST(FileFrameTest, AFrameOfExactlyTheBoundIsTakenAndOneByteMoreRefused)
{
    const std::string soh = "\x01";
    // A whole frame of the size given.
    const auto frameOf = [&soh](size_t size) {
        for (size_t body = size > 40 ? size - 40 : 0;; ++body) {
            const std::string fields = "35=UF14" + soh + "58=" + std::string(body, 'f') + soh;
            const std::string frame = "8=FIX.4.3" + soh + "9=" + std::to_string(fields.size()) +
                                      soh + fields + "10=000" + soh;
            if (frame.size() >= size)
                return frame;
        }
    };
    const size_t bound = korzgw::GatewayLimits().maxFrame;
    for (size_t size : {bound, bound + 1}) {
        SCOPED_TRACE(size);
        const std::string frame = frameOf(size);
        ASSERT_EQ(frame.size(), size);
        FileFrameReader r(bound);
        r.append(frame.data(), frame.size());
        std::string m;
        EXPECT_EQ(r.next(m), size <= bound);
        EXPECT_EQ(r.overLong(), size <= bound ? 0u : 1u);
    }
}

TEST(FileFrameTest, CheckSums)
{
    // 8=FIX.4.3 SOH 9=5 SOH 35=0 SOH: the bytes add up to 543 + 1 + 171 + 1 +
    // 213 + 1 = 930, and 930 % 256 = 162.
    const std::string soh = "\x01";
    const std::string body = "8=FIX.4.3" + soh + "9=5" + soh + "35=0" + soh;
    struct Case {
        std::string trailer;
        bool ok;
    } cases[] = {
        {"10=162" + soh, true},   {"10=161" + soh, false}, {"10=16" + soh, false},
        {"10=0162" + soh, false}, {"10=162", false},       {"10=16a" + soh, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(korzgw::checkSumOk(body + c.trailer), c.ok) << c.trailer;
}

} // namespace
