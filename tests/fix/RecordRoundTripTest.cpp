// Every record of the client core through the real data/ziravor.ini: built as
// the client (or, for what it receives, the gateway) builds it, converted to
// FIX and back, it comes back byte for byte.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "ConvTestUtil.h"

using namespace convtest;

namespace
{

const std::string profile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";
const std::string now = "093015";

std::string hostRecord(const std::string &funCode, const std::string &formId,
                       const std::string &errorCode, const std::string &body)
{
    return "02" + funCode + formId + now + errorCode + body;
}

// A file-channel message: "userdefi" stands where a record has its window key.
std::string fileMessage(const std::string &funCode, const std::string &status,
                        const std::string &body)
{
    return "02" + funCode + "userdefi" + now + status + body;
}

std::string padTo(const std::string &s, size_t width)
{
    return (s + std::string(width, ' ')).substr(0, width);
}

struct Record {
    const char *name;
    std::string line; // SystemID + HostRecord
};

// What the client sends.
std::vector<Record> sentRecords()
{
    std::string blanks100(100, ' ');
    return {
        {"L01", hostRecord("0201", "VQR     ", "0000",
                           padTo("dealer1", 8) + padTo("pw", 8) + "0123" + "02100")},
        {"L03", hostRecord("0203", "00000000", "0000", "")},
        {"F21", hostRecord("0121", "00000000", "0000", "004" + blanks100)},
        {"F21", hostRecord("0121", "00000000", "0000", "022" + blanks100)},
        {"F21", hostRecord("0121", "00000093", "    ", "073" + padTo("2026121", 100))},
        {"C11", hostRecord("0511", "00000000", "0000", "??????")},
        {"C31", hostRecord("0531", "00000000", "0000", "??????")},
        {"C44", hostRecord("0544", "00000000", "0000", "??????")},
        {"C51", hostRecord("0551", "00000000", "0000", "?????????")},
        {"C71", hostRecord("0571", "00000000", "0000", "????????????")},
        {"C83", hostRecord("0583", "00000000", "0000", "")},
        {"C95", hostRecord("0595", "0000FRA ", "0000", "1")},
        {"C95", hostRecord("0595", "0000OPT ", "0000", "4")},
        // The user file request with its one byte (user maintenance, the
        // deal query windows).
        {"C93", hostRecord("0593", "00000007", "0000", "0")},
        {"F01", fileMessage("0101", "0000", "U01")},
        {"F11", fileMessage("0111", "0000", "001 ")},
        {"F14", fileMessage("0114", "0000", "")},
    };
}

// What the gateway sends; a quote-book entry is ticket, dealer, rate, quantity.
std::vector<Record> receivedRecords()
{
    // ticket, dealer, rate, quantity
    std::string e1 = "A00010123002.1250010";
    std::string e2 = "A00020456002.1300005";
    std::string strikes;
    for (int i = 0; i < 11; i++) {
        char s[8];
        snprintf(s, sizeof(s), "%06.2f", 3.90 + 0.01 * i);
        strikes += s;
    }
    return {
        {"L02", hostRecord("0202", "VQR     ", "0000", " " + std::string(5, ' '))},
        {"L02", hostRecord("0202", "VQR     ", "1000", "F" + std::string(5, ' '))},
        {"L02", hostRecord("0202", "VQR     ", "0001", " 02200")},
        {"L04", hostRecord("0204", "00000000", "0001", "")},
        {"L98", hostRecord("0298", "00000000", "0000", "")},
        {"L99", hostRecord("0299", "00000000", "0201", "")},
        {"F22", hostRecord("0122", "00000000", "0000", "004")},
        {"F15", hostRecord("0115", "00000000", "0000", "022")},
        {"C12", hostRecord("0512", "00000000", "0000", "101")},
        {"C32", hostRecord("0532", "00000000", "0000", "102")},
        {"C45", hostRecord("0545", "00000000", "0000", "103")},
        {"C52", hostRecord("0552", "00000000", "0000", "104")},
        {"C72", hostRecord("0572", "00000000", "0000", "105")},
        {"C84", hostRecord("0584", "00000000", "0000", "106")},
        {"C96", hostRecord("0596", "0000IRS ", "0000", "123")},
        {"C97", hostRecord("0597", "00000000", "0000", "")},
        {"C98", hostRecord("0598", "00000000", "0000", "")},
        {"C99", hostRecord("0599", "00000000", "0000", "107")},
        {"C95", hostRecord("0595", "0000FRA ", "0000", "1")},
        {"C13", hostRecord("0513", "00000000", "0000", " 0306B012" + e1 + e2)},
        {"C13", hostRecord("0513", "00000000", "0000", " 0306S010")},
        {"C33", hostRecord("0533", "00000000", "0000", " 0503B011" + e1)},
        {"C43", hostRecord("0543", "00000000", "0000", " 0503S012002.1250002.1300")},
        {"C53", hostRecord("0553", "00000000", "0000", " A93108 02B2" + e1 + e2)},
        // A failed bond forward deal: the text after the counterparty's name.
        {"WT20",
         hostRecord("3220", "00000007", "0013", "T0042A0017Q00010002003001.2500093005LIMIT OVER")},
        // unread, bond, term, last, high, low, close, volume in hundredths
        {"C56", hostRecord("0556", "00000000", "0000",
                           std::string(6, ' ') + "A93108 02001.2500001.2600001.2400001.2300" +
                               "000000150")},
        // A bond forward deal line: firm, ticket, trader, time, bond, term,
        // maturity, side, yield, face, the other firm, his ticket, the number.
        {"C62", hostRecord("0562", "00000000", "0000",
                           "0001Q0001" + padTo("dealer1", 18) + "093005  " + "A93108 " + "02" +
                               "20240229" + "B   " + "001.2500" + "   1.50" + std::string(13, ' ') +
                               "0002" + std::string(10, ' ') + "T0042" + "000107")},
        // unread, bond, tenor, strike index, call, side, count
        {"C73", hostRecord("0573", "00000000", "0000", " A93108 0403CS1" + e2)},
        {"C85", "020585        0955030000A93108 Y11" + strikes},
        {"F02", fileMessage("0102", "0000", "U01")},
        {"F04", fileMessage("0104", "0000", "U01")},
        {"F12", fileMessage("0112", "0003", "001")},
        {"F13", fileMessage("0113", "0000", "00000000")},
        {"F13", fileMessage("0113", "0000", "00000012" + std::string("line\x01two\r\n\0x", 12))},
    };
}

class RoundTrip : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(conv.loaded()); }

    // The gateway's message: every column as it stands, then the group items
    // or the raw data, as the profile lays them out.
    std::string gatewayMessage(const std::string &name, const std::string &line)
    {
        cobLayout_t layout;
        EXPECT_EQ(0, openCobParser(profile.c_str(), name.c_str(), &layout)) << name;
        Fields body;
        for (int i = 0; i < layout.count; i++) {
            const cobColDef_t &c = layout.col[i];
            body.push_back({atoi(c.name), line.substr(c.start, c.length)});
        }
        size_t place = cobFixedLen(&layout);
        int count = atoi(body.back().second.c_str());
        if (const fixGrpDef_t *grp = fixGrpDefOf(name.c_str())) {
            for (int i = 0; i < count; i++) {
                for (int f = 0; f < grp->nFld; f++) {
                    body.push_back({grp->fld[f].tag, line.substr(place, grp->fld[f].width)});
                    place += grp->fld[f].width;
                }
            }
        } else if (name == "F13" && count > 0) {
            body.push_back({96, line.substr(place, count)});
        }
        return fixText("U" + name, body);
    }

    Converter conv{profile};
};

