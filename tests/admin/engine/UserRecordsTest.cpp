/*
 * Checks, byte for byte, the fixed-width records the admin engine builds and reads: the user query
 * and update records, the user file line, and the file request, download-done and upload-notice
 * records. Records that are too short are refused, and the refusal is logged. It also checks the
 * messages of CheckUserForm in the order its checks run, and the byte width each text field
 * allows. Each case starts from one passing value, sampleUser or the ok form, and changes only
 * what it tests.
 */
#include "admin/engine/UserRecords.h"
#include "LogRecorder.h"
#include "admin/engine/FileQueryRecords.h"
#include "platform/Big5Text.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using korztest::LogRecorder;

namespace
{

// The values show the padding: "amy" pads to 8 bytes, and the Big5 name, 4 bytes, pads to 10.
UserInfo sampleUser()
{
    UserInfo u;
    u.number = "10004";
    u.id = "amy";
    u.dealer = "0001";
    u.name = big5("陳美");
    u.eLastName = "Chen";
    u.eFirstName = "Amy";
    u.area = "02";
    u.tel = "23456789";
    u.ext = "12";
    // In the record these rights are the ten digits "0000000005", and they read back as 5.
    u.rightsNext = UserRight::Fra | UserRight::For;
    u.statusToday = 'A';
    u.statusNext = 'A';
    return u;
}

} // namespace

TEST(UserRecords, QueryAndUpdateRecordsByteForByte)
{
    // The header and the body "0".
    EXPECT_EQ(UserQueryRecord("0007", "093015"), "05930000000709301500000");
    const std::string name = big5("陳美");
    struct Case {
        char action;
        std::string password;
        std::string number;
    } cases[] = {{'I', "s3cret", "99999"}, {'M', "", "10004"}, {'D', "", "10004"}};
    for (const Case &c : cases) {
        UserInfo u = sampleUser();
        u.number = c.number;
        const std::string rec = UserUpdateRecord("0007", "093015", u, c.password, c.action);
        // The parts add up to 22+5+8+8+4+10+8+12+3+10+5+10+1+1+5+1 = 113 bytes, the length the
        // size check expects.
        const std::string expected = std::string("0401000000070930150000") + c.number + "amy     " +
                                     (c.password.empty() ? "        " : "s3cret  ") + "0001" +
                                     name + "      " + "Chen    " + "Amy         " + "02 " +
                                     "23456789  " + "12   " + "0000000005" + "A" + "A" + "00000" +
                                     c.action;
        EXPECT_EQ(rec, expected) << c.action;
        EXPECT_EQ(rec.size(), size_t(kUserUpdateLength));
        UserInfo back;
        std::string password;
        char action = 0;
        ASSERT_TRUE(ReadUserUpdate(rec, back, password, action));
        EXPECT_EQ(back.id, "amy");
        EXPECT_EQ(back.rightsNext, 5u);
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(action, c.action);
    }
    UserInfo u;
    std::string pw;
    char a;
    // 112 zeros is one byte short of the 113, so nothing is read.
    EXPECT_FALSE(ReadUserUpdate(std::string(112, '0'), u, pw, a));
}

TEST(UserRecords, UserFileLinesAndTheirLength)
{
    UserInfo u = sampleUser();
    // This is above 2147483647, so the rights must survive as an unsigned 32-bit value.
    u.rightsToday = 2148270095u;
    // A blank status must come back as a blank, not be trimmed to nothing.
    u.statusToday = ' ';
    const std::string line = UserLineText(u);
    ASSERT_EQ(line.size(), size_t(kUserLineLength));
    // The rights sit at offset 89 and are ten digits wide.
    EXPECT_EQ(line.substr(89, 10), "2148270095");
    UserInfo back;
    ASSERT_TRUE(ReadUserLine(line, back));
    EXPECT_EQ(back.number, "10004");
    EXPECT_EQ(back.id, "amy");
    EXPECT_EQ(back.name, big5("陳美"));
    EXPECT_EQ(back.rightsToday, 2148270095u);
    EXPECT_EQ(back.statusToday, ' ');
    // One byte short: not read, a level-1 line, the target untouched.
    LogRecorder log;
    UserInfo untouched;
    untouched.id = "keep";
    EXPECT_FALSE(ReadUserLine(line.substr(0, 110), untouched));
    EXPECT_EQ(untouched.id, "keep");
    EXPECT_TRUE((log.count(1) > 0));
    // Rights that are no number count as none.
    std::string bad = line;
    // Non-digits padded to the field's ten bytes read as rights of 0, yet the line as a whole
    // still reads.
    bad.replace(89, 10, "12ab      ");
    ASSERT_TRUE(ReadUserLine(bad, back));
    EXPECT_EQ(back.rightsToday, 0u);
}

