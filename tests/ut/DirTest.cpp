/*
 * Tests the directory helpers inside a temporary folder. uMakePath builds a whole path, uMkdir and
 * uIsDir deal with a single folder, and the uFind functions walk a folder through a handle that
 * uFindClose releases. uNormPath rewrites separators into a bounded buffer. Failures come back as
 * negative errno values or as -1.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <set>
#include <string>

#include "UtTestSupport.h"
#include "ut/dir.h"

using namespace uttest;

namespace
{

TEST(Dir, MakePathCreatesEveryMissingParent)
{
    TempDir dir;
    std::string p = dir / "a/b/c";
    EXPECT_EQ(uMakePath(p.c_str()), 0);
    EXPECT_TRUE(uIsDir((dir / "a").c_str()));
    EXPECT_TRUE(uIsDir(p.c_str()));
    EXPECT_EQ(uMakePath(p.c_str()), 0);         // existing
    EXPECT_EQ(uMakePath((p + "/").c_str()), 0); // trailing separator
    EXPECT_EQ(uMakePath(""), 0);
    EXPECT_EQ(uMakePath("/"), 0);

    std::ofstream(dir / "file") << "x";
    // A plain file standing where a folder is needed makes the path fail.
    EXPECT_LT(uMakePath((dir / "file/sub").c_str()), 0);
    // uMkdir reports failure as the negated errno.
    EXPECT_EQ(uMkdir((dir / "file").c_str()), -EEXIST);
    EXPECT_FALSE(uIsDir((dir / "file").c_str()));

    std::string tooLong = dir.path() + "/" + std::string(PATH_MAX, 'x');
    // A path longer than PATH_MAX is refused as a whole.
    EXPECT_EQ(uMakePath(tooLong.c_str()), -ENAMETOOLONG);
}

TEST(Dir, SearchListsEveryEntry)
{
    TempDir dir;
    std::ofstream(dir / "one") << "1";
    std::filesystem::create_directory(dir / "sub");
    std::set<std::string> files, dirs;
    uFind_t *h = nullptr;
    for (uDirEnt_t *e = uFindFirst(dir.path().c_str(), &h); e; e = uFindNext(h))
        (e->isDir ? dirs : files).insert(e->name);
    EXPECT_EQ(uFindClose(h), 0);
    EXPECT_EQ(files, (std::set<std::string>{"one"}));
    // . and .. are listed and marked as folders.
    EXPECT_EQ(dirs, (std::set<std::string>{".", "..", "sub"}));

    EXPECT_EQ(uFindFirst((dir / "missing").c_str(), &h), nullptr);
    // A failed search leaves the handle null, and closing a null handle gives -1.
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(uFindClose(nullptr), -1);
}

TEST(Dir, NormPathTurnsBackslashes)
{
    char out[16];
    EXPECT_EQ(uNormPath("a\\b/c\\d", out, sizeof out), 0);
    EXPECT_STREQ(out, "a/b/c/d");
    // Sixteen characters need 17 bytes with the terminator, one more than out holds, so the call
    // fails and leaves out empty.
    EXPECT_EQ(uNormPath("0123456789abcdef", out, sizeof out), -1); // no silent cut
    EXPECT_STREQ(out, "");
}

} // namespace
