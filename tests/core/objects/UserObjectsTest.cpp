/*
 * Tests TUserData and TUserQuota. It covers the five-digit message sequence counter and its
 * refusal past 99999, rights flags decoded from numeric user-type, broker-type and business-entity
 * strings, the folder name derived from a user ID, which must stay one path component, and quota
 * values read at fixed byte positions of a text file. Message boxes and log lines are captured by
 * ScriptedMessageBoxes and LogRecorder objects created before the calls whose output they count.
 */
#include "CoreTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserQuota.h"
#include "platform/Big5Text.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace korz;

TEST(TUserData, NextSeqNoIsFiveDigitsAndStopsAtTheLast)
{
    // Created first so the boxes raised by NextSeqNo are counted; none may appear until the
    // counter runs out.
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    TUserData u;
    // A fresh object yields "00001", so the counter starts at 0 and is incremented before being
    // zero-padded to five digits.
    EXPECT_EQ(u.NextSeqNo(), "00001");
    // SetSeqNo parses a decimal string, so "41" makes the next number 42, printed as "00042".
    u.SetSeqNo("41");
    EXPECT_EQ(u.NextSeqNo(), "00042");
    u.SetSeqNo("99998");
    EXPECT_EQ(u.NextSeqNo(), "99999");
    EXPECT_EQ(boxes.count(), 0);
    // Past its width the number is neither widened nor wrapped: nothing more today.
    for (int i = 0; i < 2; ++i) {
        // At 99999 every further call returns an empty string and leaves SeqNo at 99999. The loop
        // runs twice to show that each refusal repeats the error box and the level-1 log line.
        EXPECT_EQ(u.NextSeqNo(), "");
        EXPECT_EQ(u.SeqNo, 99999);
    }
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
    EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8("訊息序號")));
    EXPECT_EQ(log.count(1), 2);
    // A string that is not wholly a number resets SeqNo to 0 instead of keeping the parsed prefix
    // "12".
    u.SetSeqNo("12a");
    EXPECT_EQ(u.SeqNo, 0);
}

TEST(TUserData, RightsFromUserTypeAndBrokerType)
{
    // Each row gives a user-type string and the nine flags expected after SetUserType, in the
    // order of the got and want arrays. For example, 65538 is 65536 + 2, which sets the
    // back-office flag and, through bit 1, CanIrs. 4294967295 sets all 32 bits. Non-numeric and
    // empty strings clear every flag.
    struct Case {
        const char *userType;
        bool mgr, acct, risk, deal, back, fra, irs, bfor, opt;
    } cases[] = {
        {"2147483648", 1, 0, 0, 0, 0, 0, 0, 0, 0}, {"15", 0, 0, 0, 0, 0, 1, 1, 1, 1},
        {"524288", 0, 1, 0, 0, 0, 0, 0, 0, 0},     {"262144", 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"131072", 0, 0, 0, 1, 0, 0, 0, 0, 0},     {"65538", 0, 0, 0, 0, 1, 0, 1, 0, 0},
        {"4294967295", 1, 1, 1, 1, 1, 1, 1, 1, 1}, {"abc", 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    TUserData u;
    for (const Case &c : cases) {
        // Setting every bit before each case shows that SetUserType clears the flags the new value
        // lacks, rather than only adding to them.
        u.SetUserType("4294967295");
        u.SetUserType(c.userType);
        // UserType keeps the raw string even when it does not parse.
        EXPECT_EQ(u.UserType, c.userType);
        const bool got[] = {u.IsManager,      u.IsAccountAdmin, u.IsRiskOfficer,
                            u.IsDealReceiver, u.IsBackOffice,   u.CanFra,
                            u.CanIrs,         u.CanFor,         u.CanOpt};
        const bool want[] = {c.mgr, c.acct, c.risk, c.deal, c.back, c.fra, c.irs, c.bfor, c.opt};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], want[i]) << c.userType << " flag " << i;
    }
    // Broker type 8 sets only FirmFra and 1 sets only FirmOpt. A non-numeric value clears all four
    // firm flags.
    u.SetBrokerType("8");
    EXPECT_TRUE(u.FirmFra);
    EXPECT_FALSE(u.FirmIrs || u.FirmFor || u.FirmOpt);
    u.SetBrokerType("1");
    EXPECT_TRUE(u.FirmOpt);
    EXPECT_FALSE(u.FirmFra || u.FirmIrs || u.FirmFor);
    u.SetBrokerType("x");
    EXPECT_FALSE(u.FirmFra || u.FirmIrs || u.FirmFor || u.FirmOpt);
    // 9 = 8 + 1, so only EntityBit3 and EntityBit0 are set.
    u.SetBusinessEntity("9");
    EXPECT_TRUE(u.EntityBit3 && u.EntityBit0);
    EXPECT_FALSE(u.EntityBit2 || u.EntityBit1);
}

