// korzgw's kept files are replaced whole through a temporary file that is
// synced to the disk before the rename: a failed write leaves the old file
// and no temporary behind, and says which step failed.
#include "stores/GatewayIo.h"
#include "GatewayTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using korzgw::replaceFileDurably;

namespace
{

bool onDisk(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(GatewayIoTest, AFileIsReplacedWholeOrNotAtAll)
{
    const std::string dir = korztest::tempDir();
    const std::string kept = dir + "/quotas.csv";
    korztest::writeFileBytes(kept, "old quotas\n");
    std::string error;
    ASSERT_TRUE(replaceFileDurably(kept, "new quotas\n", kept + ".part", error)) << error;
    EXPECT_EQ(korztest::readFileBytes(kept), "new quotas\n");
    EXPECT_FALSE(onDisk(kept + ".part"));

    struct Case {
        const char *what;
        std::string temp, target, error;
    } cases[] = {
        {"no folder for the temporary file", dir + "/gone/quotas.csv.part", kept,
         "cannot write " + dir + "/gone/quotas.csv.part: No such file or directory"},
        {"a folder in the way of the file", kept + ".part", dir,
         "cannot replace " + dir + ": Directory not empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(replaceFileDurably(c.target, "lost\n", c.temp, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(korztest::readFileBytes(kept), "new quotas\n");
        EXPECT_FALSE(onDisk(c.temp));
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
