/*
 * Builds the two lists the typed-work test checks against each other: a fixed table of window
 * classes that hold no typed work, each with its reason, and the concrete window classes found by
 * scanning the client's headers. noWork takes each entry's class name from the Qt meta-object, so
 * the table holds real class names rather than typed strings, and works out at compile time
 * whether the class derives from HoldsUnsavedWork. windowClassesInSources reads every header as
 * text, maps each declared class to its bases, follows that map up to Form and keeps only the
 * classes that nothing derives from.
 */
#include "WindowsWithoutWork.h"

#include "admin/TFrmBondQuery.h"
#include "admin/TFrmBrokerQuery.h"
#include "admin/TfrmBondMarket.h"
#include "admin/TfrmBroadcast.h"
#include "admin/TfrmOpenDateQuery.h"
#include "admin/TfrmQuoteTest.h"
#include "admin/TfrmReports.h"
#include "components/nugrid/TFrmSort.h"
#include "components/print/TfrmPreview.h"
#include "core/login/TfrmFixSetup.h"
#include "core/login/TfrmLogin.h"
#include "core/main/ChildFormRoles.h"
#include "core/main/TfrmMain.h"
#include "core/windows/TFrmConfirmPassword.h"
#include "core/windows/TSystemLog.h"
#include "core/windows/TVQRINIFORM.h"
#include "core/windows/TfrmLogo.h"
#include "desks/bondforward/TForConTrdFrm.h"
#include "desks/bondforward/TfrmForAutoTrade.h"
#include "desks/bondforward/TfrmForConfirmInquiry.h"
#include "desks/bondforward/TfrmForMarket.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/bondforward/TfrmForTransactionQuery.h"
#include "desks/bondoption/TOptConTrdFrm.h"
#include "desks/bondoption/TfrmOptAutoTrade.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "desks/bondoption/TfrmOptConfirmInquiry.h"
#include "desks/bondoption/TfrmOptMarket.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "desks/bondoption/TfrmOptTransactionQuery.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraAutoTrade.h"
#include "desks/fra/TfrmFraConfirmInquiry.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "desks/irs/TIrsConTrdFrm.h"
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"
#include "desks/irs/TfrmIrsAutoTrade.h"
#include "desks/irs/TfrmIrsConfirmInquiry.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "desks/irs/TfrmIrsTrade.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <type_traits>

using namespace korz;