TEST(TUserData, UserFolderNameNeverLeavesTheUsersFolder)
{
    // Reference encoding is standard Base64 with each "/" turned into "A", so an encoded name can
    // never hold a path separator. A "+" is kept.
    auto b64 = [](const std::string &s) {
        std::string e = QByteArray(s.data(), int(s.size())).toBase64().toStdString();
        for (char &c : e)
            if (c == '/')
                c = 'A';
        return e;
    };
    const std::string chinese = big5("王小明");
    const struct {
        std::string id, folder;
    } cases[] = {
        {"v02t2", "v02t2"},
        {"v02t2 ", "v02t2"},     // trailing blank dropped
        {chinese, b64(chinese)}, // double-byte: Base64
        {"", ""},                // no user: no folder
        {"   ", ""},             // blank: refused
        {"..", b64("..")},       // would name the parent
        {".", b64(".")},         // would name Users itself
        {"a/b", b64("a/b")},
        {"a\\b", b64("a\\b")},
        {"x..y", b64("x..y")},
    };
    // Whatever the ID, the name must match the expected folder, contain neither kind of slash, and
    // never be "." or "..", so it cannot climb out of the users folder.
    for (const auto &c : cases) {
        const std::string name = TUserData::UserFolderName(c.id);
        EXPECT_EQ(name, c.folder) << c.id;
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find('\\'), std::string::npos);
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
    // A Base64 form whose "/" became "A".
    const std::string slashy = "\xfb\xff\xbf"; // encodes to "+/+/"
    EXPECT_EQ(b64(slashy), "+A+A");
    // Input whose plain Base64 would contain slashes still yields a single path component.
    EXPECT_EQ(TUserData::UserFolderName(slashy), "+A+A");
}

TEST(TUserQuota, QuotaAtItsBytePositions)
{
    korztest::TempFiles files;
    // bytes 5-9 trader number; values of 12 bytes at 28 + 24 * k.
    std::string line = "XXXX12345" + std::string(18, '.');
    line += "AAAAAAAAAAAA" + std::string(12, '-');
    line += "BBBBBBBBBBBB" + std::string(12, '-');
    line += "CCCCCCCCC"; // the third value is cut short
    // The first line belongs to trader 00001 but ends before byte 28, so it holds no value.
    const std::string path = files.write("UserQuota.txt", {"YYYY00001short", line});
    TUserQuota q;
    q.LoadFromFile(path);
    // Both lines are stored, including the one too short to hold any value.
    ASSERT_EQ(q.Lines.size(), 2u);
    EXPECT_EQ(q.GetQuota("12345", 0), "AAAAAAAAAAAA");
    EXPECT_EQ(q.GetQuota("12345", 1), "BBBBBBBBBBBB"); // bytes 52-63
    // Value 2 starts at byte 76, but the line ends at byte 84, so the nine bytes present are
    // returned. Value 3 would start at byte 100, which is past the end, and a negative index also
    // gives an empty string.
    EXPECT_EQ(q.GetQuota("12345", 2), "CCCCCCCCC");
    EXPECT_EQ(q.GetQuota("12345", 3), "");
    EXPECT_EQ(q.GetQuota("12345", -1), "");
    EXPECT_EQ(q.GetQuota("00001", 0), "");
    EXPECT_EQ(q.GetQuota("99999", 0), "");

    korztest::LogRecorder log;
    // A missing file leaves Lines as they were and logs one level-1 line naming the path.
    q.LoadFromFile(files.path("missing.txt"));
    EXPECT_EQ(q.Lines.size(), 2u);
    EXPECT_TRUE(log.has("Build Quota List , File not Exist" + files.path("missing.txt"), 1));
}
