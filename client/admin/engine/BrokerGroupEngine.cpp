/*
 * Coordinates the dealer group window. The three group tabs and the suspended-list tab share one
 * GroupShared, which holds the chosen product object, the user folder, the own firm and callbacks
 * into this engine. A product click switches the shared product and the special tab's transfer
 * codes, reloads the groups from Group.ini into every tab, then refreshes the tab last acted on.
 * Records go straight to the special tab. File completions are split by file code between the
 * group tab last acted on and the special tab.
 */
#include "admin/engine/BrokerGroupEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/text/CommandCodes.h"
#include "core/text/FileDoneText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/PickList.h"

namespace korz
{
namespace
{

struct ProductRow {
    const char *caption;
    const char *download; // the current suspended list
    const char *upload;   // the changed one
};

// Indexed by product in the same order as productObject. Download and upload are the codes handed
// to the special tab's SetCodes.
const ProductRow kProductRows[BrokerGroupEngine::kProducts] = {
    {"遠期利率", "027", "026"},
    {"利率交換 ", "029", "028"},
    {"債券遠期", "031", "030"},
    {"債券選擇權", "033", "032"},
};

TTradeObj *productObject(int p)
{
    switch (p) {
    case 0:
        return FraObj;
    case 1:
        return IrsObj;
    case 2:
        return ForObj;
    case 3:
        return OptObj;
    default:
        return nullptr;
    }
}

} // namespace

// shared_ is declared before tabs_ and special_, so it exists when they are built with a reference
// to it. Its callbacks are filled in only in the body below.
BrokerGroupEngine::BrokerGroupEngine(DeskFrame &frame, std::function<void()> changed, int timeOut)
    : frame_(frame), tabs_{GroupTabEngine(0, GroupKind::Quote, shared_),
                           GroupTabEngine(1, GroupKind::Inquiry, shared_),
                           GroupTabEngine(2, GroupKind::NoInquiry, shared_)},
      special_(frame, shared_, timeOut)
{
    shared_.changed = std::move(changed);
    shared_.ownFirm = UserData ? UserData->BrokerID : std::string();
    shared_.userFolder = plixAP ? plixAP->UserDir : std::string();
    // Tabs report each action here. This decides which tab a product switch refreshes and which
    // tab a U09 completion finishes.
    shared_.actedOn = [this](int tab) { lastActed_ = tab; };
    shared_.declared = [this] { declared(); };
    shared_.reload = [this] { reload(); };
    // The view adds cmPrint and cmCopy: both act on the page shown.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
}

const char *BrokerGroupEngine::panelCaption(int product)
{
    return product >= 0 && product < kProducts ? kProductRows[product].caption : "";
}

void BrokerGroupEngine::Open()
{
    loadAllGroups();
    // Reset before ProductClick(0), so on opening the quote tab is the one refreshed.
    lastActed_ = 0;
    for (GroupTabEngine &t : tabs_) {
        t.FillGroupBox({});
        t.nameText.clear();
        t.changeTime.clear();
    }
    special_.groupText = SuspendedListName();
    ProductClick(0);
}

void BrokerGroupEngine::loadAllGroups()
{
    const std::string ini = shared_.userFolder + "Group.ini";
    // Without the file the loaders would only say so, once per product and
    // kind; the login has said it already.
    if (!IniFile(ini).exists())
        return;
    for (int p = 0; p < kProducts; ++p)
        if (TTradeObj *obj = productObject(p)) {
            obj->LoadQuoteGroups(ini, GroupSection(obj->ProductName, GroupKind::Quote));
            obj->LoadInquiryGroups(ini, GroupSection(obj->ProductName, GroupKind::Inquiry));
            obj->LoadNoInquiryGroups(ini, GroupSection(obj->ProductName, GroupKind::NoInquiry));
        }
}

void BrokerGroupEngine::reload()
{
    loadAllGroups();
    const TTradeObj *obj = shared_.product;
    StringPickList boxes[3];
    StringPickList dealers;
    if (obj) {
        obj->FillQuoteGroupCombo(boxes[0]);
        obj->FillInquiryGroupCombo(boxes[1]);
        obj->FillNoInquiryGroupCombo(boxes[2]);
        obj->ListBrokers(dealers);
    }
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i].FillGroupBox(boxes[i].items);
        tabs_[i].SetAllDealers(dealers.items);
    }
    special_.all = dealers.items;
}

void BrokerGroupEngine::ProductClick(int product)
{
    if (product < 0 || product >= kProducts)
        return;
    // While the special tab is busy, the click is dropped with a log line, so the codes of the
    // running exchange stay in place.
    if (special_.busy()) {
        appLog(big5("正在上傳資料中，不可變更類別"), 0);
        return;
    }
    active_ = product;
    shared_.product = productObject(product);
    shared_.productName = shared_.product ? shared_.product->ProductName : std::string();
    special_.SetCodes(kProductRows[product].download, kProductRows[product].upload);
    // The dealer lists change under every tab: an edit in progress anywhere
    // ends, not only on the tab shown again.
    for (int i = 0; i < int(tabs_.size()); ++i)
        if (i != lastActed_)
            tabs_[size_t(i)].EndEdit();
    reload();
    // The special tab queries again for the new product. A group tab only redraws from the groups
    // that reload just loaded.
    if (lastActed_ == SuspendedListEngine::kTab)
        special_.Query();
    else
        tabs_[size_t(lastActed_)].Reshow();
    if (shared_.changed)
        shared_.changed();
}

void BrokerGroupEngine::ChangeTab(int tab)
{
    if (tab >= 0 && tab < int(tabs_.size()))
        tabs_[size_t(tab)].Show();
    else if (tab == SuspendedListEngine::kTab)
        special_.Query();
}

void BrokerGroupEngine::declared()
{
    // A declaration completes as a finished transfer of its own code.
    FileDone("0000U090FileName");
}

void BrokerGroupEngine::ProcessRecord(const std::string &rec)
{
    special_.ProcessRecord(rec);
}

void BrokerGroupEngine::FileDone(const std::string &text)
{
    // The transfer mark only selects the log line. It is cleared here, before the text is parsed.
    if (special_.transferMark()) {
        appLog(big5("處理暫停交易對象名單"), 0);
        special_.clearTransferMark();
    } else {
        appLog(big5("一般處理"), 0);
    }
    const FileDoneText done = FileDoneText::Parse(text);
    if (!done.Complete()) {
        appLog(big5("檔案傳輸結果長度不足[") + text + "]", 1);
        return;
    }
    // U09 completions finish the group tab last acted on, and only when they succeed. When that
    // tab is the special tab, nothing completes. Every other file code goes to the special tab
    // with its status.
    if (done.FileCode == "U09") {
        if (done.Ok() && lastActed_ < int(tabs_.size()))
            tabs_[size_t(lastActed_)].Complete();
        return;
    }
    special_.FileDone(done.Status, done.FileCode);
}

std::string BrokerGroupEngine::CopyText(int tab) const
{
    return tab >= 0 && tab < int(tabs_.size()) ? tabs_[size_t(tab)].CopyText() : std::string();
}

std::vector<std::string> BrokerGroupEngine::PrintLines(int tab) const
{
    if (tab < 0 || tab >= int(tabs_.size()))
        return {};
    // The print lines carry today's date as yyyy/MM/dd.
    return tabs_[size_t(tab)].PrintLines(Clock::today().toString("yyyy/MM/dd").toStdString());
}

} // namespace korz
