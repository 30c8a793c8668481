// Broadcasts that arrive while a file is on its way, against korzgw: the
// files are held there, a broadcast korzgw's market does not know (so no file
// it makes holds it) is pushed meanwhile, and the file lands after it. The
// book or board shows the broadcast once its file is in.
#include "MainWindowLogin.h"
#include "components/controls/ColorButton.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

using BroadcastsDuringFiles = korztest::MainWindowAtGateway;

// The header of a broadcast to everyone.
std::string broadcastHead(const char *code)
{
    return std::string(code) + "00000000" + "093000" + "0000";
}

// The entries of a node's sell side, joined.
std::string sellSide(const TQNode *n)
{
    std::string out;
    if (n)
        for (const std::string &e : n->SellList)
            out += e + ";";
    return out;
}

} // namespace

TEST_F(BroadcastsDuringFiles, TheLoginsBookFilesLandAfterThem)
{
    korztest::GatewayProcess &control = gw().gw;
    const std::string entry = "000910003001.9900001";
    // Each file of the login and a broadcast of a side (or a bond) its
    // sample market has otherwise.
    const struct {
        const char *what, *file;
        std::string broadcast;
        std::function<std::string()> shown;
        std::string expected;
    } books[] = {
        {"FRA", "512", broadcastHead("0513") + "00306S011" + entry,
         [] {
             for (const auto &n : FraObj->FraQuoteNodes)
                 if (n->Key1 == "0306" && n->RateIndex == "01")
                     return sellSide(n.get());
             return std::string();
         },
         entry + ";"},
        {"IRS", "532", broadcastHead("0533") + "00503S011" + entry,
         [] { return sellSide(IrsObj->FindIrsNode("05", "03", "", "", "01")); }, entry + ";"},
        {"IRS public", "545", broadcastHead("0543") + "00503S011002.0500",
         [] { return sellSide(IrsObj->FindPublicNode("05", "03", "", "", "01")); }, "002.0500;"},
        {"bond forward", "552", broadcastHead("0553") + "0A14010101S1" + entry,
         [] { return sellSide(ForObj->FindNode("A140101", "01", "", "")); }, entry + ";"},
        {"traded option bonds", "584", broadcastHead("0585") + "A140102N01109.00",
         [] {
             const auto it = OptObj->TradeBonds.find("A140102");
             if (it == OptObj->TradeBonds.end())
                 return std::string();
             std::string out(1, it->second.Flag ? 'Y' : 'N');
             for (const std::string &s : it->second.Strikes)
                 out += " " + s;
             return out;
         },
         "N 109.00"},
        {"bond option", "572", broadcastHead("0573") + "0A1401010102CS1" + entry,
         [] { return sellSide(OptObj->FindNode("A140101", "01", "001.50", "C")); }, entry + ";"},
    };
    for (const auto &b : books)
        ASSERT_EQ(control.command(std::string("hold ") + b.file), "OK") << b.what;
    logIn("0001", "dealer1", "pass1111");
    // The login's quote files are asked for; the first of them waits at korzgw.
    ASSERT_TRUE(waitFor([&] { return control.command("waiting") != "OK 0"; })) << logText();
    for (const auto &b : books)
        ASSERT_EQ(control.command("push dealer1 " + b.broadcast), "OK") << b.what;
    for (const auto &b : books)
        ASSERT_TRUE(waitFor([&] { return log->contains(b.broadcast); })) << b.what;
    for (const auto &b : books)
        ASSERT_EQ(control.command(std::string("release ") + b.file).compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] {
        for (const auto &b : books)
            if (!fileDownloaded(b.file))
                return false;
        return true;
    })) << logText();
    for (const auto &b : books)
        EXPECT_EQ(b.shown(), b.expected) << b.what;
}

TEST_F(BroadcastsDuringFiles, TheMarketBoardAndItsDetailTakeThemAfterTheirFiles)
{
    korztest::GatewayProcess &control = gw().gw;
    logIn("0001", "dealer1", "pass1111");
    registerIrsWindows();
    QAction *item = main->Menu().item("mnuIRSMarket");
    ASSERT_TRUE(item && waitFor([item] { return item->isEnabled(); }));
    // Taibor 5 years, 5億: a deal at 2.01 (5 億 today) that korzgw's market
    // does not know.
    const std::string dealt = broadcastHead("0536") + "      " + "0505" + "002.0100" + "002.0200" +
                              "002.0000" + "001.9800" + "000000500" + "01";
    const auto pushedDuring = [&](const char *file, const std::function<void()> &ask) {
        ASSERT_EQ(control.command(std::string("hold ") + file), "OK");
        ask();
        ASSERT_TRUE(waitFor([&] { return control.command("waiting") == "OK 1"; })) << logText();
        const size_t seen = log->lines.size();
        ASSERT_EQ(control.command("push dealer1 " + dealt), "OK");
        ASSERT_TRUE(waitFor([&] {
            for (size_t i = seen; i < log->lines.size(); ++i)
                if (log->lines[i].first.find(dealt) != std::string::npos)
                    return true;
            return false;
        }));
        ASSERT_EQ(control.command(std::string("release ") + file), "OK 1");
    };

    QPointer<TfrmIrsMarket> b;
    pushedDuring("535", [&] {
        item->trigger();
        waitFor([&] {
            for (Form *f : Form::mdiChildren())
                if ((b = qobject_cast<TfrmIrsMarket *>(f)))
                    return true;
            return false;
        });
    });
    ASSERT_TRUE(b);
    int row = -1;
    ASSERT_TRUE(waitFor([&] {
        const auto &rows = b->engine().rows();
        for (size_t r = 2; r < rows.size(); ++r)
            if (rows[r][1] == "Taibor" && rows[r][2] == "05")
                row = int(r);
        return row > 0 && b->btn5->isEnabled();
    })) << logText();
    const auto &cells = b->engine().rows()[size_t(row)];
    EXPECT_EQ((std::vector<std::string>(cells.begin() + 9, cells.end())),
              (std::vector<std::string>{"2.010", "3.00", "2.020", "2.000", "5.0", "1.980"}));

    // The detail of the row's 5億: the file knows no deal of the day.
    pushedDuring("538", [&] {
        b->AllGrid->SetRow(row);
        b->btn5->click();
    });
    ASSERT_TRUE(waitFor([&] { return b->engine().detailShown() && b->btn5->isEnabled(); }))
        << logText();
    EXPECT_EQ(b->engine().detail().caption, big5("[ Taibor ] 05年  05億"));
    EXPECT_EQ(b->engine().detail().sumVol, "5.0");
    EXPECT_EQ(b->engine().detail().lastVol, "5.0");
}
