// korzgw's log file is bounded: past its largest size it is moved aside and a
// new one begins, and only the newest of the older files are kept.
#include "stores/GatewayLog.h"
#include "GatewayTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{

bool logFileExists(const std::string &path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0;
}

TEST(GatewayLogTest, ALogFilePastItsSizeIsMovedAsideAndTheOldestGoes)
{
    const std::string dir = korztest::tempDir(), path = dir + "/korzgw.log";
    {
        korzgw::GatewayLog log;
        std::string error;
        ASSERT_TRUE(log.open(path, error, 1000, 2)) << error;
        // 16 bytes of time and 34 of text a line: 20 lines a file.
        for (int i = 100; i < 200; ++i)
            log.write("line " + std::to_string(i) + std::string(25, '.'));
    }
    const std::string newest = korztest::readFileBytes(path);
    const std::string before = korztest::readFileBytes(path + ".1");
    const std::string oldest = korztest::readFileBytes(path + ".2");
    EXPECT_FALSE(logFileExists(path + ".3"));
    for (const std::string *file : {&newest, &before, &oldest})
        EXPECT_LE(file->size(), 1000u);
    EXPECT_NE(newest.find("line 199"), std::string::npos);
    EXPECT_NE(before.find("line 179"), std::string::npos);
    EXPECT_NE(oldest.find("line 159"), std::string::npos);
    EXPECT_EQ(oldest.find("line 139"), std::string::npos);

    // A korzgw started again counts the file as it found it: full already.
    {
        korzgw::GatewayLog log;
        std::string error;
        ASSERT_TRUE(log.open(path, error, 1000, 2)) << error;
        log.write("again");
    }
    EXPECT_EQ(korztest::readFileBytes(path + ".1"), newest);
    EXPECT_NE(korztest::readFileBytes(path).find("again"), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
