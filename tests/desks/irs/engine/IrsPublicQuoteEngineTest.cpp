// The IRS public quote display's engine: the tenor selector, the prices of
// both quote sets as IrsObj's public book holds them, the refresh on a
// broadcast of the shown tenor and rate index only, the price texts, the
// emptying before the display closes, the window group's tenor and the boxes
// of refused records and downloads.
#include "desks/irs/engine/IrsPublicQuoteEngine.h"
#include "../../DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/products/TIrs.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korz;

namespace
{

// A public quote broadcast 0543 as the main window hands it on: tenor, quote
// set, side, rate index and the prices of that side, level 0 first.
std::string publicQuote(const std::string &tenor, const std::string &set, char side,
                        const std::string &index, std::initializer_list<const char *> prices)
{
    std::string rec =
        "0543000000000930000000X" + tenor + set + side + index + std::to_string(prices.size());
    for (const char *p : prices)
        rec += p;
    return rec;
}

FrameSpec publicDisplaySpec()
{
    FrameSpec s;
    s.tag = 209;
    return s;
}

class IrsPublicQuote : public ::testing::Test
{
  protected:
    IrsPublicQuote()
    {
        irs.ProductCodes = {"01", "02", "05"};
        irs.ProductKeys = irs.ProductCodes;
        irs.ProductNames = {big5("1 年"), big5("2 年"), big5("5 年")};
        IrsObj = &irs;
        env.ap->ErrMsgList.push_back(big5("05430099=公開報價暫停"));
        frame.Register();
        PublicQuoteHooks hooks;
        hooks.changed = [this] { ++changes; };
        hooks.indexName = [this] { return indexName; };
        engine = std::make_unique<IrsPublicQuoteEngine>(frame, hooks);
        engine->FormCreate();
    }
    ~IrsPublicQuote() override
    {
        engine.reset();
        frame.Unregister();
        IrsObj = nullptr;
    }
    // The main window's part: the book first, then the display.
    void broadcast(const std::string &rec)
    {
        irs.UpdatePublicQuoteBook(rec);
        frame.ReceiveDispatchData(cmTCPData, rec);
    }
    // Column c of rows 1 on.
    static std::vector<std::string> column(const IrsPublicQuoteEngine::Grid &g, size_t c)
    {
        std::vector<std::string> out;
        for (size_t r = 1; r < g.size(); ++r)
            out.push_back(g[r][c]);
        return out;
    }
    std::vector<std::string> dashes(size_t n) const { return std::vector<std::string>(n, "--"); }

    korztest::LoggedInDealer env;
    korztest::MainStandIn main;
    korztest::MessageSink own;
    DeskFrame frame{publicDisplaySpec(), own.Handle()};
    TIrs irs;
    ScriptedMessageBoxes boxes;
    std::string indexName = "Taibor";
    std::unique_ptr<IrsPublicQuoteEngine> engine;
    int changes = 0;
};

} // namespace

TEST_F(IrsPublicQuote, TheSelectorAndTheEmptyGrids)
{
    EXPECT_EQ(engine->tenorItems(),
              (std::vector<std::string>{big5("請選擇"), big5("1 年"), big5("2 年"), big5("5 年")}));
    EXPECT_EQ(engine->tenorIndex(), 0);
    const IrsPublicQuoteEngine::Grid empty = {{big5("項目"), big5("買價"), big5("賣價")},
                                              {"", "", ""}};
    EXPECT_EQ(engine->grid3e(), empty);
    EXPECT_EQ(engine->grid5e(), empty);
    // It sends nothing, neither at creation nor later.
    broadcast(publicQuote("02", "03", 'B', "01", {"0001.500"}));
    EXPECT_TRUE(main.received.empty());
    // Its four commands, which leave the frame with it.
    for (int code : {cmTCPData, cmFileDone, cmLoadLayout, cmSaveLayout})
        EXPECT_TRUE(frame.handles(code)) << code;
    engine.reset();
    EXPECT_TRUE(frame.commandCodes().empty());
}

