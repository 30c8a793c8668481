/*
 * Drives the dealer group window's engine through GroupWindowEnv, which seeds dealer firm 1030,
 * the eight dealers 1010 to 1080 on every product and a Group.ini, then opens the engine. Each
 * test acts on the tabs by index (0 quote, 1 inquiry, 2 no-inquiry, going by the sections written)
 * and checks what the tab shows, what Group.ini holds afterwards, what the product objects hold
 * and which message boxes ScriptedMessageBoxes recorded. ProductClick switches the product whose
 * groups fill the tabs. Tests that loop over cases build a fresh environment for each case, since
 * each declaration rewrites the same Group.ini. Answers to questions are scripted with answer
 * before the call that asks.
 */
#include "GroupWindowSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/profile/ProfileMark.h"
#include "platform/Clock.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Message-box texts are compared as QString, so expected texts are converted from UTF-8 here
// rather than to Big5.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Keeps only records whose Code is "****" and renders them as "Name=Value"; these values carry no
// leading member count, so 同業=1,1050 in Group.ini shows as 同業=1050.
std::vector<std::string> names(const std::vector<TBrkGRPRec> &groups)
{
    std::vector<std::string> out;
    for (const TBrkGRPRec &g : groups)
        if (g.Code == "****")
            out.push_back(g.Name + "=" + g.Value);
    return out;
}

