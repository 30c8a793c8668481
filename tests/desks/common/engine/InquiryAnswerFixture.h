/*
 * Each test gets a registered desk frame and an inquiry answer engine wired to counting hooks, and
 * SetUp feeds it an empty list so the window starts out ready. Tests act as the host would: they
 * feed fixed-width records built by the helpers, type into grid cells, press send and advance
 * timers tick by tick. They then check cells, quotes, hook counters, message boxes and log lines.
 * Reply records carry the frame's form ID, so they can only be built after start() has registered
 * the frame. TearDown drops the engine before unregistering the frame it was built on.
 */
#pragma once
// The FRA inquiry answer engine of a logged-in dealer, with the stand-in main
// window, scripted boxes, a recorded log and a fixed clock; helpers build the
// host's records (inquiries, list, acknowledgements, deals) and type rates.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/fra/engine/FraInquiryAnswerProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace korztest
{

using Engine = korz::InquiryAnswerEngine;

class FraInquiryAnswerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // start() must come first, because list() reads the form ID from the frame that start()
        // registers.
        start();
        // The list came, empty: the window is ready.
        engine->ProcessTcpData(list({}));
        main.clear();
    }
    // A new window of a dealer just logged in: it has asked for the list.
    void freshStart()
    {
        // Rewinds the dealer's sequence number, quote counter and form list after tearing down, so
        // the new window behaves as on a fresh login. Unlike SetUp, it feeds no list, so the
        // window is left waiting for one.
        TearDown();
        env.user.SeqNo = 0;
        env.fra.QuoteNumber = 0;
        env.ap->FormList = korz::TFormList();
        main.clear();
        boxes.clear();
        log.lines.clear();
        start();
    }
    void start()
    {
        korz::FrameSpec spec;
        spec.tag = 104;
        spec.notices.deactivate = true;
        spec.notices.close = korz::FrameNotices::Close::OwnTag;
        frame = std::make_unique<korz::DeskFrame>(spec, self.Handle());
        // A failed registration ends start() here, because ASSERT_TRUE returns from this void
        // function and leaves engine unset.
        ASSERT_TRUE(frame->Register());
        Engine::Hooks hooks;
        // Each hook only bumps a counter or reads a fixture field, so tests can count redraw,
        // close and grid-focus requests, and can clear loggedIn to act out a logout.
        hooks.changed = [this] { ++changes; };
        hooks.closeForm = [this] { ++closes; };
        hooks.focusGrid = [this] { ++focuses; };
        hooks.loggedIn = [this] { return loggedIn; };
        hooks.caption = [] { return korz::big5("遠期利率協定-詢價回覆"); };
        engine = std::make_unique<Engine>(korz::FraInquiryAnswerProfile(), *frame, hooks);
        engine->Start();
    }
    void TearDown() override
    {
        engine.reset();
        if (frame)
            frame->Unregister();
    }

    std::string formID() const { return frame->FormID(); }
    // An inquiry 1102 from firm `firm` (its body, positions 23-62). Every field
    // differs from its neighbours and from the header, and the amount is not
    // whole, so a field read from the wrong place shows.
    static std::string inquiryBody(const std::string &ticket, const std::string &serial = "00001",
                                   const std::string &firm = "0002",
                                   const std::string &form = "0306",
                                   const std::string &amount = "02.5",
                                   const std::string &index = "01")
    {
        // With the defaults this yields "00001" + "0002" + "trader2   " + ticket + "0306" + "02.5"
        // + "103015" + "01", which is 35 characters plus the ticket, so a 40-character body needs
        // a five-character ticket.
        return serial + firm + "trader2   " + ticket + form + amount + "103015" + index;
    }
    std::string inquiry(const std::string &ticket, const std::string &serial = "00001",
                        const std::string &firm = "0002") const
    {
        // The header has the type 1102, eight zeros in the form-ID place, a time and error 0000,
        // which is 22 characters, so the body begins at position 23.
        return "1102" + std::string("00000000") + "093001" + "0000" +
               inquiryBody(ticket, serial, firm);
    }
    std::string list(const std::vector<std::string> &bodies, const std::string &error = "0000")
    {
        std::string rec = "1115" + formID() + "093000" + error;
        // The body count is two digits with a leading zero: 3 bodies give "03" and 12 give "12".
        rec += (bodies.size() < 10 ? "0" : "") + std::to_string(bodies.size());
        for (const std::string &b : bodies)
            rec += b;
        return rec;
    }
    std::string ack(const std::string &quoteTicket, const std::string &error = "0000",
                    const std::string &seconds = "060") const
    {
        // After the header come serial 00001, the quote ticket and the `seconds` field, which
        // defaults to "060".
        return "1106" + formID() + "101500" + error + "00001" + quoteTicket + seconds;
    }
    std::string withdrawAck(const std::string &quoteTicket, const std::string &error = "0000") const
    {
        return "1113" + formID() + "101500" + error + "00001" + quoteTicket;
    }
    std::string deal(const std::string &quoteTicket, const std::string &error = "0000",
                     const std::string &rate = "001.2500") const
    {
        return "1220" + formID() + "101600" + error + "T0007" + "00001" + quoteTicket + "0002" +
               "003" + rate + "101659";
    }
    std::string deletion(const std::string &ticket, const std::string &serial = "00001") const
    {
        // Uses the same zero form-ID header as inquiry(), followed by serial and ticket.
        return "1112" + std::string("00000000") + "101700" + "0000" + serial + ticket;
    }
    std::string countEnd(const std::string &quoteTicket) const
    {
        return "1119" + formID() + "101800" + "0000" + quoteTicket;
    }

    void receive(const std::string &rec) { engine->ProcessTcpData(rec); }
    const std::string &cell(int col, int row = 1) const { return engine->cell(col, row); }
    void type(int col, int row, const char *text) { engine->setCell(col, row, text); }
    // Dereferences inquiryAt's result, so the row must hold an inquiry.
    std::string hint(int row = 1) const { return Engine::ButtonHint(*engine->inquiryAt(row)); }
    // at() throws std::out_of_range when i is past the last quote.
    const korz::AnswerQuote &quote(size_t i) const { return engine->quotes().at(i); }
    // A buy quote of 1.25 on row 1, acknowledged: its ticket.
    std::string quotedBuy(const char *rate = "1.25", int row = 1)
    {
        type(Engine::cBuyRate, row, rate);
        // Sends with the row's current hint, reads back the buy slot that the send filled in, and
        // acknowledges that ticket.
        engine->cmdSendClick(hint(row));
        const std::string t = engine->inquiryAt(row)->BuySlot;
        receive(ack(t));
        return t;
    }
    void ticks(Engine::TimerId t, int n)
    {
        for (int i = 0; i < n; ++i)
            engine->tick(t);
    }
    static std::string b5(const char *utf8) { return korz::big5(utf8); }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    korz::ScriptedMessageBoxes boxes;
    LogRecorder log;
    // Declared before frame and engine, so the fixed clock is installed before they are built and
    // outlives them.
    korz::ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    std::unique_ptr<korz::DeskFrame> frame;
    std::unique_ptr<Engine> engine;
    int changes = 0, closes = 0, focuses = 0;
    bool loggedIn = true;
};

} // namespace korztest
