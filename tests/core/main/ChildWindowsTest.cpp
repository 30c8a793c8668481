#include "CoreTestSupport.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/ChildWindowTable.h"
#include "core/text/CommandCodes.h"
#include "core/windows/TSystemLog.h"
#include "platform/Big5Text.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace korz;

namespace
{

// Stands in for a desk window: the two rate-index controls, and the
// commands it receives.
class StandIn : public Form
{
  public:
    explicit StandIn(Style style = Style::MDIChild) : Form(style)
    {
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("UP_Panel"));
        label = new QLabel(panel);
        label->setObjectName(QStringLiteral("FutherContentLbl"));
    }
    std::intptr_t handleMessage(const WindowMessage &m) override
    {
        if (m.msg == WM_DISPATCHDATA)
            commands.push_back(int(m.wParam));
        return Form::handleMessage(m);
    }
    QWidget *panel;
    QLabel *label;
    QString titleText;
    std::vector<int> commands;
};

const char *const kStandIns[] = {"TfrmFraQuote",    "TfrmFraTrade",
                                 "TfrmFraInquiryC", "TIrsPublicMarketOuoteFrm",
                                 "TfrmBroadcast",   "TfrmBpRange"};

class ChildWindows : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>(program.folders);
        main->resize(1000, 700);
        main->Show();
        QCoreApplication::sendPostedEvents();
        // Logged out the desk menus are disabled; these tests open them anyway.
        for (const char *item : {"mnuFraInquiryC", "mnuForMarket"})
            main->SetMenuEnabled(item, true);
        log = std::make_unique<korztest::LogRecorder>(); // after the message log took the lines
        for (const char *cls : kStandIns)
            setChildWindowClass(
                cls, {[] { return new StandIn; },
                      [](Form &f, const QString &t) { static_cast<StandIn &>(f).titleText = t; }});
        setChildWindowClass("TfrmOptCalculator", {[] {
                                                      auto *f = new StandIn(Form::Style::Normal);
                                                      f->setTag(91);
                                                      return f;
                                                  },
                                                  {}});
        main->ColorTable["Taibor"] = "$006D1B29,clWhite";
        fraQuote0 = main->Menu().addRateIndexItem("mnuFraQuote", QStringLiteral("Taibor"), 1010);
        fraQuote1 = main->Menu().addRateIndexItem("mnuFraQuote", QStringLiteral("X"), 1011);
        fraTrade0 = main->Menu().addRateIndexItem("mnuFraTrade", QStringLiteral("Taibor"), 0);
        publicQuote0 =
            main->Menu().addRateIndexItem("mnuIRSPublicMarketQuote", QStringLiteral("X"), 2090);
    }
    void TearDown() override
    {
        log.reset();
        for (const char *cls : kStandIns)
            setChildWindowClass(cls, {});
        setChildWindowClass("TfrmOptCalculator", {});
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int count(int tag) const
    {
        int n = 0;
        for (Form *f : Form::mdiChildren())
            n += f->Tag() == tag;
        return n;
    }

    korztest::ProgramFolder program;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<korztest::LogRecorder> log;
    korztest::TerminateCounter ends;
    std::unique_ptr<TfrmMain> main;
    QAction *fraQuote0 = nullptr, *fraQuote1 = nullptr, *fraTrade0 = nullptr,
            *publicQuote0 = nullptr;
};

} // namespace

TEST_F(ChildWindows, OneInstanceWindowsComeForward)
{
    main->MenuItem("mnuFraInquiryC")->trigger();
    ASSERT_EQ(count(104), 1);
    Form *first = Form::mdiChildren().back();
    first->setWindowState(Form::State::Minimized);
    EXPECT_EQ(main->mnuFraInquiryCClick(), nullptr);
    EXPECT_EQ(count(104), 1);
    EXPECT_EQ(first->WindowState(), Form::State::Normal);
    EXPECT_TRUE(main->ActivateChildByTag(104));
    EXPECT_FALSE(main->ActivateChildByTag(105));

    // A window that keeps its own tag, and one tagged after it is shown.
    Form *range = main->OpenChildWindow("mnuBpRange");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->Tag(), 0); // the stand-in gives itself none
    Form *broadcast = main->mnuAnnouncementClick();
    ASSERT_NE(broadcast, nullptr);
    EXPECT_EQ(broadcast->Tag(), 99);
    EXPECT_TRUE(broadcast->Visible());

    // A stay-on-top window is looked for among all windows. It opens over
    // the client area, clear of the menu bar, which it would hide.
    Form *calc = main->OpenChildWindow("mnuYield_Dollar");
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->FormStyle(), Form::Style::Normal);
    const QRect client(main->MDIArea()->mapToGlobal(QPoint(0, 0)), main->MDIArea()->size());
    const auto *menuBar = main->findChild<QMenuBar *>();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(client.contains(calc->frameGeometry()));
    EXPECT_GT(calc->frameGeometry().top(), menuBar->mapToGlobal(menuBar->rect().bottomLeft()).y());
    EXPECT_EQ(main->OpenChildWindow("mnuYield_Dollar"), nullptr);
    delete calc;
}

