/*
 * Unit tests for the helpers in ut/ustr.h: integer parsing, in-place trimming, reentrant
 * tokenizing, length-bounded copy, append, length, compare, search and format, a count-limited
 * vsnprintf variant, character replacement and file size. Each test feeds fixed inputs, including
 * null pointers and bytes above 127, and checks returned pointers and buffer contents. The helpers
 * tokens and winPrint adapt the API so results can be compared in one expression.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "ut/ustr.h"

namespace
{

TEST(UAtoi, TableOfTexts)
{
    // rc is the expected return, 0 on success and -1 on rejection; value is checked only when rc
    // is 0. For example, "12.7" parses to 12 with the fraction dropped, and "2147483648" is one
    // past INT_MAX and is rejected.
    struct Case {
        const char *text;
        int rc;
        int value;
    } cases[] = {
        {"42", 0, 42},
        {"  42 \t", 0, 42},
        {"-7", 0, -7},
        {"12.7", 0, 12},
        {"0", 0, 0},
        {"1.2.3", -1, 0},
        {"4a", -1, 0},
        {"--1", -1, 0},
        {"", -1, 0},
        {"   ", -1, 0},
        {"-", -1, 0},
        {"1 2", -1, 0},
        {"2147483647", 0, 2147483647},
        {"2147483648", -1, 0},
        {"-2147483648", 0, -2147483647 - 1},
        {"99999999999999999999", -1, 0},
    };
    for (const Case &c : cases) {
        // The sentinel makes a success that never writes v fail the value check.
        int v = -12345;
        EXPECT_EQ(uAtoi(c.text, &v), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int v;
    EXPECT_EQ(uAtoi(nullptr, &v), -1);
}

TEST(Trim, BothSidesInPlace)
{
    char a[] = " \t ab c \r\n";
    EXPECT_STREQ(uRTrim(a), " \t ab c");
    EXPECT_STREQ(uLTrim(a), "ab c");
    char big5[] = "\xa4\xa4 ";
    EXPECT_STREQ(uTrim(big5), "\xa4\xa4"); // high bytes are never blanks
    EXPECT_EQ(uTrim(nullptr), nullptr);
}

std::string tokens(const char *text, const char *delim)
{
    // strtoken writes terminators into the text, so each input is copied to a writable buffer
    // first; snprintf cuts inputs longer than 127 bytes.
    char buf[128];
    snprintf(buf, sizeof buf, "%s", text);
    std::string out;
    char *next = buf;
    // The loop stops when strtoken returns null, and each call moves next past the token it
    // returned.
    while (char *t = strtoken(next, delim, &next))
        out += std::string("[") + t + "]";
    return out;
}

TEST(Strtoken, SplitsAtAnyDelimiter)
{
    EXPECT_EQ(tokens(",,a,,b", ","), "[a][b]");
    EXPECT_EQ(tokens(" 1, 2;\t3\r\n", " ,;\t\r\n"), "[1][2][3]");
    EXPECT_EQ(tokens("abc", ","), "[abc]");
    EXPECT_EQ(tokens(",,,", ","), "");
    EXPECT_EQ(tokens("", ","), "");
    EXPECT_EQ(tokens("\xa4\xa4,\xff", ","), "[\xa4\xa4][\xff]"); // bytes above 127

    char text[] = "a,b";
    char *next = nullptr;
    EXPECT_STREQ(strtoken(text, ",", &next), "a");
    EXPECT_STREQ(next, "b");
    EXPECT_STREQ(strtoken(next, ",", &next), "b");
    // After the last token, next points at the terminator, so the following call returns null.
    EXPECT_EQ(*next, '\0'); // next stands on the terminator
    EXPECT_EQ(strtoken(next, ",", &next), nullptr);
    EXPECT_EQ(strtoken(nullptr, ",", &next), nullptr);
}

TEST(Strtoken, TwoTextsAtOnce)
{
    char a[] = "1 2";
    char b[] = "x y";
    char *na, *nb;
    // Interleaving two texts, each with its own next pointer, checks that the calls do not disturb
    // each other.
    EXPECT_STREQ(strtoken(a, " ", &na), "1");
    EXPECT_STREQ(strtoken(b, " ", &nb), "x");
    EXPECT_STREQ(strtoken(na, " ", &na), "2");
    EXPECT_STREQ(strtoken(nb, " ", &nb), "y");
}

TEST(BoundedStrings, CopyCatLen)
{
    char buf[16];
    EXPECT_STREQ(bStrcpy(buf, "abcdef", 3), "abc");
    EXPECT_STREQ(bStrcpy(buf, "ab", 5), "ab");
    EXPECT_EQ(bStrcpy(nullptr, "ab", 5), nullptr);
    strcpy(buf, "keep");
    // A null source returns null and leaves the destination unchanged.
    EXPECT_EQ(bStrcpy(buf, nullptr, 5), nullptr);
    EXPECT_STREQ(buf, "keep");

    strcpy(buf, "abc");
    EXPECT_STREQ(bStrcat(buf, "def", 4), "abcd");
    strcpy(buf, "abcdef");
    EXPECT_STREQ(bStrcat(buf, "x", 4), "abcd");
    strcpy(buf, "ab");
    EXPECT_STREQ(bStrcat(buf, "cd", 10), "abcd");
    EXPECT_EQ(bStrcat(buf, nullptr, 10), nullptr);
    EXPECT_STREQ(buf, "abcd");

    EXPECT_EQ(bStrlen("abcdef", 4), 4);
    EXPECT_EQ(bStrlen("ab", 4), 2);
    EXPECT_EQ(bStrlen(nullptr, 4), 0);
}

TEST(BoundedStrings, CompareAndSearch)
{
    // A null string sorts before any string, and two nulls compare equal.
    EXPECT_LT(bStrncmp(nullptr, "a", 1), 0);
    EXPECT_GT(bStrncmp("a", nullptr, 1), 0);
    EXPECT_EQ(bStrncmp(nullptr, nullptr, 1), 0);
    EXPECT_EQ(bStrncmp("abc", "abd", 2), 0);
    EXPECT_LT(bStrncmp("abc", "abd", 3), 0);

    const char *t = "aab";
    EXPECT_EQ(bStrstr(t, "ab", 3), t + 1);
    // n limits the span searched: with n 2 only "aa" of "aab" is scanned, so there is no match.
    EXPECT_EQ(bStrstr(t, "ab", 2), nullptr);
    EXPECT_EQ(bStrstr(t, "ab", 0), nullptr);
    EXPECT_EQ(bStrstr(t, nullptr, 3), t);
    EXPECT_EQ(bStrstr(nullptr, "a", 3), nullptr);
    EXPECT_EQ(bStrstr(t, "ab", 100), t + 1); // n past the terminator is bounded by it
}

TEST(BoundedStrings, SprintfAlwaysTerminates)
{
    char buf[8];
    memset(buf, 'x', sizeof buf);
    // n excludes the terminator: "abcd" goes into buf[0..3], the terminator into buf[4], and the
    // return is 4.
    EXPECT_EQ(bSprintf(buf, 4, "%s", "abcdef"), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], 'x'); // nothing past n + 1 bytes
    EXPECT_EQ(bSprintf(buf, 7, "%d", 12), 2);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(bSprintf(nullptr, 7, "%d", 12), 0);
}

// The wrapper exists because uVsnprintf takes a va_list rather than variadic arguments.
int winPrint(char *buf, size_t count, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc = uVsnprintf(buf, count, fmt, ap);
    va_end(ap);
    return rc;
}

TEST(WindowsVsnprintf, CountSemantics)
{
    char buf[16];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(winPrint(buf, 8, "%s", "abc"), 3);
    EXPECT_STREQ(buf, "abc");

    memset(buf, '#', sizeof buf);
    EXPECT_EQ(winPrint(buf, 3, "%s", "abc"), 3); // exactly count: no terminator
    EXPECT_EQ(std::string(buf, 4), "abc#");

    memset(buf, '#', sizeof buf);
    // When the output exceeds count, the first count characters are written without a terminator
    // and -1 is returned.
    EXPECT_EQ(winPrint(buf, 3, "%d", 123456), -1); // longer: count characters, -1
    EXPECT_EQ(std::string(buf, 4), "123#");

    std::string big(5000, 'z');
    char large[100];
    EXPECT_EQ(winPrint(large, 10, "%s", big.c_str()), -1);
    // Only the first 10 bytes are compared, because the rest of large is never written.
    EXPECT_EQ(std::string(large, 10), std::string(10, 'z'));

    // The C library's own vsnprintf is untouched in this process.
    char c[4];
    volatile size_t size = sizeof c; // keeps the compiler from judging the cut
    // Standard snprintf returns the full length 6 and still terminates after 3 characters.
    EXPECT_EQ(snprintf(c, size, "%s", "abcdef"), 6);
    EXPECT_STREQ(c, "abc");
}

TEST(Misc, ReplaceChrAndFileSize)
{
    char p[] = "a\\b\\c";
    EXPECT_STREQ(strReplaceChr(p, '\\', '/'), "a/b/c");
    EXPECT_EQ(strReplaceChr(nullptr, 'a', 'b'), nullptr);

    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fputs("12345", fp);
    // The flush makes the 5 buffered bytes part of the file before its size is measured.
    fflush(fp);
    EXPECT_EQ(fileSize(fp), 5);
    fclose(fp);
    EXPECT_EQ(fileSize(nullptr), -1);
}

} // namespace