// w is opened inside each test; boxes records every message box shown while the test runs.
class GroupEngine : public ::testing::Test
{
  protected:
    GroupWindowEnv w;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(GroupEngine, OpeningShowsTheFirstQuoteGroupOfFra)
{
    // FRA, product 0, is active on opening; the quote tab lists its two Group.ini groups plus 全市場,
    // shows the first group's members, and its all list holds the eight sample dealers.
    BrokerGroupEngine &e = w.open();
    EXPECT_EQ(e.activeProduct(), 0);
    const GroupTabEngine &quote = e.tab(0);
    EXPECT_EQ(quote.groupItems,
              (std::vector<std::string>{b5("銀行"), b5("指定報價"), b5("全市場")}));
    EXPECT_EQ(quote.selected,
              (std::vector<std::string>{"1010 - " + b5("券商1010"), "1020 - " + b5("券商1020")}));
    EXPECT_EQ(quote.status, b5("組合〔銀行〕資料查詢成功！"));
    EXPECT_EQ(quote.all.size(), 8u);
    // The inquiry groups offer no whole market.
    EXPECT_EQ(e.tab(1).groupItems, (std::vector<std::string>{b5("主要")}));
    EXPECT_EQ(e.special().groupText, b5("暫停交易對象名單"));
    EXPECT_EQ(boxes.count(), 0);
}

// What a declaration writes into Group.ini and hands to the product objects.
TEST_F(GroupEngine, ADeclarationWritesTheGroupAndReloadsTheProducts)
{
    // Picks are row indexes into the dealers 1010 to 1080, so picks 1, 2, 3 give 1020, 1030, 1040
    // and the value written starts with the count, "3,1020,1030,1040". The inquiry case picks
    // every dealer but row 2, the own firm 1030, and is still written as a list, not "A".
    const struct {
        const char *name;
        int tab;
        std::vector<int> picks; // -1: add all
        const char *section;
        const char *value;
    } cases[] = {
        {"explicit list", 0, {1, 2, 3}, "FRA_QUOTATION_BROKER", "3,1020,1030,1040"},
        {"no-inquiry add all", 2, {-1}, "FRA_NO_INQUIRY_BROKER", "A"},
        {"inquiry whole market by selection",
         1,
         {0, 1, 3, 4, 5, 6},
         "FRA_INQUIRY_BROKER",
         "6,1010,1020,1040,1050,1060,1070"},
    };
    for (const auto &c : cases) {
        GroupWindowEnv env;
        ScriptedMessageBoxes scripted;
        BrokerGroupEngine &e = env.open();
        GroupTabEngine &t = e.tab(c.tab);
        e.ChangeTab(c.tab);
        t.Add();
        EXPECT_EQ(t.nameText, b5("未命名")) << c.name;
        t.SetNameText(b5("新組"));
        if (c.picks == std::vector<int>{-1})
            t.AddAll();
        else
            t.AddSelected(c.picks);
        // ProfileChanged is a global flag; clearing it here shows that this Declare is what set
        // it.
        ProfileChanged = false;
        t.Declare();
        EXPECT_EQ(env.value(c.section, "新組"), std::optional<std::string>(c.value)) << c.name;
        EXPECT_TRUE(ProfileChanged) << c.name;
        EXPECT_EQ(t.state(), GroupTabState::Idle) << c.name;
        EXPECT_EQ(t.status, b5("新增組合〔新組〕資料成功！")) << c.name;
        EXPECT_EQ(t.groupText, b5("新組")) << c.name;
        // The product object of the declared tab must hold the new group too, so the check does
        // not rest on Group.ini alone.
        const std::vector<TBrkGRPRec> &groups = c.tab == 0   ? env.env.fra.QuoteGroups
                                                : c.tab == 1 ? env.env.fra.InquiryGroups
                                                             : env.env.fra.NoInquiryGroups;
        const std::string v = c.value;
        // Product objects hold the value without its count: "3,1020,1030,1040" is cut after its
        // first comma to "1020,1030,1040", while "A" is kept whole.
        const std::string held = b5("新組") + "=" + (v == "A" ? v : v.substr(v.find(',') + 1));
        const std::vector<std::string> shown = names(groups);
        EXPECT_NE(std::find(shown.begin(), shown.end(), held), shown.end()) << c.name;
        // A declaration that succeeds shows no box; otherwise the last box text is printed with
        // the failure.
        EXPECT_EQ(scripted.count(), 0) << c.name << " " << scripted.lastText().toStdString();
    }
}

TEST_F(GroupEngine, ARenameDeletesTheOldKey)
{
    BrokerGroupEngine &e = w.open();
    GroupTabEngine &t = e.tab(0);
    // Modify starts from the shown group 銀行 with 1010 and 1020; row 7 adds 1080, so the renamed
    // group is written "3,1010,1020,1080" and the key 銀行 must be gone.
    t.Modify();
    ASSERT_EQ(t.state(), GroupTabState::Modifying);
    EXPECT_EQ(t.nameText, b5("銀行"));
    t.SetNameText(b5("銀行二"));
    t.AddSelected({7});
    t.Declare();
    EXPECT_EQ(w.value("FRA_QUOTATION_BROKER", "銀行"), std::nullopt);
    EXPECT_EQ(w.value("FRA_QUOTATION_BROKER", "銀行二"),
              std::optional<std::string>("3,1010,1020,1080"));
    EXPECT_EQ(t.status, b5("修改組合〔銀行二〕資料成功！"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(GroupEngine, AnIrsSectionInCapitalsIsUpdatedInPlace)
{
    BrokerGroupEngine &e = w.open();
    // Product 1 is IRS; its only quote group in Group.ini is 同業.
    e.ProductClick(1);
    GroupTabEngine &t = e.tab(0);
    EXPECT_EQ(t.groupText, b5("同業"));
    t.Add();
    t.SetNameText(b5("新組"));
    t.AddSelected({0});
    t.Declare();
    // The new key lands directly after 同業 inside the existing IRS_QUOTATION_BROKER section, with
    // CRLF line ends, and no section is added, so the sample's four sections stay four.
    const std::string ini = w.iniBytes();
    EXPECT_NE(
        ini.find("[IRS_QUOTATION_BROKER]\r\n" + b5("同業=1,1050\r\n") + b5("新組=1,1010\r\n")),
        std::string::npos)
        << ini;
    EXPECT_EQ(IniFile(w.groupIni()).sectionNames().size(), 4u);
    // The IRS object then holds both groups followed by 全市場=A.
    EXPECT_EQ(names(w.irs.QuoteGroups),
              (std::vector<std::string>{b5("同業=1050"), b5("新組=1010"), b5("全市場=A")}));
}

TEST_F(GroupEngine, MembersStayWithinTheTabsLimits)
{
    // A quote group of 300 dealers takes no 301st.
    w.env.fra.Brokers = sampleBrokers(301, 1000, 1);
    BrokerGroupEngine &e = w.open();
    GroupTabEngine &quote = e.tab(0);
    quote.Add();
    std::vector<int> all(301);
    for (int i = 0; i < 301; ++i)
        all[size_t(i)] = i;
    // All 301 rows are picked at once: 300 are taken and a single box reports the limit, not one
    // box per extra dealer.
    quote.AddSelected(all);
    EXPECT_EQ(quote.selected.size(), 300u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), q("報價組合之券商不可超過300個！"));
    quote.Cancel();

    // Eight dealers selected on the inquiry tab, the own firm (1030) third.
    boxes.clear();
    e.ProductClick(1);
    GroupTabEngine &inquiry = e.tab(1);
    e.ChangeTab(1);
    inquiry.Add();
    // Row 2 (1030) is refused with the own-firm box, and of the seven left only the first six are
    // taken, 1010, 1020, 1040, 1050, 1060 and 1070, so 1040 sits third; the own-firm box comes
    // before the limit box.
    inquiry.AddSelected({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(inquiry.selected.size(), 6u);
    EXPECT_EQ(inquiry.selected[2].substr(0, 4), "1040");
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].request.text, q("詢價組合券商不可包含自己所在交易商！"));
    EXPECT_EQ(boxes.shown()[1].request.text, q("詢價組合之交易商不可超過6個！"));
}

// When a group is written as "A" and when as the list of every dealer.
TEST_F(GroupEngine, TheWholeMarketMark)
{
    // A step acts on e.tab(tab); 'n' and 't' also make that tab current, while the other letters
    // act on it without switching. A letter not listed does nothing.
    struct Step {
        int tab;
        // n new, a add all, s add selected, d double-click all, r remove
        // selected, c cancel, t tab shown
        char what;
        std::vector<int> rows;
    };
    // In these cases the quote tab writes "A" only for a group completed by double-clicking the
    // last dealer; adding all or selecting all eight rows writes the full list of eight. A member
    // removed after the mark, or a whole-market add on another tab or before a cancel, must not
    // leave the quote group marked.
    const struct {
        const char *name;
        std::vector<Step> steps;
        int declaredTab;
        const char *section;
        const char *value;
    } cases[] = {
        {"quote add all",
         {{0, 'n', {}}, {0, 'a', {}}},
         0,
         "FRA_QUOTATION_BROKER",
         "8,1010,1020,1030,1040,1050,1060,1070,1080"},
        {"quote completed by double-click",
         {{0, 'n', {}}, {0, 's', {0, 1, 2, 3, 4, 5, 6}}, {0, 'd', {7}}},
         0,
         "FRA_QUOTATION_BROKER",
         "A"},
        {"quote selection of all",
         {{0, 'n', {}}, {0, 's', {0, 1, 2, 3, 4, 5, 6, 7}}},
         0,
         "FRA_QUOTATION_BROKER",
         "8,1010,1020,1030,1040,1050,1060,1070,1080"},
        {"no-inquiry add all", {{2, 'n', {}}, {2, 'a', {}}}, 2, "FRA_NO_INQUIRY_BROKER", "A"},
        {"marked, then a member removed",
         {{0, 'n', {}}, {0, 's', {0, 1, 2, 3, 4, 5, 6}}, {0, 'd', {7}}, {0, 'r', {0}}},
         0,
         "FRA_QUOTATION_BROKER",
         "7,1020,1030,1040,1050,1060,1070,1080"},
        {"a quote group of two while the no-inquiry tab adds all",
         {{0, 'n', {}}, {0, 's', {0, 4}}, {2, 'n', {}}, {2, 'a', {}}, {0, 't', {}}},
         0,
         "FRA_QUOTATION_BROKER",
         "2,1010,1050"},
        {"cancel, then a new quote group of two",
         {{2, 'n', {}}, {2, 'a', {}}, {2, 'c', {}}, {0, 'n', {}}, {0, 's', {0, 4}}},
         0,
         "FRA_QUOTATION_BROKER",
         "2,1010,1050"},
    };
    for (const auto &c : cases) {
        GroupWindowEnv env;
        ScriptedMessageBoxes scripted;
        BrokerGroupEngine &e = env.open();
        // Steps run in order on one engine, so each acts on the state the earlier ones left.
        for (const Step &s : c.steps) {
            GroupTabEngine &t = e.tab(s.tab);
            switch (s.what) {
            case 'n':
                e.ChangeTab(s.tab);
                t.Add();
                break;
            case 'a':
                t.AddAll();
                break;
            case 's':
                t.AddSelected(s.rows);
                break;
            case 'd':
                t.DoubleClickAll(s.rows);
                break;
            case 'r':
                t.RemoveSelected(s.rows);
                break;
            case 't':
                e.ChangeTab(s.tab);
                break;
            case 'c':
                t.Cancel();
                break;
            }
        }
        // Every case names its group 全體 and declares it on declaredTab, whichever tab was last
        // acted on.
        GroupTabEngine &t = e.tab(c.declaredTab);
        t.SetNameText(b5("全體"));
        t.Declare();
        EXPECT_EQ(env.value(c.section, "全體"), std::optional<std::string>(c.value)) << c.name;
    }
}

// The reserved names on each tab: adding, modifying to and from, deleting.
TEST_F(GroupEngine, ReservedNames)
{
    const struct {
        int tab;
        char action; // a add as, m modify to, f modify from, d delete
        const char *name;
        const char *box; // "" nothing refused
    } cases[] = {
        {0, 'a', "全市場", "組合:[全市場]不可新增！"},
        {1, 'a', "全市場", "組合:[全市場]不可新增！"},
        {2, 'a', "暫停交易對象名單", "組合:[暫停交易對象名單]不可新增！"},
        {0, 'm', "暫停交易對象名單", "不可修改成[暫停交易對象名單]！"},
        {1, 'm', "全市場", "不可修改成[全市場]！"},
        {2, 'm', "全市場", "不可修改成[全市場]！"},
        {0, 'f', "全市場", "組合〔全市場〕不可修改!"},
        {1, 'f', "全市場", "組合:[全市場]不可修改!"},
        {2, 'f', "全市場", "組合:[全市場]不可修改!"},
        {0, 'f', "指定報價", "組合〔指定報價〕不可修改!"},
        {0, 'd', "全市場", "組合:[全市場]不可刪除！"},
        {1, 'd', "全市場", "組合:[全市場]不可刪除！"},
        {2, 'd', "全市場", "組合:[全市場]不可刪除！"},
        {0, 'd', "指定報價", "組合〔指定報價〕不可刪除!"},
        {0, 'a', "指定報價", ""},
        {1, 'a', "指定報價", ""},
    };
    for (const auto &c : cases) {
        GroupWindowEnv env;
        ScriptedMessageBoxes scripted;
        BrokerGroupEngine &e = env.open();
        GroupTabEngine &t = e.tab(c.tab);
        e.ChangeTab(c.tab);
        const std::string before = env.iniBytes();
        const std::string what = std::to_string(c.tab) + c.action + " " + c.name;
        if (c.action == 'a' || c.action == 'm') {
            if (c.action == 'a')
                t.Add();
            else
                t.Modify();
            t.AddSelected({0});
            t.SetNameText(b5(c.name));
            scripted.answer(mrOk); // "指定報價" exists on the quote tab
            t.Declare();
        } else {
            // For modify-from and delete the reserved group is first made the shown group, and the
            // action is then refused on it.
            t.SetGroupText(b5(c.name));
            if (c.action == 'f')
                t.Modify();
            else
                t.Delete();
        }
        // A refusal shows exactly one box and leaves Group.ini byte for byte as it was.
        if (*c.box) {
            ASSERT_EQ(scripted.count(), 1) << what;
            EXPECT_EQ(scripted.lastText(), q(c.box)) << what;
            EXPECT_EQ(env.iniBytes(), before) << what;
            if (c.action == 'a' || c.action == 'm') {
                // After a refused name the name box offers the name with "1" appended, e.g. 全市場
                // becomes 全市場1.
                EXPECT_EQ(t.nameText, b5(c.name) + "1") << what;
                // The name as it now stands is taken, when it fits the name box.
                t.Declare();
                const std::string next = std::string(c.name) + "1";
                // The retry is written only when it fits in 10 Big5 bytes: 全市場1 is 3×2+1 = 7 bytes
                // and is taken, while 暫停交易對象名單1 is 8×2+1 = 17 bytes and meets the length refusal.
                if (b5(next.c_str()).size() <= 10)
                    EXPECT_TRUE(
                        env.value(GroupSection(env.env.fra.ProductName, t.texts().kind).c_str(),
                                  next.c_str()))
                        << what;
                else
                    EXPECT_EQ(scripted.lastText(), q("組合名稱不可超過10個位元組！")) << what;
            } else {
                // A refused modify-from or delete leaves the tab idle, not in an edit.
                EXPECT_EQ(t.state(), GroupTabState::Idle) << what;
            }
        } else {
            // Adding 指定報價 is accepted on both tabs; on the quote tab it already exists, and the
            // scripted OK answers the replace question.
            EXPECT_EQ(t.status, b5("新增組合〔") + b5(c.name) + b5("〕資料成功！")) << what;
        }
    }
}

// A group name becomes a key of Group.ini: what would break its line is refused.
TEST_F(GroupEngine, NameCharactersThatWouldBreakTheFileAreRefused)
{
    const struct {
        std::string name;
        const char *box; // "" taken
    } cases[] = {
        {"a=b", "組合名稱不可包含字元「=」！"},
        {"[x", "組合名稱不可包含字元「[」！"},
        {"x]", "組合名稱不可包含字元「]」！"},
        {"x;y", "組合名稱不可包含字元「;」！"},
        {"x\ny", "組合名稱不可包含換行字元！"},
        {"x\ty", "組合名稱不可包含字元「0x09」！"},
        {"x\x7fy", "組合名稱不可包含字元「0x7F」！"},
        {"12345678901", "組合名稱不可超過10個位元組！"},
        // The second bytes of these characters are "[", "]" and a backslash.
        {b5("久也包"), ""},
        {b5("許功蓋"), ""},
    };
    for (const auto &c : cases) {
        GroupWindowEnv env;
        ScriptedMessageBoxes scripted;
        BrokerGroupEngine &e = env.open();
        GroupTabEngine &t = e.tab(0);
        const std::string before = env.iniBytes();
        t.Add();
        t.AddSelected({0});
        t.SetNameText(c.name);
        t.Declare();
        if (*c.box) {
            EXPECT_EQ(scripted.lastText(), q(c.box)) << c.name;
            // A refused name keeps the tab in Adding so it can be corrected, and Group.ini is
            // untouched.
            EXPECT_EQ(t.state(), GroupTabState::Adding) << c.name;
            EXPECT_EQ(env.iniBytes(), before) << c.name;
        } else {
            // These Big5 names pass although a second byte equals "[" or "]", so the character
            // checks go by whole double-byte characters, not single bytes.
            EXPECT_EQ(scripted.count(), 0) << c.name;
            // c.name is already Big5, so IniFile is read directly instead of through env.value,
            // which converts from UTF-8.
            EXPECT_EQ(IniFile(env.groupIni()).value("FRA_QUOTATION_BROKER", c.name),
                      std::optional<std::string>("1,1010"))
                << c.name;
        }
    }
}

TEST_F(GroupEngine, CancellingTheReplaceQuestionWritesNothing)
{
    BrokerGroupEngine &e = w.open();
    GroupTabEngine &t = e.tab(0);
    // Modify on 銀行 plus row 5 (1060); declaring under the existing name asks whether to replace
    // 銀行.
    t.Modify();
    t.AddSelected({5});
    const std::string before = w.iniBytes();
    boxes.answer(mrCancel);
    t.Declare();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), q("組合銀行已存在！是否取代"));
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_EQ(w.iniBytes(), before);
    // Cancel on the warning writes nothing, ends the edit and restores the shown group's two
    // members.
    EXPECT_EQ(t.state(), GroupTabState::Idle);
    EXPECT_EQ(t.status, b5("取消成功..."));
    EXPECT_EQ(t.selected.size(), 2u);

    // OK replaces it.
    t.Modify();
    t.AddSelected({5});
    boxes.answer(mrOk);
    // OK writes the three members as "3,1010,1020,1060".
    t.Declare();
    EXPECT_EQ(w.value("FRA_QUOTATION_BROKER", "銀行"),
              std::optional<std::string>("3,1010,1020,1060"));
}

TEST_F(GroupEngine, AFailedWriteOrDeletionLeavesTheTabAsItWas)
{
    BrokerGroupEngine &e = w.open();
    GroupTabEngine &t = e.tab(1);
    e.ChangeTab(1);
    t.Add();
    t.SetNameText(b5("新組"));
    t.AddSelected({0});
    const std::string status = t.status;
    // Group.ini cannot be written: a folder stands in its place.
    QFile::remove(QString::fromStdString(w.groupIni()));
    QDir().mkpath(QString::fromStdString(w.groupIni()));
    ProfileChanged = false;
    t.Declare();
    // The failed Declare keeps the whole edit: still Adding, same status, the one member, no
    // change time, ProfileChanged unset.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(q("組合〔新組〕申報失敗")))
        << boxes.lastText().toStdString();
    EXPECT_EQ(t.state(), GroupTabState::Adding);
    EXPECT_EQ(t.status, status);
    EXPECT_EQ(t.selected.size(), 1u);
    EXPECT_FALSE(ProfileChanged);
    EXPECT_TRUE(t.changeTime.empty());

    // Cancel ends the add so Delete acts on the shown group 主要; the three boxes are the failed
    // declare, the delete question answered Yes, and the failed delete.
    t.Cancel();
    boxes.answer(mrYes);
    t.Delete();
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.lastText().startsWith(q("組合〔主要〕刪除失敗")))
        << boxes.lastText().toStdString();
    // After the failed delete the tab goes idle with the cancel status, not a success status.
    EXPECT_EQ(t.state(), GroupTabState::Idle);
    EXPECT_EQ(t.status, b5("取消成功..."));
    EXPECT_FALSE(ProfileChanged);
}