TEST(UserRecords, TheFormChecksInTheirOrder)
{
    // The firm passes with a trailing blank.
    UserForm ok{"0001 ", "amy", "pw1", "pw1", "Amy", "02", "2345", "12", 'A', "Chen", "Amy"};
    // Big5 text of n bytes: Chinese characters, an ASCII letter for an odd n.
    const auto bytes = [](size_t n) {
        std::string s;
        // bytes(9) is four Chinese characters (8 bytes) and then 'a'; bytes(8) is four characters.
        while (s.size() + 2 <= n)
            s += big5("陳");
        return s + std::string(n - s.size(), 'a');
    };
    const auto tooLong = [](const char *label, int width) {
        return std::string(label) + "不可超過" + std::to_string(width) +
               "個位元組(一個中文字佔2個),請重新輸入!";
    };
    // Each case breaks the field under test and also the field checked next. The message that
    // comes back shows which check runs first.
    struct Case {
        const char *what;
        std::function<void(UserForm &)> change;
        bool ownF, placeholder;
        const char *message;
    } cases[] = {
        {"passes", [](UserForm &) {}, false, false, ""},
        {"short firm",
         [](UserForm &f) {
             // " 001 " is refused while "0001 " passes.
             f.firm = " 001 ";
             f.id = "";
         },
         false, false, "請輸入券商代號!"},
        {"no id",
         [](UserForm &f) {
             f.id = "  ";
             f.name = "";
         },
         false, false, "請輸入使用者代號!"},
        {"no name",
         [](UserForm &f) {
             f.name = " ";
             f.confirm = "x";
         },
         false, false, "請輸入使用者中文名稱!"},
        {"confirm differs", [](UserForm &f) { f.confirm = "pw2"; }, false, false,
         "密碼錯誤,請重新輸入!"},
        {"confirm differs only in blanks", [](UserForm &f) { f.confirm = " pw1 "; }, false, false,
         ""},
        {"empty password",
         [](UserForm &f) {
             f.password = " ";
             f.confirm = "";
         },
         false, false, "密碼不可為空白,請重新輸入!"},
        {"area with a blank",
         [](UserForm &f) {
             // A trailing blank in the area counts as a non-digit, though blanks around the
             // confirmation do not.
             f.area = "02 ";
             f.tel = "x";
         },
         false, false, "電話號碼區碼應為數字!"},
        {"telephone",
         [](UserForm &f) {
             f.tel = "2345-6";
             f.ext = "x";
         },
         false, false, "電話號碼應為數字!"},
        {"extension", [](UserForm &f) { f.ext = "1 2"; }, false, false, "電話號碼分機應為數字!"},
        {"first-time status by another", [](UserForm &f) { f.statusToday = 'F'; }, false, true,
         "使用者狀態錯誤！應為 Active/Suspend"},
        {"first login keeps F", [](UserForm &f) { f.statusToday = 'F'; }, true, false, ""},
        {"first login without a new password", [](UserForm &) {}, true, true, "請修改密碼！"},
        {"placeholder of another", [](UserForm &) {}, false, true, ""},
    };
    // Status 'F' is accepted only with the first flag set. Both flags set with the password
    // unchanged gives the message asking for a new password.
    for (const Case &c : cases) {
        UserForm f = ok;
        c.change(f);
        EXPECT_EQ(CheckUserForm(f, c.ownF, c.placeholder).message, c.message) << c.what;
    }

    // Each text up to the bytes its field in 0401 has passes; one byte more
    // (a Chinese character counting two) is refused after that field's own
    // check, before the later ones, and the box named takes the focus.
    struct Width {
        // The label is also the start of the too-long message.
        const char *label;
        std::function<void(UserForm &, const std::string &)> put;
        int width;
        std::string next; // what the next check says of the text that fits
        UserFormFocus focus;
    } widths[] = {
        {"使用者代號",
         [](UserForm &f, const std::string &t) {
             f.id = t;
             f.name = "";
         },
         8, "請輸入使用者中文名稱!", UserFormFocus::UserID},
        {"中文名稱",
         [](UserForm &f, const std::string &t) {
             // A name padded with a blank on each side still passes at 10 bytes, so the blanks
             // around it are not counted.
             f.name = " " + t + " ";
             f.confirm = "x";
         },
         10, "密碼錯誤,請重新輸入!", UserFormFocus::Name},
        {"使用者密碼",
         [](UserForm &f, const std::string &t) {
             // Password and confirmation match, so the next check to fail is the area's.
             f.password = f.confirm = t;
             f.area = "x";
         },
         8, "電話號碼區碼應為數字!", UserFormFocus::Password},
        {"英文姓氏",
         [](UserForm &f, const std::string &t) {
             f.eLastName = t;
             // With neither flag set, status 'F' fails the status check, which runs after the
             // English names.
             f.statusToday = 'F';
         },
         8, "使用者狀態錯誤！應為 Active/Suspend", UserFormFocus::ELastName},
        {"英文名字",
         [](UserForm &f, const std::string &t) {
             f.eFirstName = t;
             f.statusToday = 'F';
         },
         12, "使用者狀態錯誤！應為 Active/Suspend", UserFormFocus::EFirstName},
    };
    for (const Width &w : widths)
        for (const size_t n : {size_t(w.width - 1), size_t(w.width), size_t(w.width + 1)}) {
            SCOPED_TRACE(std::string(w.label) + " of " + std::to_string(n) + " bytes");
            UserForm f = ok;
            w.put(f, bytes(n));
            const UserFormCheck check = CheckUserForm(f, false, false);
            // A text one byte too long gives the too-long message even though a later field is
            // also broken.
            EXPECT_EQ(check.message, n > size_t(w.width) ? tooLong(w.label, w.width) : w.next);
            if (n > size_t(w.width))
                EXPECT_EQ(check.focus, w.focus);
        }
}