TEST_F(RoundTrip, RecordsTheClientSendsComeBackByteForByte)
{
    for (const Record &r : sentRecords()) {
        std::string msg, back;
        ASSERT_GT(conv.toFix(r.name, r.line, msg), 0) << r.line;
        ASSERT_EQ((int)r.line.size(), conv.toRecord(r.name, msg, 1501, back)) << r.line;
        EXPECT_EQ(r.line, back.substr(0, r.line.size())) << r.name;
    }
}

TEST_F(RoundTrip, RecordsTheGatewaySendsComeBackByteForByte)
{
    for (const Record &r : receivedRecords()) {
        std::string back;
        int len = conv.toRecord(r.name, gatewayMessage(r.name, r.line), 1501, back);
        ASSERT_EQ((int)r.line.size(), len) << r.line;
        EXPECT_EQ(r.line, back.substr(0, len)) << r.name;
        // Also through the library's own encoder, for what it carries.
        std::string msg;
        EXPECT_GT(conv.toFix(r.name, r.line, msg), 0) << r.line;
    }
}

TEST_F(RoundTrip, UploadChunkSendsItsDataAndTheFixedPartComesBack)
{
    std::string data;
    for (int i = 0; i < 1600; i++)
        data += (char)(i % 256);
    std::string line = fileMessage("0103", "0000", "00001600" + data);
    std::string msg, back;
    ASSERT_GT(conv.toFix("F03", line, msg), 0);
    Fields fields = splitFix(msg);
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ((std::pair<int, std::string>{96, data}), fields[fields.size() - 2]);
    ASSERT_EQ(32, conv.toRecord("F03", msg, 1501, back));
    EXPECT_EQ(line.substr(0, 32), back.substr(0, 32));
}

} // namespace