TEST_F(ChildWindows, QuoteWindowsOnePerRateIndexWithItsColours)
{
    fraQuote0->trigger();
    ASSERT_EQ(count(1010), 1);
    auto *q = static_cast<StandIn *>(Form::mdiChildren().back());
    EXPECT_EQ(q->Caption(), QString::fromUtf8("遠期利率(Taibor) - 報價輸入"));
    EXPECT_EQ(q->toolTip(), q->Caption());
    EXPECT_EQ(q->WindowState(), Form::State::Normal);
    EXPECT_EQ(q->label->text(), QStringLiteral("Taibor"));
    EXPECT_EQ(q->panel->palette().color(QPalette::Window), QColor(0x29, 0x1B, 0x6D));
    EXPECT_EQ(q->label->palette().color(QPalette::WindowText), QColor(Qt::white));

    q->setWindowState(Form::State::Minimized);
    fraQuote0->trigger();
    EXPECT_EQ(count(1010), 1);
    EXPECT_EQ(q->WindowState(), Form::State::Normal);

    // Another index: a second window, white on white without a colour pair.
    fraQuote1->trigger();
    ASSERT_EQ(count(1011), 1);
    auto *x = static_cast<StandIn *>(Form::mdiChildren().back());
    EXPECT_EQ(x->panel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(x->label->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(ChildWindows, ManyInstanceWindowsAreCreatedAnew)
{
    fraTrade0->trigger();
    fraTrade0->trigger();
    ASSERT_EQ(count(102), 2);
    QCoreApplication::sendPostedEvents();
    for (Form *f : Form::mdiChildren()) {
        if (f->Tag() != 102)
            continue;
        auto *t = static_cast<StandIn *>(f);
        EXPECT_EQ(t->titleText, QString::fromUtf8("遠期利率交易(Taibor)"));
        EXPECT_EQ(t->commands, std::vector<int>{cmInitQuery});
    }
    publicQuote0->trigger();
    publicQuote0->trigger();
    EXPECT_EQ(count(209), 2);
    EXPECT_EQ(Form::mdiChildren().back()->Caption(), QString::fromUtf8("利率交換(X) - 公開報價"));
}

TEST_F(ChildWindows, MissingWindowClassLogsOneLine)
{
    main->MenuItem("mnuForMarket")->trigger();
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].second, 1);
    EXPECT_NE(log->lines[0].first.find("TfrmForMarket"), std::string::npos);
    EXPECT_EQ(count(306), 0);
}

// In a small main window every child window opens inside the MDI area:
// where its program sized and placed it when it fits there, moved in where
// it would stick out, shrunk to the area (its grid scrolling) where it is
// larger; a window that grows later is moved in too. Where the user drags
// it stays his.
TEST_F(ChildWindows, ChildWindowsStayInsideASmallMainWindow)
{
    main->resize(640, 420);
    QCoreApplication::processEvents();
    const QRect area = main->MDIArea()->viewport()->rect();
    ASSERT_GT(area.width(), 500);
    ASSERT_GT(area.height(), 300);
    const int W = area.width(), H = area.height();
    struct Case {
        const char *what;
        QSize created;  // the window's own size at creation
        QRect placed;   // where its program puts it once open; null: the area's spot
        QSize grown;    // the size it gives itself later; empty: none
        QRect expected; // null: anywhere inside, at its own size
    };
    const Case cases[] = {
        {"fits where it was put", {300, 200}, {30, 20, 300, 200}, {}, {30, 20, 300, 200}},
        {"sticks out right and below",
         {300, 200},
         {W - 100, H - 50, 300, 200},
         {},
         {W - 300, H - 200, 300, 200}},
        {"sticks out left and above", {300, 200}, {-40, -30, 300, 200}, {}, {0, 0, 300, 200}},
        {"opened at its own size", {W - 20, H - 20}, {}, {}, {}},
        {"larger than the area", {W + 300, H + 200}, {}, {}, {0, 0, W, H}},
        {"grows after opening",
         {300, 200},
         {W - 310, 10, 300, 200},
         {420, 200},
         {W - 420, 10, 420, 200}},
    };
    for (const Case &c : cases) {
        setChildWindowClass("TfrmFraTrade", {[&c] {
                                                 auto *f = new StandIn;
                                                 // As many rows as its own height shows.
                                                 auto *grid = new QTableWidget(
                                                     (c.created.height() - 100) / 20, 3, f);
                                                 grid->verticalHeader()->setDefaultSectionSize(20);
                                                 grid->setObjectName(QStringLiteral("grid"));
                                                 (new QVBoxLayout(f))->addWidget(grid);
                                                 f->resize(c.created);
                                                 return f;
                                             },
                                             {}});
        fraTrade0->trigger();
        Form *f = Form::mdiChildren().back();
        QCoreApplication::sendPostedEvents();
        if (!c.placed.isNull()) {
            f->frame()->setGeometry(c.placed);
            QCoreApplication::sendPostedEvents();
        }
        if (!c.grown.isEmpty()) {
            f->frame()->resize(c.grown);
            QCoreApplication::sendPostedEvents();
        }
        const QRect g = f->frame()->geometry();
        EXPECT_TRUE(area.contains(g))
            << c.what << " " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        if (!c.expected.isNull()) {
            EXPECT_EQ(g, c.expected) << c.what;
        } else {
            EXPECT_EQ(g.size(), c.created) << c.what;
        }
        const auto *grid = f->findChild<QTableWidget *>(QStringLiteral("grid"));
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), g.height() < c.created.height())
            << c.what;
        f->Close();
    }

    // Dragged partly out by its caption, the window stays where it was left.
    fraTrade0->trigger();
    QWidget *frame = Form::mdiChildren().back()->frame();
    QCoreApplication::sendPostedEvents();
    frame->setGeometry(20, 20, 200, 150);
    QCoreApplication::processEvents();
    const int right = main->MDIArea()->viewport()->width();
    QWindow *window = main->windowHandle();
    const QPoint grip = frame->mapTo(main.get(), QPoint(60, 8));
    const QPoint to = grip + QPoint(right - 100, 40);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame->geometry(), QRect(right - 80, 60, 200, 150));
}

