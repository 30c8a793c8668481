// The client's field tables against the record layouts (data/layouts): every
// field a desk or administration window reads or writes lies where the
// layout of its record has it, under the layout's name, and every record
// length a table states is its layout's. A new desk adds its profiles to the
// list of tables below.
#include <gtest/gtest.h>

#include "LayoutFiles.h"
#include "admin/engine/BondMarketProfile.h"
#include "admin/engine/BpRangeRecords.h"
#include "admin/engine/BrokerQueryEngine.h"
#include "admin/engine/FileQueryRecords.h"
#include "admin/engine/ReportsEngine.h"
#include "admin/engine/UserRecords.h"
#include "core/text/HostRecord.h"
#include "desks/bondforward/engine/ForInquiryAnswerProfile.h"
#include "desks/bondforward/engine/ForQuoteProfile.h"
#include "desks/bondforward/engine/ForTradeProfile.h"
#include "desks/bondoption/engine/OptCalculatorEngine.h"
#include "desks/bondoption/engine/OptInquiryAnswerProfile.h"
#include "desks/bondoption/engine/OptInquiryProfile.h"
#include "desks/bondoption/engine/OptQuoteProfile.h"
#include "desks/common/engine/AutoTradeEngine.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/fra/engine/FraAutoTradeProfile.h"
#include "desks/fra/engine/FraDealQueryProfile.h"
#include "desks/fra/engine/FraInquiryAnswerProfile.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "desks/fra/engine/FraMarketProfile.h"
#include "desks/fra/engine/FraQuoteProfile.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "desks/irs/engine/IrsAutoTradeProfile.h"
#include "desks/irs/engine/IrsDealQueryProfile.h"
#include "desks/irs/engine/IrsInquiryAnswerProfile.h"
#include "desks/irs/engine/IrsInquiryProfile.h"
#include "desks/irs/engine/IrsMarketProfile.h"
#include "desks/irs/engine/IrsPublicQuoteEngine.h"
#include "desks/irs/engine/IrsQuoteProfile.h"
#include "desks/irs/engine/IrsTradeProfile.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using korz::LayoutRows;

// The record layouts every table is checked against, loaded once per suite and once more by the
// check test.
const std::string kLayoutDir = std::string(KORZ_SOURCE_DIR) + "/data/layouts";

// "1001" -> "FQ01", as the main window names a record to its message channel.
std::string msgNameOf(const std::string &funCode)
{
    // Only four-character function codes map to a name. The first two characters pick the class
    // letters, and the last two are kept as they are.
    if (funCode.size() != 4)
        return std::string();
    const std::string letters = korz::HostRecord::ClassLetters(funCode.substr(0, 2));
    // An unknown class gives an empty name, which problemsOf reports as "no layout". "1099" gives
    // "FQ99", which has no layout file.
    return letters.empty() ? std::string() : letters + funCode.substr(2);
}

// What is wrong with a table, one line per fault; empty when it matches.
std::vector<std::string> problemsOf(const layout_files::Layouts &layouts, const LayoutRows &table)
{
    // Each row and each stated length is checked on its own. A missing layout or field yields one
    // line and skips the position check for that row.
    std::vector<std::string> out;
    for (const korz::LayoutRow &r : table.rows()) {
        const std::string msg = msgNameOf(r.funCode);
        const std::string where = r.funCode + " " + r.field.name + ": ";
        if (msg.empty() || !layouts.has(msg)) {
            out.push_back(where + "no layout " + msg);
            continue;
        }
        // Item rows are looked up among the layout's item fields, and other rows among its record
        // fields.
        const layout_files::Field *f =
            r.item ? layouts.findItem(msg, r.field.name) : layouts.find(msg, r.field.name);
        if (!f) {
            out.push_back(where + (r.item ? "no item field of " : "no field of ") + msg);
            continue;
        }
        // Record offsets count from the SystemID (position p is offset p+1);
        // item offsets from the item's first byte.
        const int pos = r.item ? f->first + 1 : f->first - 1;
        const int width = f->last - f->first + 1;
        if (r.field.pos != pos || r.field.width != width)
            out.push_back(where + "at " + std::to_string(r.field.pos) + " width " +
                          std::to_string(r.field.width) + ", the layout has " +
                          std::to_string(pos) + " width " + std::to_string(width));
    }
    // Each stated record length must equal its layout's total. For "1001", 58 passes and 59
    // reports "length 59, the layout has 58".
    for (const korz::LayoutLength &l : table.lengths()) {
        const std::string msg = msgNameOf(l.funCode);
        if (msg.empty() || !layouts.has(msg)) {
            out.push_back(l.funCode + ": no layout " + msg);
            continue;
        }
        if (l.length != layouts.length(msg))
            out.push_back(l.funCode + ": length " + std::to_string(l.length) + ", the layout has " +
                          std::to_string(layouts.length(msg)));
    }
    return out;
}

// rows is a function, so a profile is built only when its own test runs, and a crash while
// building it stays in that test.
struct Table {
    const char *name;
    std::function<LayoutRows()> rows;
};

// Found by gtest when printing a parameter, so failures name the table instead of dumping the
// struct's bytes.
void PrintTo(const Table &t, std::ostream *os)
{
    *os << t.name;
}