namespace korztest
{
// Named: the unity build puts the test files of the area in one unit.
namespace windows_without_work
{

// The name is the last "::" section of the meta-object's class name, so "korz::TfrmFraTrade" gives
// "TfrmFraTrade". holdsWork is is_base_of_v, so a class listed here that is still a
// HoldsUnsavedWork shows up in the table instead of being hidden by it.
template <class W> NoWorkWindow noWork(const char *why)
{
    // A static in each instantiation makes one string per window class that lives as long as the
    // program, so the c_str() pointer stored in the returned NoWorkWindow stays valid after this
    // function returns.
    static const std::string name =
        QString::fromLatin1(W::staticMetaObject.className()).section("::", -1).toStdString();
    return {name.c_str(), why, std::is_base_of_v<HoldsUnsavedWork, W>};
}

} // namespace windows_without_work

using namespace windows_without_work;

// The table is built once, on the first call, and every caller gets the same vector by reference;
// its className pointers point into the per-class statics of noWork.
const std::vector<NoWorkWindow> &noWorkWindows()
{
    // The reasons are free text carried for the test's messages; only className and holdsWork come
    // from the class itself.
    static const std::vector<NoWorkWindow> windows = {
        // The main menu's.
        noWork<TfrmFraTrade>("trades through its confirmation dialog, whose close is its cancel"),
        noWork<TfrmIrsTrade>("as the FRA trade window"),
        noWork<TfrmForTrade>("as the FRA trade window"),
        noWork<TfrmOptTrade>("as the FRA trade window"),
        noWork<TfrmFraTransactionQuery>("query conditions only"),
        noWork<TfrmIrsTransactionQuery>("query conditions only"),
        noWork<TfrmForTransactionQuery>("query conditions only"),
        noWork<TfrmOptTransactionQuery>("query conditions only"),
        noWork<TfrmFraMarket>("a board; its favourites and columns are stored at its close"),
        noWork<TfrmIrsMarket>("a board, as the FRA board"),
        noWork<TfrmForMarket>("a board, as the FRA board"),
        noWork<TfrmOptMarket>("a board, as the FRA board"),
        noWork<TIrsPublicMarketOuoteFrm>("shows the market's public quotes, nothing typed"),
        noWork<TfrmReports>("report conditions only"),
        noWork<TfrmBroadcast>("shows announcements, nothing typed"),
        noWork<TFrmBondQuery>("query conditions only"),
        noWork<TFrmBrokerQuery>("query conditions only"),
        noWork<TfrmOpenDateQuery>("query conditions only"),
        noWork<TfrmOptCalculator>("the terms of a question to the host; nothing it holds is "
                                  "declared"),
        noWork<TfrmBondMarket>("a board"),
        noWork<TfrmFixSetup>("its close is its cancel (close without writing); opens only "
                             "logged out"),
        // The others.
        noWork<TFraConTrdFrm>("the trade confirmation: its close is its cancel"),
        noWork<TIrsConTrdFrm>("the trade confirmation: its close is its cancel"),
        noWork<TForConTrdFrm>("the trade confirmation: its close is its cancel"),
        noWork<TOptConTrdFrm>("the trade confirmation: its close is its cancel"),
        noWork<TfrmFraConfirmInquiry>("the inquiry-trade confirmation: its close is its cancel"),
        noWork<TfrmIrsConfirmInquiry>("the inquiry-trade confirmation: its close is its cancel"),
        noWork<TfrmForConfirmInquiry>("the inquiry-trade confirmation: its close is its cancel"),
        noWork<TfrmOptConfirmInquiry>("the inquiry-trade confirmation: its close is its cancel"),
        noWork<TfrmFraAutoTrade>("a test tool of the hidden menu: its pace and count"),
        noWork<TfrmIrsAutoTrade>("a test tool of the hidden menu: its pace and count"),
        noWork<TfrmForAutoTrade>("a test tool of the hidden menu: its pace and count"),
        noWork<TfrmOptAutoTrade>("a test tool of the hidden menu: its pace and count"),
        noWork<TfrmQuoteTest>("the quote load generator, a test tool of the hidden menu"),
        noWork<TSystemLog>("the message log: shows lines, its close only hides it"),
        noWork<TFrmConfirmPassword>("the password prompt: its close is its cancel"),
        noWork<TVQRINIFORM>("the window-group dialog: its close is its cancel"),
        noWork<TFrmSort>("a grid's sort dialog: its close is its cancel"),
        noWork<TfrmPreview>("the print preview: shows pages"),
        noWork<TfrmLogin>("the login: its close is its cancel, nobody is logged in"),
        noWork<TfrmLogo>("the logo: shows the program's name"),
        noWork<TfrmMain>("the main window: asks for its children (MdiChildWindows::MayCloseAll)"),
    };
    return windows;
}

// Builds a map from each class name to its base names across all headers under clientDir, then
// keeps each class that reaches Form through that map and that no scanned class names as a base.
std::vector<std::string> windowClassesInSources(const std::string &clientDir)
{
    // "class Name : public Base, public Other {" of every header.
    const QRegularExpression decl(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)"));
    // operator[] below reuses an existing entry, so a class name declared in several headers
    // collects all their bases in one list.
    std::map<std::string, std::vector<std::string>> bases;
    QDirIterator it(QString::fromStdString(clientDir), {"*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A header that cannot be opened is skipped, and its classes count neither as windows nor
        // as bases.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = decl.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch c = m.next();
            std::vector<std::string> &list = bases[c.captured(1).toStdString()];
            for (QString b : c.captured(2).split(',')) {
                b.remove(QRegularExpression(
                    QStringLiteral(R"(\b(public|protected|private|virtual)\b)")));
                // Each base is cut down to its bare name: "public korz::TBase<int>" loses
                // "public", keeps "TBase<int>" after the last "::", then "TBase" before '<', then
                // is trimmed.
                list.push_back(b.section("::", -1).section('<', 0, 0).trimmed().toStdString());
            }
        }
    }
    // Recursion returns true on reaching "Form" itself. A name that is not in the map, such as a
    // library base that no scanned header declares, ends that branch with false. The depth limit
    // ends a loop of classes that name each other as bases.
    std::function<bool(const std::string &, int)> isForm = [&](const std::string &c, int depth) {
        if (c == "Form")
            return true;
        const auto b = bases.find(c);
        if (b == bases.end() || depth > 20)
            return false;
        for (const std::string &base : b->second)
            if (isForm(base, depth + 1))
                return true;
        return false;
    };
    // Every name that appears as a base of any scanned class; a class in this set has subclasses
    // and is left out of the result.
    std::set<std::string> derivedFrom;
    for (const auto &[c, list] : bases)
        for (const std::string &b : list)
            derivedFrom.insert(b);
    std::vector<std::string> windows;
    // Form itself is left out. The std::map iteration returns the names in sorted order.
    for (const auto &[c, list] : bases)
        if (c != "Form" && isForm(c, 0) && !derivedFrom.count(c))
            windows.push_back(c);
    return windows;
}

} // namespace korztest
