/*
 * Hosts the broker group settings: a bar of product panels above a tab widget of BrokerGroupPage
 * pages. Each group tab is driven by a GroupTabEngine, and the tab at SuspendedListEngine::kTab is
 * driven by the suspended list, all owned by one BrokerGroupEngine. Page callbacks arrive in
 * button, move, doubleClick, chosen and groupKey. Most of them first copy the typed group and name
 * texts into the engine with readPage, then call it. refresh repaints the panels and every page
 * from engine state. Print and Copy use the engine's text for the current tab.
 */
#include "admin/TfrmBrokerGRP.h"

#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec groupSpec()
{
    FrameSpec spec;
    spec.tag = 95;
    spec.notices.activate = true;
    spec.notices.activateCode = "45";
    spec.notices.activateNumber = 0;
    spec.notices.close = FrameNotices::Close::Code;
    spec.notices.closeCode = "95";
    return spec;
}

// Windows colours (0x00BBGGRR): clAqua for the active product, clMoneyGreen.
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

const char *const kTabCaptions[BrokerGroupEngine::kTabs] = {"報價組合", "詢價組合",
                                                            "不接受詢價組合", "特殊組合"};

// The suspended-list tab gets fixed move hints, with the second one empty. Every other tab takes
// its change-time flag, add-all flag and hints from groupTabTexts, and only tab 0 has the last
// flag set.
BrokerGroupPage::Layout pageLayout(int tab)
{
    if (tab == SuspendedListEngine::kTab)
        return {tab, false, false, true, true, {"下一筆", "", "上一筆", "第一筆"}, false};
    const GroupTabTexts &t = groupTabTexts(GroupKind(tab));
    return {tab,           true,
            true,          t.hasChangeTime,
            t.addAllShown, {t.moveHints[0], t.moveHints[1], t.moveHints[2], t.moveHints[3]},
            tab == 0};
}

// Copies a tab's engine state into the plain struct a page displays. Enabled and pressed flags are
// read for each GroupButton index up to the size of the enabled array.
GroupPageState stateOf(const GroupTabEngine &t)
{
    GroupPageState s;
    s.groupItems = t.groupItems;
    s.groupText = t.groupText;
    s.groupEnabled = t.groupBoxEnabled();
    s.nameLabel = t.nameLabel;
    s.nameText = t.nameText;
    s.nameShown = t.nameShown();
    s.nameEnabled = t.nameEnabled();
    s.all = t.all;
    s.selected = t.selected;
    s.movesEnabled = t.movesEnabled();
    for (size_t i = 0; i < s.enabled.size(); ++i) {
        s.enabled[i] = t.buttonEnabled(GroupButton(i));
        s.down[i] = t.buttonDown(GroupButton(i));
    }
    s.status = t.status;
    s.changeTime = t.changeTime;
    return s;
}

// The suspended list has a single group, so its combo items are just its own group text. The name
// fields stay as constructed.
GroupPageState stateOf(const SuspendedListEngine &t)
{
    GroupPageState s;
    s.groupItems = {t.groupText};
    s.groupText = t.groupText;
    s.groupEnabled = t.groupBoxEnabled();
    s.all = t.all;
    s.selected = t.selected;
    s.movesEnabled = t.movesEnabled();
    for (size_t i = 0; i < s.enabled.size(); ++i) {
        s.enabled[i] = t.buttonEnabled(GroupButton(i));
        s.down[i] = t.buttonDown(GroupButton(i));
    }
    s.status = t.status;
    s.changeTime = t.changeTime;
    return s;
}

} // namespace

TfrmBrokerGRP::TfrmBrokerGRP(QWidget *parent) : TDeskForm(groupSpec(), Style::MDIChild, parent)
{
    setObjectName("frmBrokerGRP");
    setCaption(QString::fromUtf8("證券商群組設定"));
    build();
    // The connect time-out is read from Connect.ini in the system data directory, or from a bare
    // "Connect.ini" path when plixAP is absent.
    const int timeOut =
        ReadConnectTimeOut((plixAP ? plixAP->GetSystemDataDir() : std::string()) + "Connect.ini");
    engine_ = std::make_unique<BrokerGroupEngine>(
        deskFrame(), [this] { refresh(); }, timeOut);
    // StopTimers stops this same suspended-list timer.
    engine_->special().timer().setInterval(SuspendedListEngine::kTickMs);

    // Print and Copy act on whichever tab is current when the command arrives.
    deskFrame().setCommand(cmPrint, [this](const std::string &, std::intptr_t &) {
        PrintLines(engine_->PrintLines(PageControl->currentIndex()));
    });
    deskFrame().setCommand(cmCopy, [this](const std::string &, std::intptr_t &) { copy(); });
    // Open and refresh run whatever InitForm returns.
    InitForm();
    engine_->Open();
    refresh();
}

TfrmBrokerGRP::~TfrmBrokerGRP()
{
    // Stops the timer while engine_ still exists. StopTimers checks engine_ in case it was never
    // made.
    StopTimers();
}

void TfrmBrokerGRP::StopTimers()
{
    if (engine_)
        engine_->special().timer().stop();
}