// The window groups reopen windows from the menu's own rows.
TEST(ChildWindowTable, GroupTagsFindTheirRows)
{
    struct Case {
        int tag;
        const char *className; // nullptr: no window
        bool reuse;
        unsigned setup;
        const char *textAfter;
    };
    const Case cases[] = {
        {1010, "TfrmFraQuote", true, csCaption | csHint | csColours, ") - 報價輸入"},
        {1017, "TfrmFraQuote", true, csCaption | csHint | csColours, ") - 報價輸入"},
        {1018, nullptr, false, 0, nullptr},
        {2013, "TfrmIrsQuote", true, csCaption | csHint | csColours, ") - 報價輸入"},
        {102, "TfrmFraTrade", false, csCaption | csColours, ")"},
        {209, "TIrsPublicMarketOuoteFrm", false, csCaption | csColours, ") - 公開行情"},
        {301, "TfrmForQuote", true, csNone, ""},
        {84, "TfrmBpRange", false, csNone, ""},
        {82, nullptr, false, 0, nullptr},   // the bond market is saved but not reopened
        {1000, nullptr, false, 0, nullptr}, // nor the FIX settings
        {505, nullptr, false, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const ChildWindowEntry *e = childWindowEntryForGroupTag(c.tag);
        if (!c.className) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->className, c.className);
        EXPECT_EQ(e->group.reuse, c.reuse);
        EXPECT_EQ(e->group.setup, c.setup);
        EXPECT_STREQ(e->group.textAfter ? e->group.textAfter : e->textAfter, c.textAfter);
    }
}

