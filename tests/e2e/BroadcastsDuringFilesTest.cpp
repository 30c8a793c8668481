// Broadcasts that arrive while a file is on its way, against korzgw: the
// files are held there, a broadcast korzgw's market does not know (so no file
// it makes holds it) is pushed meanwhile, and the file lands after it. The
// book shows the broadcast once its file is in.
#include "MainWindowLogin.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"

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
        {"bond option", "572", broadcastHead("0573") + "0A1401010401CS1" + entry,
         [] { return sellSide(OptObj->FindNode("A140101", "04", "100.00", "C")); }, entry + ";"},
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
