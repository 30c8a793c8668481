#pragma once
// The desks whose trade window the trade benches drive (bench_trade,
// bench_flood), each as a row of one table: its name on the command line
// (--desk), its trade window and the board's profile, its product object and
// its keys, its menu item and korzgw's verbs for its books. A desk joins the
// benches with a row; the benches read every record position from the
// board's profile.
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TTradeObj.h"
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

#include <QMetaObject>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace korzbench
{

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
         "0004"},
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