// Ctrl+F4 typed into the main window, four times with four children open:
// each closes the active child, and the child active before it becomes
// active and takes the keys, its edit where it was left. The message log,
// minimised and made active once the first child had opened (as at a
// login), is passed over while a child is shown, and is left active last.
TEST_F(ChildWindows, CtrlF4ClosesTheChildrenOneAfterAnother)
{
    class Child : public StandIn
    {
      public:
        Child()
        {
            edit = new QLineEdit(this);
            (new QVBoxLayout(this))->addWidget(edit);
        }
        QLineEdit *edit;

      protected:
        void FormClose(CloseAction &a) override { a = CloseAction::Free; }
    };
    setChildWindowClass("TfrmFraTrade", {[] { return new Child; }, {}});
    ASSERT_NE(SystemLog, nullptr);
    for (Form *f : Form::mdiChildren())
        if (f->objectName() == QStringLiteral("frmLogin"))
            f->Hide(); // logged in
    QApplication::setActiveWindow(main.get());
    QMdiArea *area = main->MDIArea();
    std::vector<QPointer<Child>> children;
    for (int i = 0; i < 4; ++i) {
        fraTrade0->trigger();
        QCoreApplication::processEvents();
        children.emplace_back(static_cast<Child *>(Form::mdiChildren().back()));
        children.back()->edit->setFocus();
        if (i == 0) {
            SystemLog->setWindowState(Form::State::Minimized);
            area->setActiveSubWindow(static_cast<QMdiSubWindow *>(SystemLog->frame()));
        }
    }
    for (int closed = 1; closed <= 4; ++closed) {
        SCOPED_TRACE(closed);
        QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(children[size_t(4 - closed)].isNull());
        if (closed == 4)
            break;
        const Child *next = children[size_t(3 - closed)];
        ASSERT_TRUE(next);
        EXPECT_EQ(area->activeSubWindow(), next->frame());
        EXPECT_EQ(QApplication::focusWidget(), next->edit);
        QTest::keyClick(main->windowHandle(), Qt::Key_7);
        EXPECT_EQ(next->edit->text(), "7");
    }
    EXPECT_EQ(area->activeSubWindow(), SystemLog->frame());
}

namespace
{

// A child whose keys go to its edit; its close asks a question when told to,
// and does what the case says.
class KeyChild : public StandIn
{
  public:
    KeyChild()
    {
        edit = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(edit);
        resize(240, 120);
    }
    QLineEdit *edit;
    std::optional<CloseAction> closeAs;
    bool asks = false;

