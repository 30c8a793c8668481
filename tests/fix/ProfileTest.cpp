// Profile reader and column parser.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "FixTestSupport.h"
#include "fix/cobparser.h"
#include "ut/heap.h"
#include "ut/prof.h"
#include "ut/uclock.h"

namespace
{

// Each test loads its profile text through a temporary file into one arena; TearDown frees that
// arena and removes only the last file written, so loops that load several times free and unlink
// between rounds themselves.
class ProfileFile : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        hpFree(arena);
        if (!path.empty())
            unlink(path.c_str());
    }

    // Writes text to a temporary file and loads it.
    prof_t *load(const std::string &text)
    {
        // mkstemp rewrites the XXXXXX in place, which is why the name is a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/korz_profXXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        close(fd);
        path = name;
        prof_t *pf = nullptr;
        EXPECT_EQ(0, profOpen(&pf, &arena, path.c_str()));
        return pf;
    }

    // The two marker strings let an expectation tell a missing section or key apart from a key
    // whose value is empty.
    std::string value(prof_t *pf, const char *sec, const char *key)
    {
        if (profFindSection(pf, sec) != 0)
            return "<no section>";
        keyVal_t *kv = profGetKey(pf, key);
        return kv ? kv->value : "<no key>";
    }

    heap_t *arena = nullptr;
    std::string path;
};

TEST_F(ProfileFile, ReadsSectionsKeysAndValuesAsTheLineRulesSay)
{
    // Traced by the expectations: the first colName wins over the later COLNAME and over the
    // repeated [fq01] section, blanks around values are dropped, a bare key has an empty value, a
    // line before any section belongs to none, an unclosed bracket still names a section, and only
    // the first '=' splits.
    prof_t *pf = load("orphan=1\r\n"
                      "[FQ01]\r\n"
                      "  ; a comment\r\n"
                      "\t\r\n"
                      "colName = 375, 80311  \r\n"
                      "COLNAME = ignored\r\n"
                      "flag\r\n"
                      "'quoted key' x = 5\r\n"
                      "[fq01]\r\n"
                      "colName=second section\r\n"
                      "other=2\r\n"
                      "[Open\r\n"
                      "a=b=c\r\n");
    ASSERT_NE(nullptr, pf);
    EXPECT_EQ("375, 80311", value(pf, "fq01", "colname"));
    EXPECT_EQ("", value(pf, "FQ01", "flag"));
    EXPECT_EQ("5", value(pf, "FQ01", "quoted key"));
    EXPECT_EQ("<no key>", value(pf, "FQ01", "other"));
    EXPECT_EQ("<no key>", value(pf, "FQ01", "orphan"));
    EXPECT_EQ("b=c", value(pf, "Open", "a"));
}

// "long=" plus PROF_LINE_LEN-5 letters fills one piece exactly, so the reader starts a new line at
// "tail=" and finds it as a key of its own.
TEST_F(ProfileFile, SplitsALongLineIntoPiecesOf510)
{
    std::string tail = "tail=" + std::string(80, 'x');
    prof_t *pf = load("[S]\nlong=" + std::string(PROF_LINE_LEN - 5, 'v') + tail + "\n");
    ASSERT_NE(nullptr, pf);
    EXPECT_EQ(std::string(PROF_LINE_LEN - 5, 'v'), value(pf, "S", "long"));
    EXPECT_EQ(std::string(80, 'x'), value(pf, "S", "tail"));
}

// Adding "a" beside "A" is a repeat because section names match without case; clearing cur leaves
// profSetKey no section to write to.
TEST_F(ProfileFile, SetKeyNeedsACurrentSectionAndAddSectionRefusesARepeat)
{
    prof_t *pf = load("[A]\n");
    ASSERT_NE(nullptr, pf);
    EXPECT_EQ(-12, profAddSection(pf, "a"));
    EXPECT_EQ(100, profFindSection(pf, "B"));
    pf->cur = nullptr;
    EXPECT_EQ(-11, profSetKey(pf, "k", "v"));
    EXPECT_EQ(nullptr, profGetKey(pf, "k"));
}

// Under the manual clock the three tries advance the clock by 3000 ms instead of sleeping; a
// 1025-character path is refused with its own code.
TEST(Profile, MissingFileIsRefusedAfterThreeTriesWithoutWaiting)
{
    heap_t *arena = nullptr;
    prof_t *pf = nullptr;
    {
        ManualClock clock;
        EXPECT_EQ(-4, profOpen(&pf, &arena, "/nonexistent/ziravor.ini"));
        EXPECT_EQ(kFixTestNowMs + 3000, uNowMs());
    }
    EXPECT_EQ(-8, profOpen(&pf, &arena, std::string(1025, 'p').c_str()));
    hpFree(arena);
}

// Builds section M from a colName line and a cobOffset line and parses it into the fixture's
// layout.
class CobParser : public ProfileFile
{
  protected:
    int parse(const char *names, const char *offsets)
    {
        std::string text = std::string("[M]\ncolName=") + names + "\ncobOffset=" + offsets + "\n";
        prof_t *pf = load(text);
        return openCobParser(pf, "M", &layout);
    }
    cobLayout_t layout;
};