TEST_F(GroupEngine, DeletingAGroupAsksAndShowsTheFirstGroupAfterwards)
{
    // The fixed clock makes the change time known: 2014 is written as year 103 (2014 − 1911) in
    // "103/04/16 09:05:03".
    ScopedClock clock(QDateTime(QDate(2014, 4, 16), QTime(9, 5, 3)));
    BrokerGroupEngine &e = w.open();
    GroupTabEngine &t = e.tab(2);
    e.ChangeTab(2);
    // The no-inquiry tab shows 拒絕, its only group in Group.ini; answering No keeps it.
    boxes.answer(mrNo);
    t.Delete();
    EXPECT_EQ(boxes.lastText(), q("確定刪除組合[拒絕]嗎??"));
    EXPECT_TRUE(w.value("FRA_NO_INQUIRY_BROKER", "拒絕"));
    boxes.answer(mrYes);
    t.Delete();
    EXPECT_EQ(w.value("FRA_NO_INQUIRY_BROKER", "拒絕"), std::nullopt);
    EXPECT_EQ(t.status, b5("刪除組合〔拒絕〕資料成功！"));
    // After deletion the tab shows its first group, 全市場, with all eight dealers.
    EXPECT_EQ(t.groupText, b5("全市場"));
    EXPECT_EQ(t.selected.size(), 8u);
    EXPECT_EQ(t.changeTime, "103/04/16 09:05:03");
}

