/*
 * Checks how host records are read and built, how the window registry hands out four-digit keys
 * and routes a record to its window, and how file requests reach the transfer queue. A record
 * starts with a four-byte function code whose first two digits are its class. Then come an
 * eight-byte form ID, a six-byte time and a four-byte error code, 22 bytes before the body. The
 * registry and the queue are process state: each test builds its own registry, and the file test
 * puts the previous queue back before it checks.
 */
#include "core/text/HostRecord.h"
#include "core/objects/FormRegistry.h"
#include "core/profile/ProfileMark.h"
#include "core/session/FileRequests.h"

#include <gtest/gtest.h>

using namespace korz;

// The name is the class's letters followed by the two-digit number, e.g. "0513" gives class 05,
// letter C, and "C13"; an unknown class or a record under 16 bytes gives XXX.
TEST(HostRecord, MessageNamesByClassAndXXXRule)
{
    // Twenty blanks make each record 24 bytes, past the 16 that the 15- and 16-byte cases show are
    // needed, so only the class and number decide the name.
    const std::string pad(20, ' ');
    const struct {
        std::string rec, name;
    } cases[] = {
        {"1001" + pad, "FQ01"},
        {"0202" + pad, "L02"},
        {"0101" + pad, "F01"},
        {"0401" + pad, "Y01"},
        {"0513" + pad, "C13"},
        {"1102" + pad, "FI02"},
        {"1203" + pad, "FT03"},
        {"2001" + pad, "IQ01"},
        {"2102" + pad, "II02"},
        {"2220" + pad, "IT20"},
        {"3001" + pad, "WQ01"},
        {"3102" + pad, "WI02"},
        {"3220" + pad, "WT20"},
        {"4001" + pad, "OQ01"},
        {"4102" + pad, "OI02"},
        {"4220" + pad, "OT20"},
        {"0301" + pad, "XXX"},        // class 03 is not in the table
        {"100100000001123", "XXX"},   // 15 bytes
        {"1001000000011234", "FQ01"}, // 16 bytes
        {"", "XXX"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HostRecord::MsgName(c.rec), c.name) << c.rec;
}

// FormIDOf zero-pads on the left to eight bytes and keeps only the first eight, so "123456789"
// loses its last digit rather than its first.
TEST(HostRecord, HeaderFieldsAndFormID)
{
    EXPECT_EQ(HostRecord::FormIDOf("0012"), "00000012");
    EXPECT_EQ(HostRecord::FormIDOf("123456789"), "12345678");
    const std::string rec = HostRecord::Header("1001", "0007", "093015") + "BODY";
    EXPECT_EQ(rec, "100100000007093015"
                   "0000BODY");
    EXPECT_EQ(HostRecord::FormID(rec), "00000007");
    EXPECT_EQ(HostRecord::MsgTime(rec), "093015");
    EXPECT_EQ(HostRecord::ErrorCode(rec), "0000");
    EXPECT_EQ(HostRecord::MsgBody(rec), "BODY");
    // A record too short to hold a field yields an empty field instead of reading past its end.
    EXPECT_EQ(HostRecord::ErrorCode("1001"), "");
    EXPECT_EQ(HostRecord::MsgBody("1001"), "");
}

// Keys run 0001 to 9997 for ordinary tags; once 9997 is given the count wraps to 0001, a key still
// held is passed over, and a full registry hands out an empty key and adds nothing.
TEST(FormRegistry, KeysCountUpWrapAfter9997AndSkipKeysInUse)
{
    TFormList reg;
    std::string key;
    WindowHandle handle = 100;
    reg.FormRegistry(101, frRegister, key, handle);
    EXPECT_EQ(key, "0001");
    // The window of "0001" closes: after 9997 the key comes round again.
    reg.FormRegistry(0, frUnregister, key, handle);
    for (int i = 2; i <= 9997; ++i) {
        handle = 100 + i;
        reg.FormRegistry(101, frRegister, key, handle);
    }
    EXPECT_EQ(key, "9997");
    handle = 5;
    // Key 0001 was freed above, so the wrap lands on it.
    reg.FormRegistry(101, frRegister, key, handle);
    EXPECT_EQ(key, "0001");
    // Every key is held now: the next window is refused, nobody's key is given twice.
    handle = 6;
    reg.FormRegistry(101, frRegister, key, handle);
    EXPECT_EQ(key, "");
    EXPECT_EQ(reg.Items().size(), 9997u);
    // One window goes; its key is the one the next window gets.
    std::string k = "0500";
    WindowHandle h500 = 100 + 500;
    // The window registered at i = 500 got key 0500 and handle 600.
    reg.FormRegistry(0, frUnregister, k, h500);
    reg.FormRegistry(101, frRegister, key, handle);
    EXPECT_EQ(key, "0500");
    WindowHandle found = 0;
    k = "0500";
    reg.FormRegistry(0, frFindByKey, k, found);
    EXPECT_EQ(found, 6);
}

// Only 0001 stays held, so after the wrap the count steps over it to 0002.
TEST(FormRegistry, AKeyStillHeldIsSkipped)
{
    TFormList reg;
    std::string key;
    WindowHandle h = 1;
    reg.FormRegistry(101, frRegister, key, h); // 0001, stays open
    for (int i = 2; i <= 9997; ++i) {
        WindowHandle hi = i;
        reg.FormRegistry(101, frRegister, key, hi);
        reg.FormRegistry(0, frUnregister, key, hi);
    }
    h = 50;
    reg.FormRegistry(101, frRegister, key, h);
    EXPECT_EQ(key, "0002");
}

// Tag 7 always gets 9999 and tag 70 always 9998, even twice over, yet each call still moves the
// count: after three calls the tag-101 window gets 0004.
TEST(FormRegistry, FixedKeysForTags7And70StillAdvanceTheCounter)
{
    TFormList reg;
    std::string key;
    WindowHandle h = 1;
    reg.FormRegistry(7, frRegister, key, h);
    EXPECT_EQ(key, "9999");
    h = 2;
    reg.FormRegistry(7, frRegister, key, h);
    EXPECT_EQ(key, "9999");
    h = 3;
    reg.FormRegistry(70, frRegister, key, h);
    EXPECT_EQ(key, "9998");
    h = 4;
    reg.FormRegistry(101, frRegister, key, h);
    EXPECT_EQ(key, "0004");
    EXPECT_EQ(reg.Items().size(), 4u);
}

// A key shorter than four digits is zero-padded before it is compared, so "1" finds 0001; a lookup
// that finds nothing sets the handle to -1.
TEST(FormRegistry, UnregisterNeedsKeyAndHandleFindByTagAndPaddedKey)
{
    TFormList reg;
    std::string ka, kb;
    WindowHandle ha = 10, hb = 20;
    reg.FormRegistry(101, frRegister, ka, ha);
    reg.FormRegistry(102, frRegister, kb, hb);

    WindowHandle other = 20;
    // Handle 20 belongs to key 0002, so nothing is removed.
    reg.FormRegistry(0, frUnregister, ka, other); // right key, another window's handle
    EXPECT_EQ(reg.Items().size(), 2u);

    std::string k = "1"; // padded before comparing
    WindowHandle h = 0;
    reg.FormRegistry(0, frFindByKey, k, h);
    EXPECT_EQ(h, 10);
    reg.FormRegistry(102, frFindByTag, k, h);
    EXPECT_EQ(h, 20);
    reg.FormRegistry(999, frFindByTag, k, h);
    EXPECT_EQ(h, -1);

    std::string unpadded = "1";
    reg.FormRegistry(0, frUnregister, unpadded, ha);
    EXPECT_EQ(reg.Items().size(), 1u);
    k = "0001";
    reg.FormRegistry(0, frFindByKey, k, h);
    EXPECT_EQ(h, -1);
}

// FindTargetForm reads the form ID at bytes 4 to 11 and returns the handle of the window whose key
// it carries; 12 bytes suffice, 11 give -1.
TEST(FormRegistry, FindTargetFormByKeyAndLoginKey)
{
    TFormList reg;
    std::string key;
    WindowHandle h = 41;
    reg.FormRegistry(101, frRegister, key, h); // 0001
    const std::string body(10, ' ');
    EXPECT_EQ(reg.FindTargetForm("100100000001093015"
                                 "0000" +
                                 body),
              41);
    EXPECT_EQ(reg.FindTargetForm("100200000001"), 41); // 12 bytes are enough
    EXPECT_EQ(reg.FindTargetForm("10020000000"), -1);  // 11 bytes
    EXPECT_EQ(reg.FindTargetForm("100100000002093015"
                                 "0000"),
              -1);
    // The login window answers to "VQR" + five blanks, by its tag 85.
    const std::string login = std::string("0202") + "VQR     " + "0930150000";
    // A login reply carries "VQR" and five blanks where the form ID goes and reaches the tag-85
    // window only while one is registered.
    EXPECT_EQ(reg.FindTargetForm(login), -1);
    h = 77;
    std::string lk;
    reg.FormRegistry(85, frRegister, lk, h);
    EXPECT_EQ(reg.FindTargetForm(login), 77);
    reg.FormRegistry(85, frUnregister, lk, h);
    EXPECT_EQ(reg.FindTargetForm(login), -1);
}

namespace
{
// Records each call as one joined string so the test can compare arguments and order.
struct RecordingQueue : FileTransferQueue {
    std::vector<std::string> calls;
    void QueueDownload(const std::string &id, const std::string &code, const std::string &path,
                       char type) override
    {
        calls.push_back("D|" + id + "|" + code + "|" + path + "|" + std::string(1, type));
    }
    void QueueUpload(const std::string &id, const std::string &code,
                     const std::string &path) override
    {
        calls.push_back("U|" + id + "|" + code + "|" + path);
    }
};
} // namespace

// A numeric form ID is zero-padded to eight bytes while "0000FRA " passes unchanged; only the
// first byte of the type text is passed, a blank when it is empty; without a queue a request is
// dropped.
TEST(FileRequests, PaddedFormIDFirstTypeByteAndDroppedWithoutQueue)
{
    RequestDownload("12", "001", "/tmp/x", " "); // no queue: dropped
    RecordingQueue q;
    // setFileTransferQueue returns the queue it replaces, which is put back before the checks, so
    // the last upload goes nowhere.
    FileTransferQueue *old = setFileTransferQueue(&q);
    RequestDownload("12", "001", "/tmp/x", "3abc");
    RequestDownload("0000FRA ", "555", "/tmp/y", "");
    RequestUpload("0042", "021", "/tmp/up");
    setFileTransferQueue(old);
    RequestUpload("0042", "021", "/tmp/up");
    ASSERT_EQ(q.calls.size(), 3u);
    EXPECT_EQ(q.calls[0], "D|00000012|001|/tmp/x|3");
    EXPECT_EQ(q.calls[1], "D|0000FRA |555|/tmp/y| ");
    EXPECT_EQ(q.calls[2], "U|00000042|021|/tmp/up");
}

TEST(FileRequests, MarkProfileChanged)
{
    // ProfileChanged is a global flag, cleared before and after so no other test sees it set.
    ProfileChanged = false;
    EXPECT_TRUE(MarkProfileChanged());
    EXPECT_TRUE(ProfileChanged);
    ProfileChanged = false;
}
