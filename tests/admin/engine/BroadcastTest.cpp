/*
 * Checks how bulletin-file lines are cut into fields, how category and product codes map to texts,
 * how lines group into announcements with the highest serial first, and BroadcastEngine, which
 * reloads the file on the query button or an announcement command. The fixture creates the system
 * data directory, writes the file through write() and keeps the engine between the frame's
 * registration and unregistration. Reloads keep the chosen announcement by serial, and a missing
 * or empty file keeps the rows already shown.
 */
#include "../../desks/DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/BroadcastEngine.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// A line of Bulletin.dat: serial, line, category, product, date, eight bytes
// nobody reads, the mark and the text padded to 60.
std::string line(const char *serial, const char *no, const char *category, const char *product,
                 const char *date, const char *mark, const std::string &text)
{
    std::string t = text;
    t.resize(60, ' ');
    // Widths are 4, 2, 2, 3, 8, 8, 4 and 60, so a full line is 91 characters before the CRLF.
    return std::string(serial) + no + category + product + date + "        " + mark + t;
}

std::string text60(const char *utf8)
{
    // Padded to 60 to match the text field as it is read back.
    std::string t = big5(utf8);
    t.resize(60, ' ');
    return t;
}

} // namespace

TEST(BulletinFile, CategoryAndProductTexts)
{
    // Codes 1 to 6 and 99 have texts, and " 1" is taken as "01"; other numeric-looking codes such
    // as "07", "7 " and "-1" come back unchanged, while blank, empty or non-numeric codes give the
    // "other" text.
    const struct {
        const char *code, *text;
    } categories[] = {{"01", "開始交易"}, {" 1", "開始交易"}, {"02", "停止交易"},
                      {"03", "恢復交易"}, {"04", "終止交易"}, {"05", "交易商"},
                      {"06", "其他"},     {"99", "緊急公告"}, {"07", "07"},
                      {"7 ", "7 "},       {"  ", "其他"},     {"", "其他"},
                      {"ab", "其他"},     {"-1", "-1"}};
    for (const auto &c : categories)
        EXPECT_EQ(CategoryText(c.code), big5(c.text)) << c.code;
    // Only the exact uppercase three-letter codes map; anything else gives an empty text.
    const struct {
        const char *code, *text;
    } products[] = {{"FRA", "遠期利率"},   {"IRS", "利率交換"}, {"FOR", "債券遠期"},
                    {"OPT", "債券選擇權"}, {"fra", ""},         {"FR", ""},
                    {"   ", ""},           {"XYZ", ""}};
    for (const auto &p : products)
        EXPECT_EQ(ProductText(p.code), big5(p.text)) << p.code;
}

TEST(BulletinFile, AShortLineGivesShortFields)
{
    // Fields are cut at fixed offsets and come back shorter, not padded, when the line ends early,
    // so the category keeps its one remaining character.
    const BulletinLine l = ReadBulletinLine("0002010");
    EXPECT_EQ(l.serial, "0002");
    EXPECT_EQ(l.line, "01");
    EXPECT_EQ(l.category, "0");
    EXPECT_EQ(l.product, "");
    EXPECT_EQ(l.text, "");
    // The fields before the mark take 27 characters and the mark 4, so cutting at 40 leaves the
    // text 9 of its padding blanks.
    const BulletinLine m =
        ReadBulletinLine(line("0002", "01", "01", "FRA", "20260302", "A001", "").substr(0, 40));
    EXPECT_EQ(m.mark, "A001");
    EXPECT_EQ(m.text, std::string(9, ' '));
}

TEST(BulletinFile, LinesMakeAnnouncementsNewestFirst)
{
    const std::string s2l1 =
        line("0002", "01", "01", "FRA", "20260301", "    ", big5("遠期利率開始交易"));
    const std::string s2l2 = line("0002", "02", "06", "IRS", "20260302", "U002", big5("第二行"));
    const std::string s5 = line("0005", "01", "99", "OPT", "20260305", "U005", big5("緊急"));
    const std::string s10 = line("0010", "02", "  ", "XYZ", "20260310", "    ", "no subject");
    // Line 2 of serial 2 before its line 1; serial 10 sorts above 5 as a number.
    const std::vector<Announcement> rows = BuildAnnouncements({s2l2, s5, "", s2l1, s10});
    ASSERT_EQ(rows.size(), 3u); // serials 10, 5, 2; the empty line is none
    const struct {
        const char *serial, *date, *category, *product, *mark;
        std::string subject, fullText;
    } expected[] = {
        {"0010", "20260310", "其他", "", "    ", "", text60("no subject") + "\r\n"},
        {"0005", "20260305", "緊急公告", "債券選擇權", "U005", text60("緊急"),
         text60("緊急") + "\r\n"},
        // Date, category, product and mark of the last line; subject of line 01.
        {"0002", "20260302", "其他", "利率交換", "U002", text60("遠期利率開始交易"),
         text60("遠期利率開始交易") + "\r\n" + text60("第二行") + "\r\n"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].serial);
        EXPECT_EQ(rows[i].serial, expected[i].serial);
        EXPECT_EQ(rows[i].date, expected[i].date);
        EXPECT_EQ(rows[i].category, big5(expected[i].category));
        EXPECT_EQ(rows[i].product, big5(expected[i].product));
        EXPECT_EQ(rows[i].mark, expected[i].mark);
        EXPECT_EQ(rows[i].subject, expected[i].subject);
        EXPECT_EQ(rows[i].fullText, expected[i].fullText);
    }
}

