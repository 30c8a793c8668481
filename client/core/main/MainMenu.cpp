/*
 * Builds the main menu bar from a static table and indexes every named entry by name. Sub-menus go
 * into menus_, each named action (sub-menu holder, item or named separator) into items_, and those
 * names in table order into order_. The table must list a parent before its children, because the
 * constructor looks each parent up as it goes. Rate-index items are added and removed later under
 * seven fixed sub-menus, and are recognised by a shared object name rather than by an entry in
 * items_.
 */
#include "core/main/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace korz
{
namespace
{

// Selects the Qt call that builds an entry: a QMenu for SubMenu, a plain action for Item, or a
// separator.
enum Kind { Item, SubMenu, Separator };

// One row of the tree; a non-empty parent must already have appeared as a SubMenu row earlier in
// kMenus.
struct MenuDef {
    const char *name;   // empty for an unnamed separator
    const char *parent; // empty for the menu bar
    Kind kind;
    const char *caption;
    // Hidden entries are still built and named, so they can be found and shown later.
    bool visible;
    // Portable key text for QKeySequence, or nullptr for no shortcut.
    const char *shortcut;
};

// The tree in the order it is shown.
const MenuDef kMenus[] = {
    {"mnuFile", "", SubMenu, "檔案", true, nullptr},
    {"mnuLogin", "mnuFile", Item, "系統登入", true, "Ctrl+L"},
    {"mnuFIX", "mnuFile", Item, "FIX 參數設定", true, nullptr},
    {"mnuSystemlog", "mnuFile", Item, "顯示系統訊息", true, nullptr},
    {"mnuExit", "mnuFile", Item, "結束", true, nullptr},

    {"mnuFra", "", SubMenu, "遠期利率", true, nullptr},
    {"mnuFraQuote", "mnuFra", SubMenu, "報價", true, nullptr},
    {"mnuFraTrade", "mnuFra", SubMenu, "交易", true, nullptr},
    {"mnuFraInquiry", "mnuFra", SubMenu, "詢價", true, nullptr},
    {"mnuFraInquiryC", "mnuFra", Item, "被詢價", true, nullptr},
    {"mnuFraTransactionQuery", "mnuFra", Item, "成交查詢", true, nullptr},
    {"mnuFraMarket", "mnuFra", Item, "行情揭示", true, nullptr},

    {"mnuIRS", "", SubMenu, "利率交換", true, nullptr},
    {"mnuIRSQuote", "mnuIRS", SubMenu, "報價", true, nullptr},
    {"mnuIRSTrade", "mnuIRS", SubMenu, "交易", true, nullptr},
    {"mnuIRSInquiry", "mnuIRS", SubMenu, "詢價", true, nullptr},
    {"mnuIRSPublicMarketQuote", "mnuIRS", SubMenu, "公開報價", true, nullptr},
    {"mnuIRSInquiryC", "mnuIRS", Item, "被詢價", true, nullptr},
    {"mnuIRSTransactionQuery", "mnuIRS", Item, "成交查詢", true, nullptr},
    {"mnuIRSMarket", "mnuIRS", Item, "成交行情", true, nullptr},

    {"mnuFor", "", SubMenu, "債券遠期", true, nullptr},
    {"mnuForQuote", "mnuFor", Item, "報價", true, nullptr},
    {"mnuForTrade", "mnuFor", Item, "交易", true, nullptr},
    {"mnuForInquiry", "mnuFor", Item, "詢價", true, nullptr},
    {"mnuForInquiryC", "mnuFor", Item, "被詢價", true, nullptr},
    {"mnuForTransactionQuery", "mnuFor", Item, "成交查詢", true, nullptr},
    {"mnuForMarket", "mnuFor", Item, "行情揭示", true, nullptr},

    {"mnuOpt", "", SubMenu, "債券選擇權", true, nullptr},
    {"mnuOptQuote", "mnuOpt", Item, "報價", true, nullptr},
    {"mnuOptTrade", "mnuOpt", Item, "交易", true, nullptr},
    {"mnuOptInquiry", "mnuOpt", Item, "詢價", true, nullptr},
    {"mnuOptInquiryC", "mnuOpt", Item, "被詢價", true, nullptr},
    {"mnuOptTransactionQuery", "mnuOpt", Item, "成交查詢", true, nullptr},
    {"mnuOptMarket", "mnuOpt", Item, "行情揭示", true, nullptr},

    {"mnuAux", "", SubMenu, "輔助功能", true, nullptr},
    {"mnuReport", "mnuAux", Item, "報表製作", true, nullptr},
    {"mnuAnnouncement0", "mnuAux", Item, "公告訊息", true, nullptr},
    {"mnuMaintain", "mnuAux", SubMenu, "系統維護", true, nullptr},
    {"mnuBrokerGrp", "mnuMaintain", Item, "券商組合設定", true, nullptr},
    {"mnuQuota", "mnuMaintain", Item, "交易額度設定", true, nullptr},
    {"mnuUserMaintain", "mnuMaintain", Item, "使用者資料維護", true, nullptr},
    {"mnuBpRange", "mnuMaintain", Item, "報價範圍設定", true, nullptr},
    {"mnuQryPrt", "mnuAux", SubMenu, "資料查詢", true, nullptr},
    {"mnuBondMaintain", "mnuQryPrt", Item, "債券資料", true, nullptr},
    {"mnuBrokerQuery", "mnuQryPrt", Item, "交易商資料查詢", true, nullptr},
    {"mnuOpenDate", "mnuQryPrt", Item, "營業日期查詢", true, nullptr},
    {"mnuYield_Dollar", "mnuQryPrt", Item, "債券選擇權計算器", true, nullptr},
    {"MnuWindowsList", "mnuAux", SubMenu, "視窗", true, nullptr},
    {"N7", "MnuWindowsList", Item, "視窗重排", true, nullptr},
    {"N35", "MnuWindowsList", Item, "全部最小化", true, nullptr},
    {"mnuCloseAll", "MnuWindowsList", Item, "全部關閉", false, nullptr},
    {"", "MnuWindowsList", Separator, "", true, nullptr},
    {"mnuScreen", "MnuWindowsList", Item, "取出視窗組合", true, nullptr},
    {"mnuWinGrp", "MnuWindowsList", Item, "儲存視窗組合", true, nullptr},
    {"mnuDelWinGrp", "MnuWindowsList", Item, "刪除視窗組合", true, nullptr},
    {"N4", "MnuWindowsList", Separator, "", true, nullptr},
    {"mnuUploadLogFile", "mnuAux", Item, "上傳使用者紀錄檔", false, nullptr},
    {"N5", "mnuAux", Item, "債券行情揭示", true, nullptr},

    {"mnuHelp", "", SubMenu, "測試", false, nullptr},
    {"Help1", "mnuHelp", Item, "上傳使用者設定檔", true, nullptr},
    {"mnuBSTest", "mnuHelp", Item, "還原使用者設定檔", true, nullptr},
    {"N1", "mnuHelp", Item, "自動報價", true, nullptr},
    {"N2", "mnuHelp", Item, "自動交易", true, nullptr},
    {"Irs1", "mnuHelp", Item, "FRA 自動交易", true, nullptr},
    {"N3", "mnuHelp", Item, "IRS 自動交易", true, nullptr},
    {"For1", "mnuHelp", Item, "FOR 自動交易", true, nullptr},
    {"p00P031", "mnuHelp", Item, "OPT 自動交易", true, nullptr},

    {"mnuVersion", "", Item, "版本", true, nullptr},
    {"mnuTime", "", Item, "目前時間", false, nullptr},
};

// Every rate-index action carries this object name, and clearRateIndexItems finds them by it, so
// they need no place in items_.
const char *const kRateIndexItemName = "rateIndexItem";

} // namespace

MainMenu::MainMenu(QMenuBar *bar) : bar_(bar)
{
    for (const MenuDef &d : kMenus) {
        const std::string parentName = d.parent;
        // menus_.at throws std::out_of_range for a parent not yet built, which makes the table
        // order a precondition; an empty parent means the menu bar.
        QMenu *parent = parentName.empty() ? nullptr : menus_.at(parentName);
        QAction *action = nullptr;
        const QString caption = QString::fromUtf8(d.caption);
        switch (d.kind) {
        case SubMenu: {
            QMenu *m = parent ? parent->addMenu(caption) : bar_->addMenu(caption);
            m->setObjectName(QString::fromLatin1(d.name));
            menus_[d.name] = m;
            action = m->menuAction();
            break;
        }
        case Item:
            action = parent ? parent->addAction(caption) : bar_->addAction(caption);
            break;
        case Separator:
            // A Separator row needs a non-empty parent, because parent is used here without a null
            // check.
            action = parent->addSeparator();
            break;
        }
        // Of all the rows, only mnuLogin has a shortcut (Ctrl+L).
        if (d.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        action->setVisible(d.visible);
        // An unnamed separator gets no object name and stays out of items_ and order_; named
        // separators such as N4 are indexed like items.
        if (*d.name) {
            action->setObjectName(QString::fromLatin1(d.name));
            items_[d.name] = action;
            order_.push_back(d.name);
        }
    }
}

QAction *MainMenu::item(const std::string &name) const
{
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QMenu *MainMenu::menu(const std::string &name) const
{
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

void MainMenu::SetMenuEnabled(const std::string &name, bool enabled)
{
    if (QAction *a = item(name))
        a->setEnabled(enabled);
}

bool MainMenu::isEnabled(const std::string &name) const
{
    const QAction *a = item(name);
    // An unknown name reads as disabled.
    return a && a->isEnabled();
}

const std::vector<std::string> &MainMenu::rateIndexMenus()
{
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<std::string> names = {
        "mnuFraTrade", "mnuFraQuote",   "mnuFraInquiry",          "mnuIRSTrade",
        "mnuIRSQuote", "mnuIRSInquiry", "mnuIRSPublicMarketQuote"};
    return names;
}

QAction *MainMenu::addRateIndexItem(const std::string &parent, const QString &caption, int tag)
{
    const auto &names = rateIndexMenus();
    // A parent outside the seven rate-index sub-menus is refused with null, so rate-index items
    // never land elsewhere.
    if (std::find(names.begin(), names.end(), parent) == names.end())
        return nullptr;
    // menus_.at cannot fail here, because every rate-index name is a SubMenu row of kMenus.
    QAction *a = menus_.at(parent)->addAction(caption);
    a->setObjectName(QString::fromLatin1(kRateIndexItemName));
    // The tag travels as QAction::data; for example, tag 3 comes back as 3 through data().toInt().
    a->setData(tag);
    return a;
}

void MainMenu::clearRateIndexItems()
{
    for (const std::string &name : rateIndexMenus()) {
        QMenu *m = menus_.at(name);
        // actions() returns a copy of the list, so removing and deleting during the loop does not
        // disturb the iteration. Only actions with the rate-index object name are removed; the
        // sub-menu's other actions remain.
        for (QAction *a : m->actions()) {
            if (a->objectName() == QLatin1String(kRateIndexItemName)) {
                m->removeAction(a);
                delete a;
            }
        }
    }
}

} // namespace korz
