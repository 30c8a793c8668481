// The IRS deal query window on the offscreen platform: tag, caption and the
// thirteen columns, the limits per tenor in cboQuota (refilled by every
// reply, a line chosen with the keys goes into the copy), and the close
// notice.
#include "CutTexts.h"
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/products/TIrs.h"
#include "core/text/CommandCodes.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Makes s exactly n bytes: resize pads a shorter string with spaces and cuts a longer one, so
// every fixed-width field built below keeps its width.
std::string irsQueryPad(const std::string &s, size_t n)
{
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

// SetUp points the globals IrsObj, UserTable and UserQuota at the fixture's own members and writes
// the two download files before the window opens; TearDown sets the globals back to null once the
// window is gone.
class IrsTransactionQueryWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.user.UserName = big5("王大明");
        env.user.UserNumber = "10001";
        env.ap->Today = "20261214";
        env.ap->BrokerList = {"0002=" + big5("大華證券")};
        IrsObj = &irs;
        UserTable = &users;
        UserQuota = &quota;
        // Quotas of indexes 3 to 8 (10 000 yuan): 30, 25, 20, 15, 10 and 5 億.
        std::string q = "000110001dealer1 " + irsQueryPad(big5("王大明"), 10);
        // Nine slots, each holding its value twice as 12 zero-padded digits, e.g. 300000 becomes
        // 000000300000000000300000; slots 0 to 2 stay zero.
        for (long long v :
             {0LL, 0LL, 0LL, 300000LL, 250000LL, 200000LL, 150000LL, 100000LL, 50000LL}) {
            char slot[32];
            std::snprintf(slot, sizeof slot, "%012lld%012lld", v, v);
            q += slot;
        }
        quota.Lines = {q};
        // The UXX user line is a 20-byte id field with 0001, user number 10001, a 16-byte login
        // and a 10-byte name, all padded to 111 bytes and ended by CRLF.
        write("UXX", irsQueryPad(irsQueryPad("0001", 20) + "10001" + irsQueryPad("dealer1", 16) +
                                     irsQueryPad(big5("王大明"), 10),
                                 111) +
                         "\r\n");
        // One 541 deal line; the test below expects due date 2028/12/14 and a term of 2年0月 from
        // it, with Today set to 20261214.
        write("541", "0001Q0001" + irsQueryPad(big5("王大明"), 10) + std::string(8, ' ') +
                         "093000  020020281214B   001.8500   5.00 0002" + std::string(10, ' ') +
                         "T0007000001" + irsQueryPad("Taibor", 15) + "\r\n");
        area.resize(1200, 500);
        area.show();
        Form::setMdiArea(&area);
        window = new TfrmIrsTransactionQuery();
        ASSERT_TRUE(window->registered());
        window->Show();
    }
    void TearDown() override
    {
        // The window is closed and its deferred delete is run while the globals still point at the
        // fixture's members; only then are they cleared.
        if (window)
            window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        UserTable = nullptr;
        UserQuota = nullptr;
        IrsObj = nullptr;
    }
    // An ASSERT failing here returns from this helper only, not from the test that called it.
    void write(const std::string &code, const std::string &bytes)
    {
        QFile f(QString::fromStdString(env.ap->GetDownLoadDir() + code));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    void dispatch(int code, const std::string &text)
    {
        SendMessage(window->Handle(), WM_DISPATCHDATA, code, text);
    }
    // A reply record: function code, 0000, the frame's key, time 093000, a four-digit error code
    // and the body; error 0000 is a success and 0001 is used below for a reply without deals.
    std::string reply(const char *fn, const char *error, const char *body) const
    {
        return std::string(fn) + "0000" + window->deskFrame().Key() + "093000" + error + body;
    }
    // The user table's reply and its file come before the deals' reply and file, so the grid is
    // filled after the users are known; the tests expect two downloads, 541 second.
    void loadDeals()
    {
        dispatch(cmTCPData, reply("0594", "0000", "UXX"));
        dispatch(cmFileDone, "0000UXX");
        dispatch(cmTCPData, reply("0541", "0000", "541"));
        dispatch(cmFileDone, "0000541");
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0))};
    DeskDownloads transfers;
    TIrs irs;
    TUserTable users;
    TUserQuota quota;
    QMdiArea area;
    QPointer<TfrmIrsTransactionQuery> window;
};

} // namespace