TEST_F(IrsPublicQuote, OnlyABroadcastOfTheShownTenorAndIndexRefreshes)
{
    // "請選擇" ignores every broadcast, its own tenor's too.
    broadcast(publicQuote("02", "03", 'B', "01", {"0001.500", "0001.400"}));
    EXPECT_EQ(engine->grid3e().size(), 2u);
    EXPECT_TRUE(engine->prices3e().empty());

    engine->YearCMBChange(2); // 2 年, tenor 02
    EXPECT_EQ(column(engine->grid3e(), 0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(column(engine->grid3e(), 1),
              (std::vector<std::string>{"1.5", "1.4", "--", "--", "--", "--"}));
    EXPECT_EQ(column(engine->grid3e(), 2), dashes(6));

    // The book changes without a broadcast the display takes: what it shows
    // stays until one for its tenor and index comes.
    irs.UpdatePublicQuoteBook(publicQuote("02", "03", 'S', "01", {"0001.750"}));
    struct Case {
        const char *what;
        std::string rec;
        const char *sell; // the first 3億 sell price shown after it
    } cases[] = {
        {"another rate index", publicQuote("02", "03", 'S', "02", {"0009.000"}), "--"},
        {"another tenor", publicQuote("05", "05", 'B', "01", {"0009.000"}), "--"},
        {"the shown tenor and index", publicQuote("02", "05", 'B', "01", {"0002.000"}), "1.75"},
    };
    for (const Case &c : cases) {
        broadcast(c.rec);
        EXPECT_EQ(engine->grid3e()[1][2], c.sell) << c.what;
    }
    EXPECT_EQ(column(engine->grid5e(), 1),
              (std::vector<std::string>{"2", "--", "--", "--", "--", "--"}));

    // Back to "請選擇": the grids keep what they show, broadcasts no longer
    // refresh them.
    engine->YearCMBChange(0);
    broadcast(publicQuote("02", "03", 'S', "01", {"0001.800"}));
    EXPECT_EQ(engine->grid3e()[1][2], "1.75");
}

TEST_F(IrsPublicQuote, PriceTexts)
{
    struct Case {
        const char *price, *shown;
    } cases[] = {
        {"0001.500", "1.5"},    {"0002.000", "2"}, {"        ", "--"},      {"", "--"},
        {" 12.3450", "12.345"}, {"0000.000", "0"}, {"0100.125", "100.125"}, {"-001.250", "-1.25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IrsPublicQuoteEngine::FormatBSPrice(c.price), c.shown) << c.price;
    // A price that is no number shows as it came, trimmed, and is logged.
    korztest::LogRecorder log;
    EXPECT_EQ(IrsPublicQuoteEngine::FormatBSPrice(" 1.2x "), "1.2x");
    EXPECT_EQ(log.count(1), 1);
}

TEST_F(IrsPublicQuote, ATenorQuotedOnlyInOneSetShowsDashesInTheOther)
{
    irs.UpdatePublicQuoteBook(publicQuote("01", "03", 'B', "01", {"0001.500"}));
    irs.UpdatePublicQuoteBook(publicQuote("01", "03", 'S', "01", {"0001.600", "0001.700"}));
    engine->YearCMBChange(1);
    EXPECT_EQ(column(engine->grid3e(), 1),
              (std::vector<std::string>{"1.5", "--", "--", "--", "--", "--"}));
    EXPECT_EQ(column(engine->grid3e(), 2),
              (std::vector<std::string>{"1.6", "1.7", "--", "--", "--", "--"}));
    EXPECT_EQ(column(engine->grid5e(), 1), dashes(6));
    EXPECT_EQ(column(engine->grid5e(), 2), dashes(6));
    ASSERT_EQ(engine->prices5e().size(), 6u);
    EXPECT_EQ(engine->prices5e()[0].buy, std::string(8, ' '));
    // A tenor without any public quote: six numbered rows of dashes.
    engine->YearCMBChange(3);
    EXPECT_TRUE(engine->prices3e().empty());
    EXPECT_EQ(column(engine->grid3e(), 0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(column(engine->grid3e(), 1), dashes(6));
}

TEST_F(IrsPublicQuote, AnUnknownIndexNameIsLoggedAndChangesNothing)
{
    irs.UpdatePublicQuoteBook(publicQuote("01", "03", 'B', "01", {"0001.500"}));
    engine->YearCMBChange(1);
    indexName = "Libor";
    korztest::LogRecorder log;
    irs.UpdatePublicQuoteBook(publicQuote("01", "03", 'B', "01", {"0001.900"}));
    engine->YearCMBChange(1);
    EXPECT_TRUE(log.has(big5("找不到指標名稱對應指標編號，指標名稱: Libor"), 1));
    EXPECT_EQ(engine->grid3e()[1][1], "1.5");
    EXPECT_EQ(engine->prices3e().size(), 6u);
}

TEST_F(IrsPublicQuote, CleanFormContentEmptiesTheDisplay)
{
    irs.UpdatePublicQuoteBook(publicQuote("01", "03", 'B', "01", {"0001.500"}));
    engine->YearCMBChange(1);
    engine->CleanFormContent();
    const IrsPublicQuoteEngine::Grid blank = {{big5("項目"), big5("買價"), big5("賣價")},
                                              {" ", " ", " "}};
    EXPECT_EQ(engine->grid3e(), blank);
    EXPECT_EQ(engine->grid5e(), blank);
    EXPECT_TRUE(engine->prices3e().empty());
    EXPECT_TRUE(engine->prices5e().empty());
    EXPECT_EQ(engine->tenorIndex(), 0);
}

TEST_F(IrsPublicQuote, TheWindowGroupKeepsTheTenor)
{
    irs.UpdatePublicQuoteBook(publicQuote("05", "05", 'S', "01", {"0002.250"}));
    const std::string file = env.ap->UserDir + "group1.ini";
    WriteIniValue("Window3", "PAR0", file, big5("5 年"));
    struct Case {
        const char *what;
        std::string text;
        int tenor;
        const char *sell5e; // the first 5億 sell price shown
    } cases[] = {
        {"a section without PAR0", file + ",Window1", 0, ""},
        {"no comma", file + "Window3", 0, ""},
        {"the saved tenor", file + ",Window3", 3, "2.25"},
    };
    for (const Case &c : cases) {
        frame.ReceiveDispatchData(cmLoadLayout, c.text);
        EXPECT_EQ(engine->tenorIndex(), c.tenor) << c.what;
        EXPECT_EQ(engine->grid5e()[1][2], c.sell5e) << c.what;
    }
    engine->YearCMBChange(2);
    frame.ReceiveDispatchData(cmSaveLayout, file + ",Window4");
    EXPECT_EQ(ReadIniValue("Window4", "PAR0", file), big5("2 年"));
}

TEST_F(IrsPublicQuote, RefusedRecordsAndDownloadsAreShownInBoxes)
{
    struct Case {
        const char *what;
        int command;
        std::string text;
        MsgKind kind;
        const char *box; // nullptr: none
    } cases[] = {
        {"no data", cmTCPData, "0543000000000930000002", MsgKind::Information,
         "利率交換-公開行情\r\r尚無資料!"},
        {"another error", cmTCPData, "0543000000000930000099", MsgKind::Error,
         "利率交換-公開行情錯誤\r\r原因:公開報價暫停"},
        {"a download failed", cmFileDone, "0003545", MsgKind::Error,
         "利率交換-公開行情：下載檔案錯誤[0003]"},
        {"a download done", cmFileDone, "0000545", MsgKind::Information, nullptr},
        {"a record too short", cmTCPData, "0543000000", MsgKind::Information, nullptr},
        {"a broadcast too short", cmTCPData, "0543000000000930000000X0203B", MsgKind::Information,
         nullptr},
    };
    engine->YearCMBChange(2);
    for (const Case &c : cases) {
        boxes.clear();
        frame.ReceiveDispatchData(c.command, c.text);
        if (!c.box) {
            EXPECT_EQ(boxes.count(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.shown()[0].request.kind, c.kind) << c.what;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << c.what;
    }
}