TEST_F(GroupEngine, CopyAndPrintOfATab)
{
    ScopedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    BrokerGroupEngine &e = w.open();
    e.ChangeTab(2);
    // Copy text separates lines with CR alone; tab 3 gives neither copy text nor print lines.
    EXPECT_EQ(e.CopyText(2),
              b5("交易商群組設定-不接受詢價組合\r組合名稱：\t拒絕\r債券：\r1060 - 券商1060\r"
                 "不被詢價組合：\t\r"));
    EXPECT_EQ(e.CopyText(3), "");
    EXPECT_TRUE(e.PrintLines(3).empty());

    GroupTabEngine &t = e.tab(0);
    t.Add();
    t.SetNameText("seven");
    t.AddSelected({0, 1, 2, 3, 4, 5, 6});
    t.Declare();
    const std::vector<std::string> p = e.PrintLines(0);
    ASSERT_EQ(p.size(), 13u);
    EXPECT_EQ(p[0], std::string(40, ' ') + b5("交易商群組設定-報價組合"));
    EXPECT_EQ(p[3], std::string(75, ' ') + b5("列表日期：") + "2026/03/02");
    EXPECT_EQ(p[6], b5("組合名稱：") + "seven");
    const std::string entry = fitBig5("1010 - " + b5("券商1010"), 30);
    EXPECT_EQ(p[8].substr(0, 30), entry);
    EXPECT_EQ(p[8].size(), 90u);
    EXPECT_EQ(p[9].size(), 90u);
    EXPECT_EQ(p[10], fitBig5("1070 - " + b5("券商1070"), 30));
    EXPECT_EQ(p[11], std::string(95, '='));
    EXPECT_EQ(p[12], b5("資料變更時間："));
}