  protected:
    bool FormCloseQuery() override
    {
        return !asks ||
               MessageBox(MsgKind::Warning, QStringLiteral("close?"), mbYes | mbNo) == mrYes;
    }
    void FormClose(CloseAction &a) override
    {
        if (closeAs)
            a = *closeAs;
    }
};

// Presses the real minimise button in the caption of a child's frame.
void clickMinimiseButton(QMdiSubWindow *sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(border, border, sub->width() - 2 * border, height - border);
    const QPoint at =
        sub->style()
            ->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarMinButton, sub)
            .center();
    QTest::mouseMove(sub, at);
    QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Every way the active child stops being seen or usable hands the keys to
// the child active before it: a key typed next lands there, not in the one
// that left. The next Ctrl+F4 (a close that minimises) goes on to the child
// before that; once every child left is minimised, the last one stays active.
TEST_F(ChildWindows, EveryWayAChildLeavesHandsOnTheKeys)
{
    using CA = Form::CloseAction;
    QMdiArea *area = main->MDIArea();
    const auto ctrlF4 = [this] {
        QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
    };
    struct Way {
        const char *what;
        std::function<void(Form &)> leave;
        bool log = false; // the message log leaves, come up by a failure line
        std::optional<CA> closeAs = std::nullopt;
        bool asks = false;
    };
    const Way ways[] = {
        {"Ctrl+F4, a close that frees", [&](Form &) { ctrlF4(); }, false, CA::Free},
        {"Ctrl+F4, a close that hides", [&](Form &) { ctrlF4(); }, false, CA::Hide},
        {"Ctrl+F4, a close that minimises", [&](Form &) { ctrlF4(); }},
        {"Ctrl+F4, a close after its question", [&](Form &) { ctrlF4(); }, false, CA::Free, true},
        {"Ctrl+F4 on the message log", [&](Form &) { ctrlF4(); }, true},
        {"its minimise button",
         [](Form &f) { clickMinimiseButton(static_cast<QMdiSubWindow *>(f.frame())); }},
        {"minimised by the program", [](Form &f) { f.setWindowState(Form::State::Minimized); }},
        {"Hide", [](Form &f) { f.Hide(); }},
        {"hidden inside its frame", [](Form &f) { f.setVisible(false); }},
        {"disabled", [](Form &f) { f.setEnabled(false); }},
    };
    ASSERT_NE(SystemLog, nullptr);
    for (Form *f : Form::mdiChildren())
        if (f->objectName() == QStringLiteral("frmLogin"))
            f->Hide(); // logged in
    QApplication::setActiveWindow(main.get());
    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        SystemLog->Show();
        SystemLog->setWindowState(Form::State::Minimized); // as after a login
        QPointer<KeyChild> other = new KeyChild, before = new KeyChild, child;
        for (KeyChild *c : {other.data(), before.data()}) {
            c->Show();
            c->edit->setFocus();
        }
        Form *leaving = SystemLog;
        if (w.log) {
            SystemLog->AddLog(big5("連線失敗"), 1); // the recorder holds the sink
        } else {
            child = new KeyChild;
            child->closeAs = w.closeAs;
            child->asks = w.asks;
            child->Show();
            child->edit->setFocus();
            leaving = child;
        }
        ASSERT_EQ(area->activeSubWindow(), leaving->frame());
        boxes.answer(mrYes);
        w.leave(*leaving);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(area->activeSubWindow(), before->frame());
        EXPECT_EQ(QApplication::focusWidget(), before->edit);
        QTest::keyClick(main->windowHandle(), Qt::Key_7);
        EXPECT_EQ(before->edit->text(), "7");
        if (child)
            EXPECT_TRUE(child->edit->text().isEmpty());

        ctrlF4();
        QCoreApplication::processEvents();
        EXPECT_EQ(before->WindowState(), Form::State::Minimized);
        EXPECT_EQ(area->activeSubWindow(), other->frame());
        QTest::keyClick(main->windowHandle(), Qt::Key_8);
        EXPECT_EQ(other->edit->text(), "8");
        ctrlF4();
        QCoreApplication::processEvents();
        EXPECT_EQ(other->WindowState(), Form::State::Minimized);
        EXPECT_EQ(area->activeSubWindow(), other->frame());

        boxes.clear();
        for (KeyChild *c : {other.data(), before.data(), child.data()})
            delete c;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Ctrl+F6 activates the next child in the order they were opened, round,
// Ctrl+Shift+F6 the previous one; hidden children (the login, the message
// log) are passed over. The child activated takes the keys.
TEST_F(ChildWindows, CtrlF6AndCtrlShiftF6CycleTheChildren)
{
    QMdiArea *area = main->MDIArea();
    for (Form *f : Form::mdiChildren())
        f->Hide(); // the login and the message log
    QApplication::setActiveWindow(main.get());
    KeyChild a, b, c;
    for (KeyChild *k : {&a, &b, &c}) {
        k->Show();
        k->edit->setFocus();
    }
    ASSERT_EQ(area->activeSubWindow(), c.frame());
    struct Press {
        Qt::KeyboardModifiers modifiers;
        KeyChild *active;
    } const presses[] = {
        {Qt::ControlModifier, &a},
        {Qt::ControlModifier, &b},
        {Qt::ControlModifier, &c},
        {Qt::ControlModifier | Qt::ShiftModifier, &b},
        {Qt::ControlModifier | Qt::ShiftModifier, &a},
        {Qt::ControlModifier | Qt::ShiftModifier, &c},
    };
    int i = 0;
    for (const Press &p : presses) {
        SCOPED_TRACE(i++);
        QTest::keyClick(main->windowHandle(), Qt::Key_F6, p.modifiers);
        EXPECT_EQ(area->activeSubWindow(), p.active->frame());
        EXPECT_EQ(QApplication::focusWidget(), p.active->edit);
        QTest::keyClick(main->windowHandle(), Qt::Key_5);
    }
    EXPECT_EQ(a.edit->text(), "55");
    EXPECT_EQ(b.edit->text(), "55");
    EXPECT_EQ(c.edit->text(), "55");
}