// Every field table of the client.
const std::vector<Table> &tables()
{
    // Built once on first call. Each name also becomes a test name, so names must be unique and
    // use only letters and digits.
    static const std::vector<Table> all = {
        {"FraQuote", [] { return korz::FraQuoteProfile().layoutRows(); }},
        {"FraInquiry", [] { return korz::FraInquiryProfile().layoutRows(); }},
        {"FraInquiryAnswer", [] { return korz::FraInquiryAnswerProfile().layoutRows(); }},
        {"FraTrade", [] { return korz::FraTradeProfile::instance().layoutRows(); }},
        {"FraDealQuery", [] { return korz::FraDealQueryProfile().layoutRows(); }},
        {"FraMarket", [] { return korz::FraMarketProfile().layoutRows(); }},
        {"IrsInquiry", [] { return korz::IrsInquiryProfile().layoutRows(); }},
        {"IrsInquiryAnswer", [] { return korz::IrsInquiryAnswerProfile().layoutRows(); }},
        {"IrsTrade", [] { return korz::IrsTradeProfile::instance().layoutRows(); }},
        {"IrsMarket", [] { return korz::IrsMarketProfile().layoutRows(); }},
        {"UserMaintain", [] { return korz::UserRecordLayoutRows(); }},
        {"BrokerQuery", [] { return korz::BrokerRecordLayoutRows(); }},
        {"FileQuery", [] { return korz::FileQueryLayoutRows(); }},
        {"BpRange", [] { return korz::BpRangeLayoutRows(); }},
        // The FRA automatic trade window takes the profile's defaults.
        {"FraAutoTrade", [] { return korz::FraAutoTradeProfile().layoutRows(); }},
        {"IrsDealQuery", [] { return korz::IrsDealQueryProfile().layoutRows(); }},
        {"IrsPublicQuote", [] { return korz::IrsPublicQuoteEngine::layoutRows(); }},
        {"IrsQuote", [] { return korz::IrsQuoteProfile().layoutRows(); }},
        {"IrsAutoTrade", [] { return korz::IrsAutoTradeProfile().layoutRows(); }},
        {"BondMarket", [] { return korz::BondMarketProfile().layoutRows(); }},
        {"Reports", [] { return korz::ReportsEngine::layoutRows(); }},
        {"ForQuote", [] { return korz::ForQuoteProfile().layoutRows(); }},
        {"OptQuote", [] { return korz::OptQuoteProfile().layoutRows(); }},
        {"ForTrade", [] { return korz::ForTradeProfile::instance().layoutRows(); }},
        {"ForInquiryAnswer", [] { return korz::ForInquiryAnswerProfile().layoutRows(); }},
        {"OptCalculator", [] { return korz::OptCalcLayoutRows(); }},
        {"OptInquiryAnswer", [] { return korz::OptInquiryAnswerProfile().layoutRows(); }},
        {"OptInquiry", [] { return korz::OptInquiryProfile().layoutRows(); }},
    };
    return all;
}

class ClientLayouts : public ::testing::TestWithParam<Table>
{
  protected:
    // Runs once before the suite's first test, and every table's test shares the result.
    static void SetUpTestSuite() { layouts = layout_files::load(kLayoutDir); }
    static layout_files::Layouts layouts;
};
layout_files::Layouts ClientLayouts::layouts;

TEST_P(ClientLayouts, EveryFieldLiesWhereItsLayoutHasIt)
{
    // The message is evaluated only when the assertion fails, so front() is never called on an
    // empty list.
    ASSERT_TRUE(layouts.problems.empty()) << layouts.problems.front();
    const LayoutRows table = GetParam().rows();
    // A table with no rows would otherwise pass with nothing checked.
    ASSERT_FALSE(table.rows().empty());
    std::string all;
    for (const std::string &p : problemsOf(layouts, table))
        all += p + "\n";
    EXPECT_TRUE(all.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Tables, ClientLayouts, ::testing::ValuesIn(tables()),
                         [](const ::testing::TestParamInfo<Table> &info) {
                             return std::string(info.param.name);
                         });

// The check itself: a field moved by a byte, widened, renamed or put in
// another record, an item out of place and a wrong length are each found.
TEST(ClientLayoutCheck, FindsEveryKindOfMismatch)
{
    // A plain TEST cannot see the parameterised suite's static, so it loads the layouts itself.
    const layout_files::Layouts layouts = layout_files::load(kLayoutDir);
    struct Case {
        const char *what;
        LayoutRows table;
        const char *found; // a part of the problem line; nullptr: none
    };
    // "header" shows that header fields such as ErrorCode are found in FQ01's layout. "other
    // record" shows a field is looked up only in its own record's layout, here FQ03.
    const std::vector<Case> cases = {
        {"right", LayoutRows().fields("1001", {{"SeqNo", 24, 5}}), nullptr},
        {"header", LayoutRows().fields("1001", {{"ErrorCode", 19, 4}}), nullptr},
        {"one byte on", LayoutRows().fields("1001", {{"SeqNo", 25, 5}}), "at 25 width 5"},
        {"wider", LayoutRows().fields("1001", {{"SeqNo", 24, 6}}), "at 24 width 6"},
        {"old name", LayoutRows().fields("1001", {{"sequence number", 24, 5}}), "no field"},
        {"other record", LayoutRows().fields("1003", {{"Rate", 42, 8}}), "no field of FQ03"},
        {"no layout", LayoutRows().fields("1099", {{"SeqNo", 24, 5}}), "no layout"},
        {"item", LayoutRows().items("0513", {{"Rate", 10, 8}}), nullptr},
        {"item moved", LayoutRows().items("0513", {{"Rate", 11, 8}}), "at 11 width 8"},
        {"length", LayoutRows().length("1001", 58), nullptr},
        {"length wrong", LayoutRows().length("1001", 59), "length 59"},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> p = problemsOf(layouts, c.table);
        if (!c.found) {
            EXPECT_TRUE(p.empty()) << c.what << ": " << (p.empty() ? "" : p.front());
        } else {
            // Each mismatch must give exactly one problem line, so a single fault is never
            // reported twice.
            ASSERT_EQ(1u, p.size()) << c.what;
            EXPECT_NE(std::string::npos, p.front().find(c.found)) << c.what << ": " << p.front();
        }
    }
}

} // namespace