TEST_F(GroupEngine, AProductSwitchEndsEveryEditAndShowsTheTabLastActedOn)
{
    BrokerGroupEngine &e = w.open();
    e.tab(0).Add();
    e.tab(0).AddSelected({0, 1});
    e.ChangeTab(2);
    e.tab(2).Add();
    // Both the quote add with two members and the no-inquiry add are still open when product 3 is
    // clicked.
    e.ProductClick(3);
    EXPECT_EQ(e.activeProduct(), 3);
    EXPECT_EQ(e.tab(0).state(), GroupTabState::Idle);
    // The quote tab's pending selection is dropped, and the no-inquiry tab shows 全市場 with the
    // eight dealers.
    EXPECT_TRUE(e.tab(0).selected.empty());
    EXPECT_EQ(e.tab(2).state(), GroupTabState::Idle);
    EXPECT_EQ(e.tab(2).groupText, b5("全市場"));
    EXPECT_EQ(e.tab(2).selected.size(), 8u);
    EXPECT_EQ(e.special().downloadCode(), "033");
    EXPECT_EQ(e.special().uploadCode(), "032");
}

// An add or modify is work while declaring it would write another group than
// the one it began with: another name, other members in any order; typed
// back, it is none.
TEST_F(GroupEngine, AnEditIsWorkWhileItWouldDeclareAnotherGroup)
{
    // The steps share one modify of 銀行 and run in order, so each expectation is about the edit as
    // all steps so far have left it.
    BrokerGroupEngine &e = w.open();
    GroupTabEngine &quote = e.tab(0); // 銀行: 1010, 1020 of eight
    const struct {
        const char *step;
        std::function<void()> run;
        bool work;
    } steps[] = {
        {"begun", [&] { quote.Modify(); }, false},
        {"renamed", [&] { quote.SetNameText(b5("銀行二")); }, true},
        {"named back, with a blank", [&] { quote.SetNameText(b5("銀行 ")); }, false},
        {"1010 removed", [&] { quote.RemoveSelected({0}); }, true},
        {"1010 added back, now last", [&] { quote.AddSelected({0}); }, false},
        {"1030 added", [&] { quote.AddSelected({2}); }, true},
        {"1030 removed", [&] { quote.RemoveSelected({2}); }, false},
    };
    for (const auto &s : steps) {
        s.run();
        EXPECT_EQ(quote.editChanged(), s.work) << s.step;
    }
}
