#pragma once
// The quote window's engine of a logged-in dealer, for any desk's profile,
// with the stand-in main window, scripted boxes, a recorded log and a fixed
// clock; helpers type into cells as the grid would hand the edits over and
// build the host's answers. FraQuoteEngineTest is the FRA window's.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/fra/engine/FraQuoteProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace korztest
{

class QuoteEngineFixture : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        engine.reset();
        if (frame)
            frame->Unregister();
        frame.reset();
    }

    // A new window of the desk of this profile (which outlives the window).
    void open(const korz::QuoteProfile &profile)
    {
        TearDown();
        desk = &profile;
        korz::FrameSpec spec;
        spec.tag = profile.tag();
        spec.result = 1;
        frame = std::make_unique<korz::DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        korz::QuoteWindowHooks hooks;
        hooks.post = [this](int c, int a, int b) { posted.emplace_back(c, a, b); };
        hooks.editorOpen = [this] { return editorOpen; };
        hooks.closeEditor = [this] { editorOpen = false; };
        hooks.gotoCell = [this](int c, int r) { engine->cellSelected(c, r); };
        hooks.indexName = [this] { return indexName; };
        engine = std::make_unique<korz::QuoteWindowEngine>(profile, *frame, hooks);
        engine->LoadPartyBrokers();
    }

    // A new window of a dealer just logged in (for the cases of a table).
    void freshWindow()
    {
        const korz::QuoteProfile *p = desk;
        TearDown();
        env.user.SeqNo = 0;
        env.fra.QuoteNumber = 0;
        env.irs.QuoteNumber = 0;
        env.bf.QuoteNumber = 0;
        env.opt.QuoteNumber = 0;
        env.ap->FormList = korz::TFormList();
        main.clear();
        boxes.clear();
        posted.clear();
        editorOpen = false;
        open(*p);
    }

    // The window's own commands, run as the message loop would.
    void runPosted()
    {
        while (!posted.empty()) {
            const auto [c, a, b] = posted.front();
            posted.erase(posted.begin());
            if (c == korz::qcRemoveUnkeyed)
                engine->entry().removeUnkeyedFrom(a);
            else if (c == korz::qcRestoreSide)
                engine->RestoreSide(b, a);
            else if (c == korz::qcEditCell || c == korz::qcSelectCell)
                engine->cellSelected(a, b);
        }
    }
    // An edit of a cell ended with this text (UTF-8) standing in it.
    void edit(int col, int row, const char *text)
    {
        engine->cellSelected(col, row);
        engine->entry().beforeEdit(col, row);
        engine->entry().afterEdit(col, row, korz::big5(text));
        runPosted();
    }
    // The key (contract form, tenor) and counterparty (the pick list's entry)
    // of a row; the desk's further keys (strike, week) from moreKeys.
    void keyRow(int row, const char *key, const char *party)
    {
        const std::vector<int> keys = desk->keyColumns();
        edit(keys.front(), row, key);
        for (size_t k = 0; k < moreKeys.size() && k + 2 < keys.size(); ++k)
            edit(keys[k + 1], row, moreKeys[k]);
        edit(desk->partyColumn(), row, (std::string("**** - ") + party).c_str());
    }
    const std::string &cell(int col, int row) const { return engine->model().text(col, row); }
    const korz::QuoteSideState &side(int row, int s) const { return engine->model().side(row, s); }
    // The columns of a side.
    int rateCol(int s) const { return desk->sides[size_t(s)].rateColumn; }
    int qtyCol(int s) const { return desk->sides[size_t(s)].quantityColumn; }
    int nameCol(int s) const { return desk->sides[size_t(s)].anonymityColumn; }
    int firstRow() const { return desk->fixedRows; }

    std::string formID() const { return frame->FormID(); }
    // The host's reply to a sequence number.
    std::string reply(const std::string &seq, const std::string &error = "0000",
                      const std::string &qty = "001") const
    {
        return desk->replyCode + formID() + "101500" + error + seq + qty;
    }
    // A deal on one of the window's quotes, each value where the desk's
    // layout has it; its deal time (behind the rate) is not its MsgTime,
    // which the window shows.
    std::string deal(const std::string &ticket, const std::string &qty, const std::string &rate,
                     const std::string &error = "0000", const std::string &party = "0002") const
    {
        const korz::QuoteRecordFields &f = desk->fields;
        std::string rec = desk->dealCode + formID() + "101600" + error + "T0001" + "00081";
        rec.resize(size_t(f.dealRate.pos - 1 + f.dealRate.width), ' ');
        const auto put = [&rec](const korz::RecordField &at, const std::string &value) {
            rec.replace(size_t(at.pos - 1), value.size(), value);
        };
        put(f.dealTicket, ticket);
        put(f.dealParty, party);
        put(f.dealQuantity, qty);
        put(f.dealRate, rate);
        return rec + "101559";
    }
    // The all-quotes notice for the desk of this digit.
    static std::string allQuotes(char digit)
    {
        return "0590" + std::string(8, ' ') + "101700" + "0000" + digit;
    }
    void receive(const std::string &rec) { engine->requests().ProcessQuoteReply(rec); }
    // Posts a quote and confirms it: the sequence number it went with.
    std::string postConfirmed(int row, int col, const char *rate, const std::string &qty = "001")
    {
        // The quantity as the dealer left it in the cell, which the host confirms.
        const int s = desk->sideOf(col);
        engine->model().cell(desk->sides[size_t(s)].quantityColumn, row).text =
            std::to_string(std::stoi(qty));
        edit(col, row, rate);
        const std::string seq = main.lastRecord().substr(23, 5);
        receive(reply(seq, "0000", qty));
        return seq;
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    korz::ScriptedMessageBoxes boxes;
    LogRecorder log;
    korz::ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    const korz::QuoteProfile *desk = nullptr;
    std::unique_ptr<korz::DeskFrame> frame;
    std::unique_ptr<korz::QuoteWindowEngine> engine;
    std::vector<std::tuple<int, int, int>> posted;
    bool editorOpen = false;
    std::string indexName = "Taibor";
    // The keys keyRow gives after the first (UTF-8): none but at desks of
    // more key columns.
    std::vector<const char *> moreKeys;
};

// Grid columns of the FRA quote window.
enum FraCol { cContract = 0, cParty, cBuyName, cBuyQty, cBuyRate, cSellRate, cSellQty, cSellName };
enum FraSide { sBuy = 0, sSell = 1 };

class FraQuoteEngineTest : public QuoteEngineFixture
{
  protected:
    void SetUp() override { open(profile); }

    korz::FraQuoteProfile profile;
};

} // namespace korztest
