#pragma once
// The desks whose trade window the trade benches drive (bench_trade,
// bench_flood), each as a row of one table: its name on the command line
// (--desk), its trade window and the board's profile, its product object and
// its keys, its menu item and korzgw's verbs for its books. A desk joins the
// benches with a row; the benches read every record position from the
// board's profile; how a desk's keys are named in book changes, on the board
// and in korzgw's book command is its row's BookKeys.
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TTradeObj.h"
#include "core/text/CoreText.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/bondforward/engine/ForTradeProfile.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "desks/bondoption/engine/OptTradeProfile.h"
#include "desks/common/TDeskTradeForm.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsTrade.h"
#include "desks/irs/engine/IrsTradeProfile.h"
#include "layouts/CoreLayout.h"

#include <QMetaObject>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace korzbench
{

// A book's key as the benches name it, and where it shows: the row of the
// board, the view of the board that has the row, korzgw's book command and
// the labels of its kinds in the command's answer.
struct BookKeys {
    // The key of a book change (the record without the line's "02").
    std::string (*ofChange)(const korz::TradeBoardProfile &, const std::string &rec);
    // Every key of the product list (the logged-in product object's).
    std::vector<std::string> (*listed)(const korz::TradeBoardProfile &);
    // The texts of the row's key columns, from column 0.
    std::vector<std::string> (*rowCells)(const korz::TradeBoardProfile &, const std::string &key);
    // The term combo's item whose view has the row; -1: every view.
    int (*term)(const std::string &key);
    // The words after korzgw's PREFIXbook [INDEX] that name the key's book.
    std::string (*bookWords)(const std::string &key);
    // What precedes the kinds' change codes in the answer's labels ("02" of
    // "02CB:"); "" where a label is the code alone.
    std::string (*label)(const std::string &key);
};

// A key that is one field: the book change's key, column 0, korzgw's word.
inline BookKeys plainKeys()
{
    return {
        [](const korz::TradeBoardProfile &p, const std::string &rec) {
            return korz::trimText(korz::midField(rec, p.bookChange.key));
        },
        [](const korz::TradeBoardProfile &p) {
            std::vector<std::string> keys;
            const std::vector<std::string> items = p.productItems();
            for (size_t i = 0; i < items.size(); ++i)
                keys.push_back(korz::trimText(p.keyOf(int(i) + 1, items[i])));
            return keys;
        },
        [](const korz::TradeBoardProfile &p, const std::string &key) {
            return std::vector<std::string>{p.keyName(key)};
        },
        [](const std::string &) { return -1; },
        [](const std::string &key) { return key; },
        [](const std::string &) { return std::string(); },
    };
}

// An option: "BOND TERM STRIKE", the bond trimmed, the term ("01") and the
// strike's place in the bond's list ("02") as the book change holds them.
// Its row shows the bond and the strike rate in the view of its term;
// korzgw's book command names the bond and the term and labels each strike's
// kinds by the place: "02CB:".
inline std::string keyWord(const std::string &key, int n)
{
    std::istringstream in(key);
    std::string w;
    for (int i = 0; i <= n; ++i)
        if (!(in >> w))
            return std::string();
    return w;
}

inline BookKeys optionKeys()
{
    using korz::OptObj;
    return {
        [](const korz::TradeBoardProfile &p, const std::string &rec) {
            namespace C = korz::layout::C73;
            return korz::trimText(korz::midField(rec, p.bookChange.key)) + " " +
                   korz::midField(rec, C::OptTenor) + " " + korz::midField(rec, C::StrikeIndex);
        },
        [](const korz::TradeBoardProfile &) {
            std::vector<std::string> keys;
            if (!OptObj)
                return keys;
            for (const auto &b : OptObj->TradeBonds)
                for (const std::string &term : OptObj->WeekList)
                    for (size_t k = 1; k <= b.second.Strikes.size() && k < 100; ++k)
                        keys.push_back(korz::trimText(b.first) + " " + term + " " +
                                       (k < 10 ? "0" : "") + std::to_string(k));
            return keys;
        },
        [](const korz::TradeBoardProfile &, const std::string &key) {
            std::string bond = keyWord(key, 0);
            bond.resize(7, ' ');
            return std::vector<std::string>{
                keyWord(key, 0), OptObj ? OptObj->GetStrikeRateText(bond, keyWord(key, 2)) : ""};
        },
        [](const std::string &key) { return atoi(keyWord(key, 1).c_str()) - 1; },
        [](const std::string &key) { return keyWord(key, 0) + " " + keyWord(key, 1); },
        [](const std::string &key) { return keyWord(key, 2); },
    };
}

struct TradeDesk {
    const char *name;  // on the command line: "fra"
    const char *title; // in the summaries: "FRA"
    const korz::TradeBoardProfile &(*profile)();
    // The desk's digit at the start of its book change's body.
    const char *productDigit;
    // Keys of the product list the window bench loads (the product list's
    // lines are "1" and the key).
    std::vector<std::string> keys;
    // A product object of the desk, made the desk's global one; cleared by
    // forget().
    std::unique_ptr<korz::TTradeObj> (*makeProduct)();
    void (*forget)();
    korz::TDeskTradeForm *(*makeWindow)();
    const QMetaObject *windowClass;
    // The main window's menu of the trade window (its items: rate indexes),
    // or its menu item for a desk without rate index.
    const char *menu;
    void (*registerWindows)();
    // The product object has its book file (the login brought it).
    bool (*bookLoaded)();
    // korzgw's verbs: PREFIXflood, PREFIXbook.
    const char *verbPrefix;
    // The firm whose quotes the flood makes: another dealer firm than
    // dealer1's, one with the desk's market.
    const char *floodFirm = "0003";
    BookKeys bookKeys = plainKeys();
};

inline const std::vector<TradeDesk> &tradeDesks()
{
    static const std::vector<TradeDesk> desks = {
        {"fra",
         "FRA",
         []() -> const korz::TradeBoardProfile & { return korz::FraTradeProfile::instance(); },
         "1",
         {"0103", "0306", "0609", "0912", "1215", "0104", "0407", "0710"},
         []() -> std::unique_ptr<korz::TTradeObj> {
             auto p = std::make_unique<korz::TFra>();
             korz::FraObj = p.get();
             return p;
         },
         [] { korz::FraObj = nullptr; },
         []() -> korz::TDeskTradeForm * { return new korz::TfrmFraTrade(); },
         &korz::TfrmFraTrade::staticMetaObject,
         "mnuFraTrade",
         korz::registerFraWindows,
         [] { return korz::FraObj && !korz::FraObj->FraQuoteNodes.empty(); },
         "fra-"},
        {"irs",
         "IRS",
         []() -> const korz::TradeBoardProfile & { return korz::IrsTradeProfile::instance(); },
         "2",
         {"02", "03", "05", "07", "10"},
         []() -> std::unique_ptr<korz::TTradeObj> {
             auto p = std::make_unique<korz::TIrs>();
             korz::IrsObj = p.get();
             return p;
         },
         [] { korz::IrsObj = nullptr; },
         []() -> korz::TDeskTradeForm * { return new korz::TfrmIrsTrade(); },
         &korz::TfrmIrsTrade::staticMetaObject,
         "mnuIRSTrade",
         korz::registerIrsWindows,
         [] { return korz::IrsObj && korz::IrsObj->QuoteNodes.Count() > 0; },
         "irs-"},
        {"for",
         "bond forward",
         []() -> const korz::TradeBoardProfile & { return korz::ForTradeProfile::instance(); },
         "3",
         {"A140101", "A140102", "A140103", "A140104"},
         []() -> std::unique_ptr<korz::TTradeObj> {
             auto p = std::make_unique<korz::TFor>();
             korz::ForObj = p.get();
             return p;
         },
         [] { korz::ForObj = nullptr; },
         []() -> korz::TDeskTradeForm * { return new korz::TfrmForTrade(); },
         &korz::TfrmForTrade::staticMetaObject,
         "mnuForTrade",
         korz::registerBondForwardWindows,
         [] { return korz::ForObj && korz::ForObj->QuoteNodes.Count() > 0; },
         "for-",
         "0004"},
        // An option's key: its bond, term "01" and the first strike of the
        // bond's list; the book change's first byte is not read.
        {"opt",
         "bond option",
         []() -> const korz::TradeBoardProfile & { return korz::OptTradeProfile::instance(); },
         "1",
         {"A1401010101", "A1401020101", "A1401030101", "A1401040101"},
         []() -> std::unique_ptr<korz::TTradeObj> {
             auto p = std::make_unique<korz::TOpt>();
             for (const char *bond : {"A140101", "A140102", "A140103", "A140104"})
                 p->TradeBonds[bond] = {bond, true, {"001.50", "001.75"}};
             p->WeekList = {"01", "02", "03", "04"};
             korz::OptObj = p.get();
             return p;
         },
         [] { korz::OptObj = nullptr; },
         []() -> korz::TDeskTradeForm * { return new korz::TfrmOptTrade(); },
         &korz::TfrmOptTrade::staticMetaObject,
         "mnuOptTrade",
         korz::registerBondOptionWindows,
         [] { return korz::OptObj && korz::OptObj->QuoteNodes.Count() > 0; },
         "opt-",
         "0002",
         optionKeys()},
    };
    return desks;
}

// The desk named by "--desk NAME" (or "--desk=NAME"), which is taken out of
// the arguments; FRA without one. Null for an unknown name.
inline const TradeDesk *takeDeskArgument(int &argc, char **argv)
{
    std::string name = "fra";
    for (int i = 1; i < argc; ++i) {
        int used = 0;
        if (std::strcmp(argv[i], "--desk") == 0 && i + 1 < argc) {
            name = argv[i + 1];
            used = 2;
        } else if (std::strncmp(argv[i], "--desk=", 7) == 0) {
            name = argv[i] + 7;
            used = 1;
        }
        if (!used)
            continue;
        for (int j = i; j + used <= argc; ++j)
            argv[j] = argv[j + used];
        argc -= used;
        break;
    }
    for (const TradeDesk &d : tradeDesks())
        if (name == d.name)
            return &d;
    return nullptr;
}

inline std::string deskNames()
{
    std::string names;
    for (const TradeDesk &d : tradeDesks())
        names += (names.empty() ? "" : "|") + std::string(d.name);
    return names;
}

} // namespace korzbench