// Offsets are inclusive start-end pairs: 22-25 gives length 4, 26-28 gives 3, and the fixed length
// is 28+1=29.
TEST_F(CobParser, OffsetsSeparatedByDashesBlanksOrCommasGiveOneLayout)
{
    for (const char *offsets : {"22-25, 26-28", "22 25 26 28", "22,25,26,28"}) {
        ASSERT_EQ(0, parse("375 80311", offsets)) << offsets;
        ASSERT_EQ(2, layout.count);
        EXPECT_STREQ("375", layout.col[0].name);
        EXPECT_EQ(4, layout.col[0].length);
        EXPECT_EQ(26, layout.col[1].start);
        EXPECT_EQ(3, layout.col[1].length);
        EXPECT_EQ(29, cobFixedLen(&layout));
        hpFree(arena);
        arena = nullptr;
        unlink(path.c_str());
    }
}

// Traced: -7 when names and pairs differ in count or a pair is incomplete, -5 and -6 for an
// unreadable start or end, -2 for no section, -3 for no colName, -4 for no cobOffset, -1 for a
// file that cannot be opened.
TEST_F(CobParser, RefusesSectionsThatDoNotMakeALayout)
{
    struct Case {
        const char *names;
        const char *offsets;
        int rc;
    } cases[] = {
        {"1 2 3", "0-1 2-3", -7}, {"1 2", "0-1 2-3 4-5", -7}, {"1", "0", -7},
        {"1", "x-3", -5},         {"1", "0-y", -6},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.rc, parse(c.names, c.offsets)) << c.names << " / " << c.offsets;
        hpFree(arena);
        arena = nullptr;
        unlink(path.c_str());
    }
    prof_t *pf = load("[M]\ncolName=1\n[N]\ncobOffset=0-1\n");
    EXPECT_EQ(-2, openCobParser(pf, "X", &layout));
    EXPECT_EQ(-4, openCobParser(pf, "M", &layout));
    EXPECT_EQ(-3, openCobParser(pf, "N", &layout));
    ManualClock clock;
    EXPECT_EQ(-1, openCobParser("/nonexistent/x.ini", "M", &layout));
    EXPECT_EQ(-4, openCobParser(path.c_str(), "M", &layout));
}

TEST_F(CobParser, MoreColumnsThanTheLayoutHoldsAreRefused)
{
    std::string names, offsets;
    for (int i = 0; i <= COB_MAX_COLS; i++) {
        names += std::to_string(80000 + i) + ",";
        offsets += std::to_string(i) + "-" + std::to_string(i) + ",";
    }
    // 201 columns do not fit into lines of 510 characters: set the keys directly.
    prof_t *pf = load("[M]\n");
    // Finding M makes it current, which profSetKey needs.
    ASSERT_EQ(0, profFindSection(pf, "M"));
    ASSERT_EQ(0, profSetKey(pf, "colName", names.c_str()));
    ASSERT_EQ(0, profSetKey(pf, "cobOffset", offsets.c_str()));
    EXPECT_EQ(-8, openCobParser(pf, "M", &layout));
}

TEST_F(CobParser, BindsGetsAndSetsFieldsWithinTheRecord)
{
    // C runs 10-9, a field of length 0; the fixed length is 14.
    ASSERT_EQ(0, parse("A B C", "0-3 4-13 10-9"));
    char rec[15];
    memcpy(rec, "AB  0123456789X", 15);
    // A record shorter than the fixed length is not bound.
    EXPECT_EQ(-1, cobParseOneMsg(&layout, 13, rec));
    ASSERT_EQ(0, cobParseOneMsg(&layout, 14, rec));

    char out[16];
    // The buffer needs one byte past the field for the terminator: 10 bytes fail for B, 11
    // succeed.
    EXPECT_EQ(-2, cobGetTheField(&layout, "B", 10, out, nullptr));
    EXPECT_EQ(0, cobGetTheField(&layout, "B", 11, out, nullptr));
    EXPECT_STREQ("0123456789", out);
    EXPECT_EQ(0, cobGetTheField(&layout, "A", sizeof(out), out, nullptr));
    EXPECT_STREQ("AB  ", out);
    EXPECT_EQ(0, cobGetTheField(&layout, "C", sizeof(out), out, nullptr));
    EXPECT_STREQ("", out);
    // Field names match case-sensitively, unlike profile keys.
    EXPECT_EQ(-1, cobGetTheField(&layout, "a", sizeof(out), out, nullptr));

    // A value longer than its field, or any value for the empty field C, is refused; a shorter one
    // is padded with blanks, as "Z   " shows.
    EXPECT_EQ(-2, cobSetTheField(&layout, "A", 5, "12345", 14, rec, nullptr));
    EXPECT_EQ(-2, cobSetTheField(&layout, "C", 1, "x", 14, rec, nullptr));
    EXPECT_EQ(0, cobSetTheField(&layout, "A", 1, "Z", 14, rec, nullptr));
    EXPECT_EQ(0, memcmp(rec, "Z   0123456789X", 15));
    char other[14];
    // Setting into a buffer other than the bound record is refused.
    EXPECT_EQ(-3, cobSetTheField(&layout, "A", 1, "Z", 14, other, nullptr));
}

} // namespace