TEST_F(IrsTransactionQueryWindowTest, TheDealsAndTheLimitsPerTenor)
{
    EXPECT_EQ(window->Tag(), 205);
    EXPECT_EQ(window->Caption(), QString::fromUtf8("利率交換-成交狀況查詢)"));
    EXPECT_EQ(window->lblLimit, nullptr);
    ASSERT_NE(window->cboQuota, nullptr);
    EXPECT_EQ(window->cboQuota->count(), 0);
    loadDeals();
    // Six lines appear only after loading: 300000 units of 10 000 yuan are 3 000 000 000 yuan,
    // shown as 30 億.
    ASSERT_EQ(transfers.downloads.size(), 2u);
    EXPECT_EQ(transfers.downloads[1].FileCode, "541");
    // The last record sent is a 0540 query whose bytes from 22 on are the id 0001 and user number
    // 10001.
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0540");
    EXPECT_EQ(main.lastRecord().substr(22), "000110001");
    TRoseColoredGrid *g = window->ShowGrid;
    ASSERT_EQ(g->ColCount(), 13);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(1, 0), big5("到期日"));
    EXPECT_EQ(g->Cells(1, 1), "2028/12/14");
    EXPECT_EQ(g->AlignCol(1), taRightJustify);
    EXPECT_EQ(g->Cells(6, 1), big5("2年0月"));
    EXPECT_EQ(g->Cells(10, 1), "5.0");
    EXPECT_GT(g->ColWidths(7), 6); // 連結指標 sized to its text

    QStringList lines;
    for (int i = 0; i < window->cboQuota->count(); ++i)
        lines << window->cboQuota->itemText(i);
    EXPECT_EQ(lines,
              (QStringList{
                  QString::fromUtf8("一年期         30"), QString::fromUtf8("二年期         25"),
                  QString::fromUtf8("三年期         20"), QString::fromUtf8("四年期         15"),
                  QString::fromUtf8("五年期         10"), QString::fromUtf8("五年以上       5")}));
    EXPECT_EQ(window->cboQuota->currentIndex(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(IrsTransactionQueryWindowTest, AChosenLimitGoesIntoTheCopyUntilTheNextReply)
{
    loadDeals();
    window->cboQuota->setFocus();
    // Two Down keys from the first line choose index 2, the 三年期 20 line that the copy must then
    // carry.
    QTest::keyClick(window->cboQuota, Qt::Key_Down);
    QTest::keyClick(window->cboQuota, Qt::Key_Down);
    EXPECT_EQ(window->engine().quotaIndex(), 2);
    dispatch(cmCopy, std::string());
    const std::string copied = toBig5(QApplication::clipboard()->text());
    EXPECT_NE(copied.find(big5("交易員限額\t三年期         20\t億元")), std::string::npos);

    // A reply without deals refills the lines after its box; the first is chosen.
    window->cmdQueryClick();
    // Error 0001 with an empty body shows one box; the six limit lines come back and the first is
    // chosen again.
    dispatch(cmTCPData, reply("0541", "0001", ""));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(window->cboQuota->count(), 6);
    EXPECT_EQ(window->cboQuota->currentIndex(), 0);
}

// A counterparty's name in 成交對象 as the deal list cuts it (ten bytes), the
// column as wide as it, and every other text of the window whole, in the
// area of a 1024 x 768 screen and of a 1600 x 1000 one.
TEST_F(IrsTransactionQueryWindowTest, TheCounterpartysNameShowsAsTheListCutsIt)
{
    // Six Big5 characters are 12 bytes; the list's ten-byte cut leaves five, 南山商業銀.
    env.ap->BrokerList = {"0002=" + big5("南山商業銀行")};
    for (const QSize screenArea : {QSize(1024, 728), QSize(1600, 960)}) {
        SCOPED_TRACE(screenArea.width());
        area.resize(screenArea);
        // Loading runs again in each pass, and the grid must still have one deal row, so a second
        // load replaces the rows rather than adding to them.
        loadDeals();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->ShowGrid->RowCount(), 2);
        EXPECT_EQ(window->ShowGrid->Cells(2, 1), big5("南山商業銀"));
        EXPECT_EQ(cutTexts(*window), "");
    }
}

TEST_F(IrsTransactionQueryWindowTest, ClosingTellsTheMainWindow)
{
    const std::string handle = std::to_string(window->Handle());
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // Exactly one close notice, 205 and the handle, reaches the main window.
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmFormClose),
              (std::vector<std::string>{"205," + handle}));
}
