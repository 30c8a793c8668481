/*
 * Drives the logging library through a log_t set up for each test, under a manual clock so that
 * every time stamp is known. logSetPath names a base file, and lines are written to that name with
 * a numeric suffix. In daily mode the files go into a date-named subfolder, and once a file
 * reaches LOG_MAX_FILE_SIZE writing moves on to the next number. Other tests cover stamp modes,
 * levels, the line callback, the default log used when no object is given, password masking,
 * concurrent writers, and the refusal to append to anything but a plain file.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "UtTestSupport.h"
#include "Watchdog.h"
#include "ut/log.h"

using namespace uttest;

namespace
{

class LogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        useTaipeiTime();
        // lg is zeroed before logInit runs on it.
        memset(&lg, 0, sizeof lg);
        logInit(&lg);
    }
    // A null path ends file logging; the tests also call it before reading a file back.
    void TearDown() override { logSetPath(&lg, nullptr); }

    void setPath(const std::string &rel, int daily)
    {
        logSetDaily(&lg, daily);
        ASSERT_EQ(logSetPath(&lg, (dir / rel).c_str()), 0);
    }

    TempDir dir;
    log_t lg;
    // Every stamp reads this clock, 123 ms past the set second.
    ManualClock clock{taipeiMs(2026, 3, 10, 9, 30, 5, 123)};
};

TEST_F(LogTest, LineFormatByTimeMode)
{
    // With daily set to 0, x.log.1 is written straight into the folder with no date subfolder.
    setPath("x.log", 0);
    logMsg(&lg, "Resend = %s\n", "Y");
    logSetTimeMode(&lg, 1);
    logErr(&lg, "bad %d\n", 7);
    logSetTimeMode(&lg, 2);
    logMsg(&lg, "plain\n");
    // Mode 0 stamps the time of day with milliseconds, mode 1 adds the date in front, and mode 2
    // writes no stamp.
    EXPECT_EQ(readFile(dir / "x.log.1"), "09:30:05.123 [MSG] Resend = Y\n"
                                         "2026/03/10 09:30:05.123 [ERR] bad 7\n"
                                         "[MSG] plain\n");
}

TEST_F(LogTest, LevelWriters)
{
    setPath("x.log", 0);
    logSetTimeMode(&lg, 2);
    // At level 1 logMsg1 is written and logMsg2 is dropped; at level 0 logMsg1 is dropped too,
    // while logMsg and logErr still appear.
    logSetLevel(&lg, 1);
    logMsg1(&lg, "one\n");
    logMsg2(&lg, "two\n");
    logMsgArg(&lg, nullptr, "arg\n");
    logSetLevel(&lg, 0);
    logMsg1(&lg, "dropped\n");
    logMsg(&lg, "always\n");
    logErr(&lg, "error\n");
    EXPECT_EQ(readFile(dir / "x.log.1"), "[MSG] one\n[MSG] arg\n[MSG] always\n[ERR] error\n");
}

TEST_F(LogTest, DailyFolderChangesAtLocalMidnight)
{
    // The clock stands 100 ms before local midnight.
    uClockSetManual(taipeiMs(2026, 3, 10, 23, 59, 59, 900));
    setPath("plog/T1.log", 1);
    logMsg(&lg, "before\n");
    // The new day already holds numbered files: the highest number goes on.
    std::filesystem::create_directories(dir / "plog/2026-03-11");
    for (const char *name : {"T1.log.1", "T1.log.7", "T1.log.x", "T1.log.9.txt"})
        std::ofstream(dir / (std::string("plog/2026-03-11/") + name)) << "old\n";
    uClockAdvance(50);
    logMsg(&lg, "same day\n");
    uClockAdvance(100);
    logMsg(&lg, "after\n");
    // 50 ms later the stamp still belongs to the old day, so both lines stay in its folder.
    EXPECT_EQ(readFile(dir / "plog/2026-03-10/T1.log.1"),
              "23:59:59.900 [MSG] before\n23:59:59.950 [MSG] same day\n");
    // Of the files already in the new day, .x and .9.txt are not pure numbers and are passed over.
    // The highest number is 7, so the line is appended after the existing text in .7.
    EXPECT_EQ(readFile(dir / "plog/2026-03-11/T1.log.7"), "old\n00:00:00.050 [MSG] after\n");
    EXPECT_EQ(lg.fileNo, 7);
}

TEST_F(LogTest, FullFileMovesToNextNumber)
{
    setPath("x.log", 1);
    std::string day = dir / "2026-03-10";
    std::filesystem::create_directories(day);
    // A sparse file of the size limit costs no disk.
    ASSERT_EQ(
        truncate((std::ofstream(day + "/x.log.7"), (day + "/x.log.7").c_str()), LOG_MAX_FILE_SIZE),
        0);
    logMsg(&lg, "a\n");
    // The full .7 is skipped, and the first line starts .8.
    EXPECT_EQ(lg.fileNo, 8);
    // Opened again 10 bytes short of the limit: the next line fills it (the
    // size is counted from the lines written, not asked of the file), the
    // line after it goes to the next number.
    ASSERT_EQ(truncate((day + "/x.log.8").c_str(), LOG_MAX_FILE_SIZE - 10), 0);
    setPath("x.log", 1);
    logMsg(&lg, "b\n");
    // The 21-byte line for b still goes into .8 even though only 10 bytes were left. Only then is
    // the limit passed, so c starts .9.
    EXPECT_EQ(lg.fileNo, 8);
    logMsg(&lg, "c\n");
    EXPECT_EQ(lg.fileNo, 9);
    EXPECT_EQ(readFile(day + "/x.log.9"), "09:30:05.123 [MSG] c\n");
}

TEST_F(LogTest, PathWithoutFolderUsesCurrentFolder)
{
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    logSetDaily(&lg, 0);
    EXPECT_EQ(logSetPath(&lg, "here.dll"), 0);
    // A name with no folder gets the folder ".", so the file lands in the current folder.
    EXPECT_STREQ(lg.folder, ".");
    logMsg(&lg, "x\n");
    // File logging is ended before changing back, and the file is then looked for under the
    // temporary folder.
    logSetPath(&lg, nullptr);
    ASSERT_EQ(chdir(old), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "here.dll.1"));
}

TEST_F(LogTest, WindowsSeparatorsAndLongPaths)
{
    logSetDaily(&lg, 0);
    std::string winPath = dir.path() + "\\sub\\y.log";
    // Backslashes are read as separators, and the missing sub folder is created on the first
    // write.
    ASSERT_EQ(logSetPath(&lg, winPath.c_str()), 0);
    logMsg(&lg, "x\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "sub/y.log.1"));

    // Longer than Linux allows: refused, never cut to another path.
    std::string longPath = dir.path() + "/" + std::string(PATH_MAX, 'a') + "/z.log";
    EXPECT_EQ(logSetPath(&lg, longPath.c_str()), -1);
    // A refused path also switches file logging off.
    EXPECT_EQ(lg.fileLogging, 0);
    std::string longName = dir.path() + "/" + std::string(NAME_MAX + 1, 'n');
    // A last component longer than NAME_MAX is refused the same way.
    EXPECT_EQ(logSetPath(&lg, longName.c_str()), -1);

    // A deep folder of 300 characters is fine.
    std::string deep = dir.path();
    // Ten parts of 30 characters each, a slash and 29 letters, add 300 characters under the
    // temporary folder.
    for (int i = 0; i < 10; ++i)
        deep += "/" + std::string(29, 'd');
    ASSERT_EQ(logSetPath(&lg, (deep + "/w.log").c_str()), 0);
    logMsg(&lg, "deep\n");
    EXPECT_EQ(readFile(deep + "/w.log.1"), "09:30:05.123 [MSG] deep\n");
}

TEST_F(LogTest, FailedOpenSwitchesFileLoggingOff)
{
    std::ofstream(dir / "file") << "x";
    logSetDaily(&lg, 0);
    // The path is accepted here; the failure only shows at the first write, because a plain file
    // stands where the folder should be.
    ASSERT_EQ(logSetPath(&lg, (dir / "file/x.log").c_str()), 0);
    testing::internal::CaptureStdout();
    logMsg(&lg, "lost?\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lg.fileLogging, 0);
    EXPECT_NE(out.find("Failed to create log file '"), std::string::npos);
    EXPECT_NE(out.find("[MSG] lost?"), std::string::npos); // the line itself is kept
}

// Holds the stream and argument from the most recent callback call, while text gathers every line.
struct Captured {
    FILE *fp = nullptr;
    void *arg = nullptr;
    std::string text;
};
Captured g_captured;

// vsnprintf cuts any line longer than 255 characters to fit buf before it is added to text.
void captureCallback(FILE *fp, void *arg, const char *fmt, va_list ap)
{
    char buf[256];
    vsnprintf(buf, sizeof buf, fmt, ap);
    g_captured.fp = fp;
    g_captured.arg = arg;
    g_captured.text += buf;
}

TEST_F(LogTest, CallbackGetsEveryLine)
{
    g_captured = Captured();
    logSetCallback(&lg, captureCallback);
    int direction = 2;
    logMsgArg(&lg, &direction, "%s %s\n", ">", "recv");
    logErr(&lg, "rc(%d)\n", -5);
    EXPECT_EQ(g_captured.text, "09:30:05.123 [MSG] > recv\n09:30:05.123 [ERR] rc(-5)\n");
    EXPECT_EQ(g_captured.arg, nullptr); // the last line came from a writer without argument
    logMsgArg(&lg, &direction, "%%d stays literal in text: %s\n", "x");
    EXPECT_EQ(g_captured.arg, &direction);
    logSetCallback(&lg, nullptr);
}

TEST_F(LogTest, DefaultLogTakesLinesWithoutObject)
{
    // The default log puts its file in a date subfolder without any logSetDaily call here.
    ASSERT_EQ(dlogSetPath((dir / "plog/T.dll").c_str()), 0);
    // A level of 100 lets logMsg2 lines through.
    dlogSetLevel(100);
    log_t *d = dlogGet();
    ASSERT_NE(d, nullptr);
    dlogMsg("===== DLL Version(%s) =====\n", "x");
    // A null log_t sends the line to the default log.
    logErr(nullptr, "to default\n");
    logMsg2(nullptr, "level 2\n");
    // LOG_ERROR records its own __FILE__ and __LINE__, so the expected line number is the next
    // line's.
    int line = __LINE__ + 1;
    // LOG_ERROR logs the expression text and the code, then returns the code.
    EXPECT_EQ(LOG_ERROR("hp == NULL", -3), -3);
    std::string text = readFile(dir / "plog/2026-03-10/T.dll.1");
    dlogSetPath(nullptr);
    EXPECT_EQ(text, "09:30:05.123 [MSG] ===== DLL Version(x) =====\n"
                    "09:30:05.123 [ERR] to default\n"
                    "09:30:05.123 [MSG] level 2\n"
                    "09:30:05.123 [ERR] Error: \"hp == NULL\" (-3) at file " __FILE__ ", line " +
                        std::to_string(line) + "\n");
}

TEST_F(LogTest, ThreadsWriteWholeLines)
{
    uClockSetSystem();
    setPath("t.log", 0);
    auto worker = [this](char tag) {
        for (int i = 0; i < 2000; ++i)
            logMsg(&lg, "%c%04d %s\n", tag, i, "payload-payload-payload");
    };
    std::thread a(worker, 'a'), b(worker, 'b');
    a.join();
    b.join();
    std::istringstream in(readFile(dir / "t.log.1"));
    // Each line has to match as a whole, so text from the two writers mixed inside one line fails.
    // Two threads of 2000 lines each give 4000.
    std::regex line(R"(\d\d:\d\d:\d\d\.\d{3} \[MSG\] [ab]\d{4} payload-payload-payload)");
    int count = 0;
    for (std::string l; std::getline(in, l); ++count)
        ASSERT_TRUE(std::regex_match(l, line)) << l;
    EXPECT_EQ(count, 4000);
}

TEST(LogErrText, OneLine)
{
    // The system text for an errno comes back as a single line with no newline.
    std::string t = logErrText(ECONNRESET);
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(t.find('\n'), std::string::npos);
}

} // namespace

// Password values never reach any output, whichever writer and form carries them.
TEST_F(LogTest, PasswordValuesMaskedInEveryWriter)
{
    // No logSetDaily call comes before this, and the file is read from the date subfolder.
    ASSERT_EQ(logSetPath(&lg, (dir / "plog/P.log").c_str()), 0);
    // The same two tags appear with SOH separators, with pipes, and in free text.
    const char *lines[] = {
        "8=FIX.4.3\x01"
        "35=U1\x01"
        "80007=s3cret!\x01"
        "80017=n3wpass\x01"
        "10=000\x01",
        "8=FIX.4.3|35=U1|80007=s3cret!|80017=n3wpass|10=000|",
        "AP> sent 80007=s3cret! 80017=n3wpass",
    };
    for (const char *l : lines) {
        logMsg(&lg, "%s\n", l);
        logErr(&lg, "[%s]\n", l);
        logMsg1(&lg, "%s\n", l);
    }
    // 180007 ends in the same digits but is a different tag, so only a whole tag is masked; an
    // empty 80007= value is logged as well.
    logMsg(&lg, "tag 180007=keep 80007=\n");
    logSetPath(&lg, nullptr);
    std::string text = readFile(dir / "plog/2026-03-10/P.log.1");
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(text.find("n3wpass"), std::string::npos) << text;
    // Each value becomes six asterisks, and the separator that ended it is kept.
    EXPECT_NE(text.find("80007=******\x01"), std::string::npos);
    EXPECT_NE(text.find("80017=******|"), std::string::npos);
    EXPECT_NE(text.find("180007=keep"), std::string::npos); // another tag ending in the digits

    g_captured = Captured();
    logSetCallback(&lg, captureCallback);
    logMsg(&lg, "%s\n", lines[1]);
    logSetCallback(&lg, nullptr);
    EXPECT_EQ(g_captured.text.find("s3cret"), std::string::npos);
    EXPECT_NE(g_captured.text.find("80007=******"), std::string::npos);
}

// The log file is appended to without waiting and without following a link:
// whatever else stands at its name switches file logging off, as a file that
// cannot be made does, and a link's target is never written.
TEST_F(LogTest, OnlyAPlainFileIsAppendedTo)
{
    // Each entry makes something at the name the log would open, and reports whether that worked.
    const struct {
        const char *what;
        std::function<bool(const std::string &path)> make;
    } standing[] = {
        {"a link to a plain file",
         [](const std::string &p) {
             std::ofstream(p + ".real") << "kept\n";
             return symlink((p + ".real").c_str(), p.c_str()) == 0;
         }},
        {"a FIFO", [](const std::string &p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"a link to /dev/zero",
         [](const std::string &p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    };
    for (const auto &s : standing) {
        SCOPED_TRACE(s.what);
        TempDir own;
        const std::string path = own / "x.log.1";
        ASSERT_TRUE(s.make(path));
        logSetDaily(&lg, 0);
        ASSERT_EQ(logSetPath(&lg, (own / "x.log").c_str()), 0);
        testing::internal::CaptureStdout();
        {
            // Opening a FIFO for writing blocks until a reader appears unless it is opened without
            // waiting, so the write runs inside the watchdog's scope, with 10 given as its bound.
            korztest::Watchdog watchdog(std::string("the library's log at ") + s.what, 10);
            logMsg(&lg, "a line\n");
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lg.fileLogging, 0);
        EXPECT_NE(out.find("Failed to create log file '"), std::string::npos);
        // Only the first case makes .real, and its text must be left untouched.
        if (std::filesystem::exists(path + ".real"))
            EXPECT_EQ(readFile(path + ".real"), "kept\n");
        logSetPath(&lg, nullptr);
    }
}