namespace
{

class BroadcastEngineTest : public ::testing::Test
{
  protected:
    BroadcastEngineTest()
    {
        // Created so write() can open the file in the system data directory.
        QDir().mkpath(QString::fromStdString(env.ap->GetSystemDataDir()));
        frame.Register();
    }
    ~BroadcastEngineTest() override
    {
        engine.reset();
        frame.Unregister();
    }
    static FrameSpec spec()
    {
        FrameSpec s;
        s.tag = 99;
        return s;
    }
    void write(const std::vector<std::string> &lines) const
    {
        // Truncated on each call so the file holds exactly these lines, each ending in CRLF; an
        // empty list leaves an empty file.
        std::ofstream f(BroadcastEngine::FilePath(), std::ios::binary | std::ios::trunc);
        for (const std::string &l : lines)
            f << l << "\r\n";
    }
    std::vector<std::string> serials() const
    {
        std::vector<std::string> out;
        for (const Announcement &a : engine->rows())
            out.push_back(a.serial);
        return out;
    }
    // The announcement command carries no body; it only makes the engine reload the file.
    void announce() { frame.ReceiveDispatchData(cmAnnouncement, std::string()); }

    LoggedInDealer env;
    MessageSink own;
    DeskFrame frame{spec(), own.Handle()};
    ScriptedMessageBoxes boxes;
    int changes = 0;
    // Declared after the frame so the engine is built with it already in place.
    std::unique_ptr<BroadcastEngine> engine =
        std::make_unique<BroadcastEngine>(frame, [this] { ++changes; });
};

std::string subjectLine(const char *serial, const char *product = "FRA")
{
    return line(serial, "01", "01", product, "20260302", "    ", std::string("subject ") + serial);
}

} // namespace

TEST_F(BroadcastEngineTest, TheChosenSerialStaysChosenOverAReload)
{
    EXPECT_EQ(engine->status(), big5("市場公告資料"));
    write({subjectLine("0001"), subjectLine("0002"), subjectLine("0003")});
    engine->btnQueryClick();
    // Rows list the highest serial first and the first row is chosen with its text shown.
    EXPECT_EQ(serials(), (std::vector<std::string>{"0003", "0002", "0001"}));
    EXPECT_EQ(engine->chosenRow(), 0);
    EXPECT_EQ(engine->status(), big5("市場公告資料查詢成功"));
    EXPECT_EQ(engine->text(), text60("subject 0003") + "\r\n");

    // Serial 4 arrives: serial 3 stays chosen, now on row 2.
    write({subjectLine("0001"), subjectLine("0002"), subjectLine("0003"), subjectLine("0004")});
    announce();
    EXPECT_EQ(engine->rows().size(), 4u);
    // The chosen serial is followed to its new row rather than kept at the old index.
    EXPECT_EQ(engine->chosenRow(), 1);
    EXPECT_EQ(engine->chosenSerial(), "0003");

    engine->SelectRow(2);
    EXPECT_EQ(engine->chosenSerial(), "0002");
    EXPECT_EQ(engine->text(), text60("subject 0002") + "\r\n");
    // Serial 2 is gone: row 1.
    write({subjectLine("0003"), subjectLine("0004")});
    announce();
    // When the chosen serial disappears, the first row is chosen.
    EXPECT_EQ(engine->chosenRow(), 0);
    EXPECT_EQ(engine->chosenSerial(), "0004");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BroadcastEngineTest, AReloadReplacesEveryCell)
{
    write({subjectLine("0001", "IRS")});
    engine->btnQueryClick();
    EXPECT_EQ(engine->rows()[0].product, big5("利率交換"));
    write({subjectLine("0001", "ZZZ")});
    engine->btnQueryClick();
    ASSERT_EQ(engine->rows().size(), 1u);
    // A reload rewrites every cell, so the unknown product clears the earlier text.
    EXPECT_EQ(engine->rows()[0].product, "");
}

TEST_F(BroadcastEngineTest, AMissingOrEmptyFileKeepsTheRows)
{
    engine->btnQueryClick();
    // A missing file gives only a status line, no box.
    EXPECT_EQ(engine->status(), big5("公告檔不存在 !"));
    EXPECT_TRUE(engine->rows().empty());

    write({subjectLine("0001"), subjectLine("0002")});
    engine->btnQueryClick();
    engine->SelectRow(1);
    QFile::remove(QString::fromStdString(BroadcastEngine::FilePath()));
    announce();
    EXPECT_EQ(engine->status(), big5("公告檔不存在 !"));
    EXPECT_EQ(serials(), (std::vector<std::string>{"0002", "0001"}));
    // A vanished file on reload keeps both the rows and the chosen row.
    EXPECT_EQ(engine->chosenRow(), 1);
    EXPECT_EQ(boxes.count(), 0);

    write({});
    engine->btnQueryClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無公告資料"));
    EXPECT_EQ(serials(), (std::vector<std::string>{"0002", "0001"}));
    EXPECT_EQ(engine->chosenRow(), 1);
    // An empty file shows a box yet keeps the rows and the chosen row, and the status still
    // reports success.
    EXPECT_EQ(engine->status(), big5("市場公告資料查詢成功"));

    // Clear empties both the rows and the shown text.
    engine->Clear();
    EXPECT_TRUE(engine->rows().empty());
    EXPECT_EQ(engine->text(), "");
}