// Collects one entry per group tab with an unsent add or change, plus one for a changed suspended
// list. For example, adding group AB on the first tab gives 報價組合：新增組合〔AB〕. With no entries, work
// stays empty.
HoldsUnsavedWork::Work TfrmBrokerGRP::UnsavedWork()
{
    Work work;
    guarded("UnsavedWork", [&] {
        QStringList what;
        std::vector<WorkKind> kinds;
        for (int t = 0; t < SuspendedListEngine::kTab; ++t) {
            const GroupTabEngine &tab = engine_->tab(t);
            if (tab.editing())
                readPage(t); // the name as typed
            if (!tab.editChanged())
                continue;
            const bool adding = tab.state() == GroupTabState::Adding;
            what << QString::fromUtf8(kTabCaptions[t]) + QString::fromUtf8("：") +
                        QString::fromUtf8(adding ? "新增" : "修改") + QString::fromUtf8("組合〔") +
                        fromBig5(tab.nameText).trimmed() + QString::fromUtf8("〕");
            kinds.push_back(adding ? WorkKind::GroupAdded : WorkKind::GroupModified);
        }
        if (engine_->special().listChanged()) {
            what << QString::fromUtf8(kTabCaptions[SuspendedListEngine::kTab]) +
                        QString::fromUtf8("：修改〔") + fromBig5(engine_->special().groupText) +
                        QString::fromUtf8("〕");
            kinds.push_back(WorkKind::SuspendedList);
        }
        if (what.isEmpty())
            return;
        const QString product =
            QString::fromUtf8(BrokerGroupEngine::panelCaption(engine_->activeProduct())).trimmed();
        // The summary starts with the active product's trimmed panel caption, followed by the
        // entries joined by spaces.
        work = {QString::fromUtf8("組合已變更！尚未申報"), product + ' ' + what.join(' '), kinds};
    });
    return work;
}

void TfrmBrokerGRP::build()
{
    resize(537, 400);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);
    auto *bar = new QHBoxLayout;
    // Panels are indexed by product and watched for left-button releases in eventFilter.
    const char *names[BrokerGroupEngine::kProducts] = {"pnlFra", "pnlIrs", "pnlFor", "pnlOpt"};
    for (int p = 0; p < BrokerGroupEngine::kProducts; ++p) {
        auto *l = new QLabel(QString::fromUtf8(BrokerGroupEngine::panelCaption(p)), this);
        l->setObjectName(names[p]);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setMinimumHeight(24);
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        panels[size_t(p)] = l;
        bar->addWidget(l);
    }
    root->addLayout(bar);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    for (int t = 0; t < BrokerGroupEngine::kTabs; ++t) {
        auto *page = new BrokerGroupPage(pageLayout(t), PageControl);
        // Each callback captures its tab index t, so one set of handlers serves every page.
        page->onButton = [this, t](GroupButton b) { button(t, b); };
        page->onMove = [this, t](int m) { move(t, m); };
        page->onDoubleClick = [this, t](bool allList) { doubleClick(t, allList); };
        page->onChosen = [this, t](int i) { chosen(t, i); };
        page->onGroupKey = [this, t](GroupBoxKey k) { groupKey(t, k); };
        pages_[size_t(t)] = page;
        PageControl->addTab(page, QString::fromUtf8(kTabCaptions[t]));
    }
    root->addWidget(PageControl, 1);
    // Tab changes made before engine_ exists, or while refresh runs, are not sent to the engine.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int t) {
        if (!refreshing_ && engine_)
            guarded("PageControlChange", [&] { PageControlChange(t); });
    });
}

void TfrmBrokerGRP::showEvent(QShowEvent *e)
{
    TDeskForm::showEvent(e);
    // System menu and minimise only.
    auto *sub = qobject_cast<QMdiSubWindow *>(frame());
    // framed_ makes this run once. setWindowFlags hides the sub-window, so it is shown again.
    if (sub && !framed_) {
        framed_ = true;
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        sub->show();
    }
}

bool TfrmBrokerGRP::eventFilter(QObject *o, QEvent *e)
{
    // A left-button release on a panel is consumed and picks that product. The loop index p tells
    // the panels apart under one handler name.
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        for (int p = 0; p < BrokerGroupEngine::kProducts; ++p)
            if (o == panels[size_t(p)]) {
                guarded("pnlFraClick", [&] { pnlFraClick(p); });
                return true;
            }
    return TDeskForm::eventFilter(o, e);
}

void TfrmBrokerGRP::refresh()
{
    if (!engine_ || refreshing_)
        return;
    refreshing_ = true;
    for (int p = 0; p < BrokerGroupEngine::kProducts; ++p) {
        QPalette pal = panels[size_t(p)]->palette();
        // The active product is painted aqua and the others money green.
        pal.setColor(QPalette::Window, p == engine_->activeProduct() ? kAqua : kMoneyGreen);
        panels[size_t(p)]->setPalette(pal);
    }
    for (int t = 0; t < SuspendedListEngine::kTab; ++t)
        pages_[size_t(t)]->show(stateOf(engine_->tab(t)));
    pages_[SuspendedListEngine::kTab]->show(stateOf(engine_->special()));
    refreshing_ = false;
}

