// korzgw converts records with its own code; the client library with its
// own. Both must agree on every record of the project's profile.
#include "stores/RecordConverter.h"

#include "ConvTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace korzgw;

namespace
{

const std::string kProfile = KORZ_SOURCE_DIR "/data/ziravor.ini";

bool isCountTag(int tag)
{
    return tag == 80090 || tag == 296 || tag == 382;
}

// A record line of the layout whose bytes differ column by column, with
// items behind the count column (4-byte firms for 382, group items else).
std::string sampleLine(const RecordLayout &layout, const std::string &funCode, int items,
                       size_t itemWidth)
{
    std::string line(layout.fixedLength(), ' ');
    for (const Column &c : layout.columns) {
        for (size_t i = 0; i < c.length; ++i)
            line[c.first + i] = static_cast<char>('A' + (c.tag * 7 + i) % 26);
        if (isCountTag(c.tag)) {
            char count[16];
            std::snprintf(count, sizeof count, "%0*d", static_cast<int>(c.length), items);
            line.replace(c.first, c.length, count);
        }
    }
    line.replace(0, 6, "02" + funCode);
    for (size_t i = 0; i < items * itemWidth; ++i)
        line += static_cast<char>('a' + i % 26);
    return line;
}

std::string frame(const std::string &msgType, const std::vector<FixField> &fields)
{
    std::string body = "35=" + msgType +
                       "\x01"
                       "49=korzMsgSvr\x01"
                       "56=KORZT011\x01"
                       "34=5\x01"
                       "52=20260310-01:30:05\x01";
    for (const FixField &f : fields)
        body += std::to_string(f.tag) + "=" + f.value + "\x01";
    return fixFrame(body);
}

std::vector<FixField> bodyOf(const std::string &msg)
{
    std::vector<FixField> out;
    for (const auto &f : convtest::splitFix(msg)) {
        if (f.first >= 375 || f.first == 55 || f.first == 117 || f.first == 131 || f.first == 201 ||
            f.first == 223 || f.first == 296 || f.first == 38)
            out.push_back({f.first, f.second});
    }
    return out;
}

TEST(LibraryConversionTest, KorzgwAndTheLibraryAgreeOnEveryRecordOfTheProfile)
{
    RecordLayouts layouts;
    std::string error;
    ASSERT_TRUE(layouts.loadFile(kProfile, error)) << error;
    ASSERT_TRUE(layouts.loadFields(KORZ_SOURCE_DIR "/data/layouts", error)) << error;
    RecordConverter korzgw(layouts);
    convtest::Converter library(kProfile);
    ASSERT_TRUE(library.loaded());

    int compared = 0;
    for (const std::string &name : layouts.names()) {
        SCOPED_TRACE(name);
        const bndConvMap_t *entry =
            getBndConvEntry(BND_MSG_TABLE, BND_BY_MSGTYPE, ("U" + name).c_str());
        if (!entry)
            continue; // the file channel's messages are not the message server's
        const RecordLayout *layout = layouts.find(name);
        const bool contra = layout->find(382) != nullptr;

        // The client sends: the library's body fields are korzgw's, and
        // korzgw reads the library's message back into the record.
        const std::string plain = sampleLine(*layout, entry->funcId, 0, 0);
        std::string msg, type, line;
        std::vector<FixField> fields;
        ASSERT_GT(library.toFix(name, plain, msg), 0);
        ASSERT_TRUE(korzgw.toFix(plain, type, fields, error)) << error;
        EXPECT_EQ(type, entry->MsgType);
        EXPECT_EQ(fields, bodyOf(msg));
        ASSERT_TRUE(korzgw.toRecord(type, bodyOf(msg), line, error)) << error;
        EXPECT_EQ(line, plain);
        if (contra) {
            const std::string firms = sampleLine(*layout, entry->funcId, 2, 4);
            ASSERT_GT(library.toFix(name, firms, msg), 0);
            ASSERT_TRUE(korzgw.toRecord(type, bodyOf(msg), line, error)) << error;
            EXPECT_EQ(line, firms);
        }

        // The client receives: korzgw's message, groups included, becomes
        // the same record in the library.
        const size_t width = korzgw.groupItemWidth(name);
        const std::string full = sampleLine(*layout, entry->funcId, width ? 2 : 0, width);
        ASSERT_TRUE(korzgw.toFix(full, type, fields, error)) << error;
        std::string record;
        int len = library.toRecord(name, frame(type, fields), 1500, record);
        ASSERT_GT(len, 0);
        EXPECT_EQ(record.substr(0, static_cast<size_t>(len)), full);
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

} // namespace