TEST(FileQueryRecords, RecordsAndShortOnes)
{
    // The parameter trimmed and padded, a longer one cut to 100.
    const std::string rec = FileRequestRecord("00000007", "073", "  2026121 ", "    ", "101010");
    // "  2026121 " is trimmed to 7 bytes and padded with 93 blanks to 100, after a 25-byte header.
    EXPECT_EQ(rec, "012100000007101010    073" + std::string("2026121") + std::string(93, ' '));
    const std::string longRec =
        FileRequestRecord("00000007", "035", std::string(120, 'x'), "0000", "101010");
    EXPECT_EQ(longRec.size(), size_t(kFileRequestLength));
    EXPECT_EQ(longRec.substr(25), std::string(100, 'x'));
    EXPECT_EQ(DownloadDoneRecord("00000007", "073", "101010"), "0116000000071010100000073");
    EXPECT_EQ(UploadNoticeRecord("00000007", "020", "    ", "101010"), "010500000007101010    020");

    struct Short {
        const char *what;
        std::function<bool()> read;
    } shortOnes[] = {
        {"0106 without its count",
         [] {
             UploadResult u;
             // This 34-byte record is refused; the same record with one more digit reads.
             return ReadUploadResult("0106000000071010100000020000000000", u);
         }},
        {"0115 without its code",
         [] {
             std::string code;
             return ReadReplyFileCode("0115000000071010100000", code);
         }},
        {"reply shorter than its header", [] { return CheckFileReply("012200000007101010000"); }},
        {"transfer text without its code", [] { return CheckDownloadResult("000007"); }},
    };
    for (const Short &s : shortOnes) {
        LogRecorder log;
        EXPECT_FALSE(s.read()) << s.what;
        EXPECT_TRUE((log.count(1) > 0)) << s.what;
    }
    UploadResult u;
    ASSERT_TRUE(ReadUploadResult("01060000000710101000000200000000003", u));
    // The same record answers differently depending on the flag passed to accepted.
    EXPECT_FALSE(u.accepted(true));
    EXPECT_TRUE(u.accepted(false));
    {
        LogRecorder log;
        // Replies of other types give false and write no log line.
        EXPECT_FALSE(CheckFileReply("0116000000071010100000073"));
        EXPECT_FALSE(CheckFileReply("0106000000071010100000020"));
        EXPECT_TRUE(log.lines.empty());
    }
    LogRecorder log;
    EXPECT_FALSE(CheckDownloadResult("00010730FileName"));
    // The failed download's error code is logged at level 0.
    EXPECT_TRUE(log.has(big5("下傳檔案失敗 ErrorCode : 0730001"), 0));
}