// Copies the page's typed texts into the tab engine, but only for boxes the engine has enabled.
// The suspended-list tab has nothing to read. The representable flag returned with the name is
// passed on with it.
void TfrmBrokerGRP::readPage(int tab)
{
    if (tab >= SuspendedListEngine::kTab)
        return;
    GroupTabEngine &t = engine_->tab(tab);
    BrokerGroupPage *p = pages_[size_t(tab)];
    if (t.groupBoxEnabled())
        t.SetGroupText(p->groupText());
    if (t.nameEnabled()) {
        bool representable = true;
        const std::string name = p->nameText(representable);
        t.SetNameText(name, representable);
    }
}

void TfrmBrokerGRP::pnlFraClick(int product)
{
    // Every group tab is read before the product switch, so the engine sees what was typed on all
    // of them, not only on the current one.
    for (int t = 0; t < SuspendedListEngine::kTab; ++t)
        readPage(t);
    engine_->ProductClick(product);
}

void TfrmBrokerGRP::PageControlChange(int tab)
{
    readPage(tab);
    engine_->ChangeTab(tab);
}

void TfrmBrokerGRP::button(int tab, GroupButton b)
{
    readPage(tab);
    // The suspended list handles Query, Modify, Send and Cancel only; any other button does
    // nothing there.
    if (tab == SuspendedListEngine::kTab) {
        SuspendedListEngine &s = engine_->special();
        switch (b) {
        case GroupButton::Query:
            s.Query();
            break;
        case GroupButton::Modify:
            s.Modify();
            break;
        case GroupButton::Send:
            s.Declare();
            break;
        case GroupButton::Cancel:
            s.Cancel();
            break;
        default:
            break;
        }
    } else {
        GroupTabEngine &t = engine_->tab(tab);
        switch (b) {
        case GroupButton::Query:
            t.Show();
            break;
        case GroupButton::Add:
            t.Add();
            break;
        case GroupButton::Modify:
            t.Modify();
            break;
        case GroupButton::Delete:
            t.Delete();
            break;
        case GroupButton::Send:
            t.Declare();
            break;
        case GroupButton::Cancel:
            t.Cancel();
            break;
        }
    }
    // A refused action leaves a pressed button as the engine has it.
    refresh();
}

void TfrmBrokerGRP::move(int tab, int which)
{
    readPage(tab);
    BrokerGroupPage *p = pages_[size_t(tab)];
    // Move 0 adds the rows selected in the full list, 1 adds all, 2 removes the rows selected in
    // the group list, and any other value removes all. No refresh is called here.
    if (tab == SuspendedListEngine::kTab) {
        SuspendedListEngine &s = engine_->special();
        if (which == 0)
            s.AddSelected(p->selectedRows(true));
        else if (which == 1)
            s.AddAll();
        else if (which == 2)
            s.RemoveSelected(p->selectedRows(false));
        else
            s.RemoveAll();
        return;
    }
    GroupTabEngine &t = engine_->tab(tab);
    if (which == 0)
        t.AddSelected(p->selectedRows(true));
    else if (which == 1)
        t.AddAll();
    else if (which == 2)
        t.RemoveSelected(p->selectedRows(false));
    else
        t.RemoveAll();
}

void TfrmBrokerGRP::doubleClick(int tab, bool allList)
{
    readPage(tab);
    const std::vector<int> rows = pages_[size_t(tab)]->selectedRows(allList);
    // On the suspended list, a double click adds or removes the selected rows. Group tabs use
    // their own double-click calls.
    if (tab == SuspendedListEngine::kTab) {
        if (allList)
            engine_->special().AddSelected(rows);
        else
            engine_->special().RemoveSelected(rows);
        return;
    }
    if (allList)
        engine_->tab(tab).DoubleClickAll(rows);
    else
        engine_->tab(tab).DoubleClickSelected(rows);
}

void TfrmBrokerGRP::groupKey(int tab, GroupBoxKey key)
{
    // On the suspended list only Enter matters, and it runs Query. On group tabs, any other key
    // goes to OtherKey, while Enter reads the page before GroupEnter.
    if (tab == SuspendedListEngine::kTab) {
        if (key == GroupBoxKey::Enter)
            engine_->special().Query();
        return;
    }
    GroupTabEngine &t = engine_->tab(tab);
    if (key != GroupBoxKey::Enter) {
        t.OtherKey();
        return;
    }
    readPage(tab);
    t.GroupEnter();
    refresh();
}

void TfrmBrokerGRP::chosen(int tab, int index)
{
    // Picking a group on the suspended list reruns its query, whatever the index.
    if (tab == SuspendedListEngine::kTab) {
        engine_->special().Query();
        return;
    }
    engine_->tab(tab).GroupChosen(index);
    refresh();
}

void TfrmBrokerGRP::copy()
{
    // The wait cursor covers only the engine's text build. The clipboard gets that text converted
    // from Big5.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string text = engine_->CopyText(PageControl->currentIndex());
    QApplication::restoreOverrideCursor();
    QApplication::clipboard()->setText(fromBig5(text));
}

} // namespace korz
