// The trade window of every desk against korzgw's refusals of a trade on a
// quote, each through the confirmation dialog with the password: a quote its
// dealer withdrew while the dialog was open (0007), one dealt in full
// meanwhile (0013), one beyond the quota left to its dealer (0045) and one
// beyond the dealer's own (0010). The dealer gets the failure's box, or on
// the quotas' codes the offer to delete the quote and then the reason; the
// trade goes out once, a deletion only on his Yes, and it takes nothing off
// another firm's book. One korzgw a desk runs its four cases in turn.
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "TradeWindowDriving.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/fra/FraWindows.h"
#include "desks/irs/IrsWindows.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace korz;

namespace
{

using korztest::waitFor;

// A quote's rate as its record carries it and as the board shows it.
struct Rate {
    const char *record, *board;
};

// What the test needs of a desk: its trade window, its quote of firm 0002
// (sold, the dealer buys it) as the board shows it, as dealer2's quote
// window sends it and as korzgw's control posts it, and its book.
struct TradeDesk {
    const char *name;
    char digit; // of the function codes
    struct Window {
        int tag;
        void (*registerWindows)();
        const char *menu;
        const char *rateIndex; // the menu's item of the rate index, or none
        const char *file;      // the login's quote file the window waits for
        const char *bond;      // the bond the window shows, or all
    } window;
    struct Board {
        int keyColumn;
        const char *keyText; // UTF-8
        int sellColumn;
    } board;
    // dealer2's new quote between its quote ticket and the quantity, and
    // after the rate.
    struct Dealer2 {
        const char *key, *tail;
    } dealer2;
    // korzgw's control words: the desk's ("fra-"), the key's, the book's.
    struct Control {
        const char *verbs, *quoteKey, *bookWords;
    } control;
    Rate rates[4]; // one a case, each better than the one before
};

const TradeDesk kDesks[] = {
    {"FRA",
     '1',
     {102, registerFraWindows, "mnuFraTrade", "Taibor", "512", nullptr},
     {0, " 3x6 ", 4},
     {"0306S", "N00001000"},
     {"fra-", "01 0306", "01 0306"},
     {{"001.6900", "1.690"}, {"001.6800", "1.680"}, {"001.6700", "1.670"}, {"001.6600", "1.660"}}},
    {"IRS",
     '2',
     {202, registerIrsWindows, "mnuIRSTrade", "Taibor", "532", nullptr},
     {0, "2 年", 4},
     {"02S03", "N00001000"},
     {"irs-", "01 02 03", "01 02"},
     {{"001.8400", "1.840"}, {"001.8300", "1.830"}, {"001.8200", "1.820"}, {"001.8100", "1.810"}}},
    // A bond forward sell ranks higher the higher its yield.
    {"BondForward",
     '3',
     {302, registerBondForwardWindows, "mnuForTrade", nullptr, "552", nullptr},
     {0, "A140101", 10},
     {"A14010102S", "N000000"},
     {"for-", "A140101 02", "A140101"},
     {{"001.2300", "1.2300"},
      {"001.2400", "1.2400"},
      {"001.2500", "1.2500"},
      {"001.2600", "1.2600"}}},
    {"BondOption",
     '4',
     {402, registerBondOptionWindows, "mnuOptTrade", nullptr, "572", "A140101"},
     {1, "1.50", 11},
     {"A14010101001.50PS", "N000000"},
     {"opt-", "A140101 01 001.50 P", "A140101 01"},
     {{"016.0500", "16.05"}, {"016.0400", "16.04"}, {"016.0300", "16.03"}, {"016.0200", "16.02"}}},
};

// Named in GoogleTest's messages by the desk.
void PrintTo(const TradeDesk &desk, std::ostream *out)
{
    *out << desk.name;
}

// A desk's refusals: who posts the quote, what takes it away while the
// dialog is open, the box's texts and the answer to the deletion offer.
enum class Before { Withdrawn, DealtInFull, Nothing, OwnQuotaUsed };
struct Refusal {
    const char *code;
    bool byDealer2; // else posted by korzgw's control for firm 0002
    Before before;
    const char *reason;
    int deletionAnswer; // mrNone: no offer
};

const Refusal kRefusals[] = {
    {"0007", true, Before::Withdrawn, "報價已撤銷", mrNone},
    {"0013", false, Before::DealtInFull, "報價數量已用完", mrNone},
    {"0045", true, Before::Nothing, "交易對手額度不足", mrNo},
    {"0010", false, Before::OwnQuotaUsed, "超過交易額度", mrYes},
};

// The box of a failure other than a quota's: the reason, the counterparty
// (firm 0002, whose quote it was, named as on a deal, and after a blank the
// notice's failure text, which korzgw leaves empty), the quote and trade
// tickets; the reason first on the bond desks, last on FRA and IRS.
QRegularExpression failureBox(const TradeDesk &desk, const std::string &reason,
                              const std::string &quote, const std::string &trade)
{
    const QString tickets = QRegularExpression::escape(
        QString::fromUtf8(("\n\r報價單號：" + quote + "\n\r交易單號：" + trade + "\n\r").c_str()));
    const QString party = QRegularExpression::escape(QString::fromUtf8("交易對象：大華證券 "));
    const QString why = QRegularExpression::escape(QString::fromUtf8(reason.c_str()));
    const bool reasonFirst = desk.digit == '3' || desk.digit == '4';
    return QRegularExpression(QRegularExpression::anchoredPattern(
        reasonFirst ? why + "\\n\\r" + party + tickets : party + tickets + why));
}

class TradeRefusals : public korztest::MainWindowAtGateway,
                      public ::testing::WithParamInterface<TradeDesk>
{
  protected:
    // The day starts without deals; dealer1 may deal five units on each desk
    // (FRA and bond options 1億 a unit, bond forwards 5000萬, IRS the 3億 of
    // its set), dealer2 nothing. The control's trades without a taker deal
    // as dealer1 too: three when a quote is dealt in full, then two use up
    // the rest.
    void prepareGatewayData(const std::string &dataDir) override
    {
        std::string deals = korztest::readFileBytes(dataDir + "deals.csv");
        deals.erase(deals.find("\nFRA,") + 1);
        korztest::writeFileBytes(dataDir + "deals.csv", deals);
        std::string quotas = korztest::readFileBytes(dataDir + "quotas.csv");
        const auto replaceLine = [&](const std::string &user, const std::string &line) {
            const size_t at = quotas.find("\n" + user + ",") + 1;
            quotas.replace(at, quotas.find('\n', at) - at, line);
        };
        replaceLine("dealer1",
                    "dealer1,50000,25000,50000,150000,150000,150000,150000,150000,150000");
        replaceLine("dealer2", "dealer2,0,0,0,0,0,0,0,0,0");
        korztest::writeFileBytes(dataDir + "quotas.csv", quotas);
    }

    const TradeDesk &desk() const { return GetParam(); }
    std::string code(const char *last) const { return std::string(1, desk().digit) + last; }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    std::string book()
    {
        return command(std::string(desk().control.verbs) + "book " + desk().control.bookWords);
    }
    // The book ticket of dealer2's quote at the rate; empty when none.
    std::string dealer2Ticket(const Rate &rate)
    {
        const std::string b = book();
        const size_t at = b.find(std::string(" 0002 dealer2 ") + rate.record + " ");
        return at == std::string::npos || at < 5 ? std::string() : b.substr(at - 5, 5);
    }
    // The desk's records of this code the client sent korzgw, and those
    // korzgw sent the client.
    std::vector<std::string> sent(const char *last) { return logged("recv", last); }
    std::vector<std::string> received(const char *last) { return logged("send", last); }
    std::vector<std::string> logged(const char *way, const char *last)
    {
        return korztest::loggedRecords(korztest::readFileBytes(gw().root() + "korzgw.log"),
                                       std::string("KORZT011 ") + way, code(last));
    }

    QPointer<TDeskTradeForm> openTradeWindow()
    {
        const TradeDesk &d = desk();
        EXPECT_TRUE(waitFor([&] { return fileDownloaded(d.window.file); })) << logText();
        d.window.registerWindows();
        if (d.window.rateIndex) {
            QMenu *menu = main->Menu().menu(d.window.menu);
            for (QAction *a : menu ? menu->actions() : QList<QAction *>())
                if (a->text() == QString::fromLatin1(d.window.rateIndex))
                    a->trigger();
        } else if (QAction *item = main->Menu().item(d.window.menu)) {
            item->trigger();
        }
        QPointer<TDeskTradeForm> w = korztest::tradeWindow(d.window.tag);
        if (w && d.window.bond) {
            const auto &items = w->engine().items();
            const auto it = std::find(items.begin(), items.end(), d.window.bond);
            EXPECT_NE(it, items.end()) << d.window.bond;
            if (it != items.end())
                w->engine().CboBondChange(int(it - items.begin()));
        }
        return w;
    }
};

TEST_P(TradeRefusals, EachRefusalGivesItsBoxAndSendsTheTradeOnce)
{
    const TradeDesk &d = desk();
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer dealer2(gw(), "KORZT021", gw().root() + "dealer2");
    ASSERT_TRUE(dealer2.logIn("dealer2", "pass2222", "0002")) << dealer2.msg.Description();
    QPointer<TDeskTradeForm> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    const std::string key = big5(d.board.keyText);
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = korztest::boardRow(w, d.board.keyColumn, key)) > 0; }))
        << logText();

    int dealer2Seq = 0, dealer2Quotes = 0;
    const auto dealer2Record = [&](const char *last, const std::string &quoteId) {
        char seq[8];
        std::snprintf(seq, sizeof seq, "%05d", ++dealer2Seq);
        return code(last) + "00000201" + "101500" + "0000N" + seq + quoteId;
    };
    for (size_t i = 0; i < std::size(kRefusals); ++i) {
        const Refusal &r = kRefusals[i];
        const Rate &rate = d.rates[i];
        SCOPED_TRACE(r.code);
        // Firm 0002's sell, the best of its row.
        std::string ticket, quoteId;
        if (r.byDealer2) {
            quoteId = "Q000" + std::to_string(++dealer2Quotes);
            dealer2.send(dealer2Record("001", quoteId) + d.dealer2.key + "001" + rate.record +
                         d.dealer2.tail);
            ASSERT_TRUE(waitFor([&] { return !(ticket = dealer2Ticket(rate)).empty(); }))
                << book() << (dealer2.errors.empty() ? "" : dealer2.errors[0]);
        } else {
            const std::string posted = command(std::string(d.control.verbs) + "quote 0002 " +
                                               d.control.quoteKey + " S 3 " + rate.record + " N");
            ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
            ticket = posted.substr(3, 5);
        }
        if (r.before == Before::OwnQuotaUsed) {
            const std::string dealt =
                command(std::string(d.control.verbs) + "trade " + ticket + " 2 dealer1");
            ASSERT_EQ(dealt.compare(0, 3, "OK "), 0) << dealt;
        }
        ASSERT_TRUE(waitFor([&] {
            row = korztest::boardRow(w, d.board.keyColumn, key);
            return korztest::boardCell(w, row, d.board.sellColumn) == rate.board;
        })) << book()
            << " board " << korztest::boardCell(w, row, d.board.sellColumn) << logText();

        QPointer<TDeskTradeConfirmForm> dialog = korztest::pickQuote(*w, row, d.board.sellColumn);
        ASSERT_TRUE(dialog) << logText();
        const std::string dialogKey = dialog->deskFrame().FormID();
        if (r.before == Before::Withdrawn) {
            dealer2.send(dealer2Record("003", quoteId));
        } else if (r.before == Before::DealtInFull) {
            const std::string dealt =
                command(std::string(d.control.verbs) + "trade " + ticket + " 3");
            ASSERT_EQ(dealt.compare(0, 3, "OK "), 0) << dealt;
        }
        ASSERT_TRUE(waitFor([&] {
            return (book().find(" " + ticket + " ") == std::string::npos) ==
                   (r.before == Before::Withdrawn || r.before == Before::DealtInFull);
        })) << book();
        const std::string bookBefore = book();
        const size_t trades = sent("201").size(), deletions = sent("221").size();

        boxes.clear();
        if (r.deletionAnswer != mrNone)
            boxes.answer(r.deletionAnswer);
        boxes.answer(mrOk);
        QTest::keyClicks(dialog->txtPassword, QStringLiteral("pass1111"));
        dialog->BtnOKClick();
        ASSERT_TRUE(waitFor([&] { return !dialog; })) << logText() << shownText();

        // The trade went out once, on the picked quote, one unit.
        const std::vector<std::string> tradesNow = sent("201");
        ASSERT_EQ(tradesNow.size(), trades + 1);
        const std::string &trade = tradesNow.back();
        ASSERT_EQ(trade.size(), 49u) << trade;
        EXPECT_EQ(trade[22], 'N');
        EXPECT_EQ(trade.substr(33, 5), ticket);
        EXPECT_EQ(trade.substr(46, 3), "001");
        const std::string tradeTicket = trade.substr(28, 5);
        // korzgw refused it with the case's code.
        std::vector<std::string> notices;
        ASSERT_TRUE(waitFor([&] {
            notices = received("220");
            return !notices.empty() && notices.back().substr(22, 5) == tradeTicket;
        })) << logText();
        EXPECT_EQ(notices.back().substr(18, 4), r.code);

        // The dealer's boxes.
        ASSERT_EQ(boxes.count(), r.deletionAnswer != mrNone ? 2 : 1) << shownText();
        const auto &last = boxes.shown().back().request;
        EXPECT_EQ(last.kind, MsgKind::Error);
        if (r.deletionAnswer == mrNone) {
            EXPECT_TRUE(failureBox(d, r.reason, ticket, tradeTicket).match(last.text).hasMatch())
                << last.text.toStdString();
        } else {
            const auto &offer = boxes.shown().front().request;
            EXPECT_EQ(offer.kind, MsgKind::Warning);
            EXPECT_EQ(offer.buttons, MsgButtons(mbYes | mbNo));
            EXPECT_EQ(offer.text, QString::fromUtf8("送出交易單錯誤\r\n[") +
                                      QString::fromUtf8(r.reason) +
                                      QString::fromUtf8("]\r\n是否刪除此筆報價"));
            EXPECT_EQ(last.text, QString::fromUtf8(r.reason));
        }

        // A deletion only on Yes, from the dialog, naming the quote; another
        // firm's quote stays on the book.
        if (r.deletionAnswer == mrYes) {
            ASSERT_TRUE(waitFor([&] { return sent("221").size() == deletions + 1; })) << logText();
            const std::string deletion = sent("221").back();
            ASSERT_EQ(deletion.size(), 32u) << deletion;
            EXPECT_EQ(deletion.substr(4, 8), dialogKey);
            EXPECT_EQ(deletion.substr(22), ticket + ticket);
        }
        korztest::settle();
        EXPECT_EQ(sent("221").size(), deletions + (r.deletionAnswer == mrYes ? 1 : 0));
        EXPECT_EQ(book(), bookBefore);
    }
    EXPECT_TRUE(w->engine().openTrades().empty());
}

INSTANTIATE_TEST_SUITE_P(Desks, TradeRefusals, ::testing::ValuesIn(kDesks),
                         [](const ::testing::TestParamInfo<TradeDesk> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
