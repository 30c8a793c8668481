// Context set-up, the options and the CLIENT settings of the session's ini.
#include <gtest/gtest.h>

#include <fstream>

#include "../ut/UtTestSupport.h"
#include "FixTestSupport.h"
#include "fix/fixengine.h"

namespace
{

// The temporary stream creates or truncates the file and closes it at the end of the statement.
void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path) << text;
}

} // namespace

TEST(FixEngine, ClientSectionDefaultsAndRules)
{
    // A fixed time zone together with the manual clock fixes the name of the dated log folder read
    // at the end.
    uttest::useTaipeiTime();
    ManualClock clk;
    uttest::TempDir dir;
    // Each row is an ini text (nullptr for no file) and the values expected after init. Accepted
    // are a lowercase "n", LogHBT 2 and ApLogoutTimeout 4. Left at their defaults are "no", LogHBT
    // 7, a negative or zero timeout, and any section other than [CLIENT].
    struct {
        const char *ini;
        int logHBT;
        char resend, body, apMsg;
        int sessTo, apTo, connTo;
    } rows[] = {
        {nullptr, 1, 'Y', 'Y', 'Y', 10, 10, 5},
        {"[CLIENT]\nResend=n\nLogBody=no\nLogSendAPMsg=N\nLogHBT=2\n", 2, 'N', 'Y', 'N', 10, 10, 5},
        {"[CLIENT]\nSessLogoutTimeout=-3\nApLogoutTimeout=4\nConnTimeout=0\nLogHBT=7\n", 1, 'Y',
         'Y', 'Y', 10, 4, 5},
        {"[OTHER]\nResend=N\n", 1, 'Y', 'Y', 'Y', 10, 10, 5},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.ini ? r.ini : "no file");
        std::string ini = dir / "GW01.ini";
        if (r.ini)
            writeFile(ini, r.ini);
        else
            remove(ini.c_str());
        fixs_t s;
        memset(&s, 0, sizeof s);
        ASSERT_EQ(FixInitClient("KORZ01", "GW01", dir.path().c_str(), 43, nullptr, &s), 0);
        EXPECT_EQ(s.LogHBT, r.logHBT);
        EXPECT_EQ(s.Resend, r.resend);
        EXPECT_EQ(s.LogBody, r.body);
        EXPECT_EQ(s.LogSendAPMsg, r.apMsg);
        EXPECT_EQ(s.SessLogoutTimeout, r.sessTo);
        EXPECT_EQ(s.ApLogoutTimeout, r.apTo);
        EXPECT_EQ(s.ConnTimeout, r.connTo);
        EXPECT_STREQ(s.SessID, "GW01");
        EXPECT_EQ(s.maxMsgSize, 262144);
        EXPECT_EQ(s.EncryptMethod, '0');
        EXPECT_EQ(s.apfd, -1);
        // A second call on the same context starts it afresh.
        EXPECT_EQ(FixInitClient("KORZ01", "GW01", dir.path().c_str(), 43, nullptr, &s), 0);
        // Clears the path of the context's own log before the next row initialises it again.
        logSetPath(&s.ownLog, nullptr);
    }
    // Every row logs to this same file, so it holds the lines from the row with LogHBT=2 and
    // Resend=N.
    std::string log = uttest::readFile(dir / "plog/2026-03-10/GW01.log.1");
    EXPECT_NE(log.find("========== initiate FIX for connecting to GW01 =========="),
              std::string::npos);
    EXPECT_NE(log.find("logHBT = 2 (FIX_LOG_NONE_HBT)"), std::string::npos);
    EXPECT_NE(log.find("Resend = N"), std::string::npos);
}

TEST(FixEngine, InitAndOptionRefusals)
{
    fixs_t s;
    memset(&s, 0, sizeof s);
    // A null sender gives -1; a null context or folder to fixInit gives -2008.
    EXPECT_EQ(FixInitClient(nullptr, "GW01", "/tmp", 43, nullptr, &s), -1);
    EXPECT_EQ(fixInit(nullptr, "/tmp"), -2008);
    EXPECT_EQ(fixInit(&s, nullptr), -2008);
    // Options are refused until fixInit has run on the context.
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_LOGHBT, nullptr, 1), -2008); // not initialised
    ASSERT_EQ(fixInit(&s, "/tmp"), 0);
    // Unlike FixInitClient above, a second fixInit on the same context is refused.
    EXPECT_EQ(fixInit(&s, "/tmp"), -2020);
    EXPECT_EQ(fixSetOption(&s, 42, nullptr, 0), -2008);
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_LOGHBT, nullptr, 3), -2008);
    // The maximum message size may not be set below 4096.
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_MAXMSG, nullptr, 4095), -2008);
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_MAXMSG, nullptr, 4096), 0);
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_LOGONWAIT, nullptr, 2), 0);
    // A logon wait of 2 is accepted but stored as 5.
    EXPECT_EQ(s.logonWait, 5);
    const unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Setting a key switches EncryptMethod to '2'. FIX_OPT_NOCRYPT switches it back to '0' and
    // zeroes the key's first byte.
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_DESKEY, key, 0), 0);
    EXPECT_EQ(s.EncryptMethod, '2');
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_NOCRYPT, nullptr, 0), 0);
    EXPECT_EQ(s.EncryptMethod, '0');
    EXPECT_EQ(s.key[0], 0);
    // The base folder may be as long as the context holds, not a fixed 64.
    std::string longDir(sizeof s.baseDir - 1, 'd');
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_BASEDIR, longDir.c_str(), 0), 0);
    std::string tooLong(sizeof s.baseDir, 'd');
    // A folder that fills baseDir leaves no room for its NUL, so it is refused.
    EXPECT_EQ(fixSetOption(&s, FIX_OPT_BASEDIR, tooLong.c_str(), 0), -2008);
}

TEST(FixEngine, CompanyFileLoadsTrimmedIdentifiers)
{
    uttest::TempDir dir;
    fixs_t s;
    memset(&s, 0, sizeof s);
    ASSERT_EQ(fixInit(&s, dir.path().c_str()), 0);
    strcpy(s.senderID, "KORZ01");
    // A missing company file is not an error: the call returns 0 and leaves compTab null.
    EXPECT_EQ(loadCompId(&s), 0);
    EXPECT_EQ(s.compTab, nullptr); // no file, no table
    // Spaces and CR are trimmed and the blank line is skipped. The 19-character name is kept as
    // its first 16 characters, and no empty entry is added.
    writeFile(dir / "KORZ01.comp.txt", "  BANKA \r\n\nBANKB\nABCDEFGHIJKLMNOPQRS\n");
    EXPECT_EQ(loadCompId(&s), 0);
    ASSERT_NE(s.compTab, nullptr);
    EXPECT_NE(hsFindSym(s.compTab, "BANKA"), nullptr);
    EXPECT_NE(hsFindSym(s.compTab, "BANKB"), nullptr);
    EXPECT_NE(hsFindSym(s.compTab, "ABCDEFGHIJKLMNOP"), nullptr);
    EXPECT_EQ(hsFindSym(s.compTab, ""), nullptr);
    fixFreeCompId(&s);
}
