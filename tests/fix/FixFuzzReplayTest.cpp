#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "FixFuzzEntry.h"
#include "FixTestSupport.h"

// Every input of the fuzzer's seed corpus runs through the same entry point
// as under the fuzzer, so a crash found once stays covered by the suite.
TEST(FixFuzzReplay, SeedCorpus)
{
    TaipeiTime tz;
    std::string dir = std::string(KORZ_TEST_DATA_DIR) + "/fuzz_corpus";
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(nullptr, d) << dir;
    int files = 0;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, fixFuzzOne((const uint8_t *)data.data(), data.size())) << e->d_name;
        ++files;
    }
    closedir(d);
    EXPECT_GT(files, 0);
}
