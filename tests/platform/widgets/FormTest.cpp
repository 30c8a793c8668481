#include "platform/widgets/Form.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "platform/ModalWait.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace korz;

namespace
{

class Probe : public Form
{
  public:
    using Form::Form;
    std::optional<CloseAction> action; // what FormClose sets; empty keeps the default
    bool canClose = true;
    int closes = 0;
    CloseAction defaultSeen = CloseAction::None;

  protected:
    bool FormCloseQuery() override { return canClose; }
    void FormClose(CloseAction &a) override
    {
        ++closes;
        defaultSeen = a;
        if (action)
            a = *action;
    }
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the times a widget is shown while it lives.
class ShowCounter : public QObject
{
  public:
    explicit ShowCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++count;
        return false;
    }
};

// A window whose close asks once: "close?".
class Asking : public Probe
{
  public:
    using Probe::Probe;
    bool asks = true;

  protected:
    bool FormCloseQuery() override
    {
        if (!asks)
            return true;
        asks = false;
        return MessageBox(MsgKind::Warning, QStringLiteral("close?"), mbYes | mbNo) == mrYes;
    }
};

class FormFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        Form::setMdiArea(area);
    }
    void TearDown() override
    {
        Form::setMdiArea(nullptr);
        delete area;
        flushDeletes();
    }
    QMdiArea *area = nullptr;
};

} // namespace

TEST_F(FormFixture, CloseActions)
{
    using CA = Form::CloseAction;
    struct Case {
        Form::Style style;
        std::optional<CA> action;
        CA expectedDefault;
        bool visible;
        Form::State state;
        bool freed;
    } cases[] = {
        {Form::Style::MDIChild, std::nullopt, CA::Minimize, true, Form::State::Minimized, false},
        {Form::Style::MDIChild, CA::Hide, CA::Minimize, false, Form::State::Normal, false},
        {Form::Style::MDIChild, CA::None, CA::Minimize, true, Form::State::Normal, false},
        {Form::Style::MDIChild, CA::Free, CA::Minimize, false, Form::State::Normal, true},
        {Form::Style::Normal, std::nullopt, CA::Hide, false, Form::State::Normal, false},
        {Form::Style::Normal, CA::Free, CA::Hide, false, Form::State::Normal, true},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(i++);
        QPointer<Probe> f = new Probe(c.style);
        f->action = c.action;
        f->Show();
        const WindowHandle h = f->Handle();
        f->Close();
        EXPECT_EQ(f->closes, 1);
        EXPECT_EQ(f->defaultSeen, c.expectedDefault);
        EXPECT_EQ(f->Visible(), c.visible);
        EXPECT_EQ(IsWindow(h), !c.freed); // a freed form takes no more messages at once
        if (!c.freed) {
            EXPECT_EQ(f->WindowState(), c.state);
        }
        flushDeletes();
        EXPECT_EQ(f.isNull(), c.freed);
        delete f.data();
        flushDeletes();
    }
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(FormFixture, CloseQueryCanRefuse)
{
    Probe f(Form::Style::MDIChild);
    f.canClose = false;
    f.Show();
    f.Close();
    EXPECT_EQ(f.closes, 0);
    EXPECT_TRUE(f.Visible());
}

TEST_F(FormFixture, FrameCloseButtonGoesThroughTheFormsRules)
{
    QPointer<Probe> f = new Probe(Form::Style::MDIChild);
    f->action = Form::CloseAction::Free;
    f->setTag(101);
    f->Show();
    ASSERT_EQ(Form::mdiChildren().size(), 1);
    EXPECT_EQ(Form::mdiChildren().first()->Tag(), 101);
    area->subWindowList().first()->close();
    EXPECT_EQ(f->closes, 1);
    EXPECT_TRUE(Form::mdiChildren().isEmpty()); // a released child no longer counts
    flushDeletes();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

// A child with the system menu alone has no minimise or maximise button;
// the program may still minimise it.
TEST_F(FormFixture, BorderIconsOfAChild)
{
    for (const bool systemMenuOnly : {false, true}) {
        Probe f(Form::Style::MDIChild);
        f.setSystemMenuOnly(systemMenuOnly);
        f.Show();
        const Qt::WindowFlags flags = f.frame()->windowFlags();
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), !systemMenuOnly) << systemMenuOnly;
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), !systemMenuOnly) << systemMenuOnly;
        EXPECT_TRUE(flags & Qt::WindowSystemMenuHint) << systemMenuOnly;
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << systemMenuOnly;
        f.setWindowState(Form::State::Minimized);
        EXPECT_EQ(f.WindowState(), Form::State::Minimized) << systemMenuOnly;
        f.setWindowState(Form::State::Normal);
        EXPECT_EQ(f.WindowState(), Form::State::Normal) << systemMenuOnly;
    }
}

TEST_F(FormFixture, BringToFrontRestoresAMinimisedChild)
{
    Probe a(Form::Style::MDIChild), b(Form::Style::MDIChild);
    a.Show();
    b.Show();
    a.setWindowState(Form::State::Minimized);
    a.Hide();
    SendMessage(a.Handle(), WM_BRINGTOFRONT);
    EXPECT_TRUE(a.Visible());
    EXPECT_EQ(a.WindowState(), Form::State::Normal);
    EXPECT_EQ(area->activeSubWindow(), a.frame());
}

// With no child active, Ctrl+F6 activates the first child opened and
// Ctrl+Shift+F6 the last, and the child takes the keys.
TEST_F(FormFixture, CtrlF6WithNoChildActiveTakesTheFirstOrTheLast)
{
    QApplication::setActiveWindow(area);
    Probe a(Form::Style::MDIChild), b(Form::Style::MDIChild), c(Form::Style::MDIChild);
    Probe *const children[] = {&a, &b, &c};
    std::vector<QLineEdit *> edits;
    for (Probe *p : children) {
        edits.push_back(new QLineEdit(p));
        p->Show();
    }
    const struct {
        Qt::KeyboardModifiers modifiers;
        size_t child;
    } presses[] = {{Qt::ControlModifier, 0}, {Qt::ControlModifier | Qt::ShiftModifier, 2}};
    for (const auto &p : presses) {
        area->setActiveSubWindow(nullptr);
        ASSERT_EQ(area->activeSubWindow(), nullptr);
        QTest::keyClick(area->windowHandle(), Qt::Key_F6, p.modifiers);
        EXPECT_EQ(area->activeSubWindow(), children[p.child]->frame()) << p.child;
        EXPECT_EQ(QApplication::focusWidget(), edits[p.child]) << p.child;
    }
}

// Records go on while a box is open: a logout may close a window while its
// own close question is up. That close did all; this one ends without the
// window's close handler running again, and the window, held while the box
// was open, goes once the close is done.
TEST_F(FormFixture, AFormClosedUnderItsOwnQuestionIsNotClosedAgain)
{
    QPointer<Asking> f = new Asking(Form::Style::MDIChild);
    f->action = Form::CloseAction::Free;
    f->Show();
    ScriptedMessageBoxes boxes;
    boxes.answer(mrYes);
    boxes.onShow([&](const MessageBoxRequest &) {
        f->Close();     // the logout's
        flushDeletes(); // as the box's own event loop does
        EXPECT_TRUE(f);
    });
    f->Close();
    EXPECT_EQ(f->closes, 1);
    flushDeletes();
    EXPECT_TRUE(f.isNull());
}

// A modal window belongs to the window it was opened over (its parent), and
// records go on while it is open. A logout closes it (as every window of the
// login), or frees its owner, while the loop runs or while the question of
// its own close (OK pressed) is up. Either ends the loop with Cancel; once
// answered, the question closes nothing more, and the owner, held while the
// loop ran, goes once it has returned. An owner the logout freed before
// (under a box its code was in) opens neither the window nor a file
// dialog: both answer nothing.
TEST_F(FormFixture, AModalWindowClosedUnderItsLoopOrItsQuestionEndsAsCancelled)
{
    struct Case {
        const char *what;
        bool underTheQuestion;
        bool freesTheOwner;
        int closes; // of the modal window
        bool beforeItOpens = false;
    };
    const Case cases[] = {
        {"the logout closes it while its loop runs", false, false, 1},
        {"the logout frees its owner while its loop runs", false, true, 0},
        {"the logout closes it under its question", true, false, 1},
        {"the logout frees its owner under its question", true, true, 0},
        {"the logout freed its owner before it opened", false, true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<Probe> owner = new Probe(Form::Style::MDIChild);
        owner->action = Form::CloseAction::Free;
        owner->Show();
        QPointer<Asking> dialog = new Asking(Form::Style::Normal, owner);
        dialog->setWindowFlags(Qt::Dialog);
        dialog->asks = c.underTheQuestion;
        ShowCounter shows(dialog);
        if (c.beforeItOpens) {
            const ModalWait box; // the box the owner's code waited in
            owner->Close();
        }
        const auto logout = [&] {
            if (c.freesTheOwner)
                owner->Close();
            else
                dialog->Close();
            flushDeletes(); // as the loop does
            EXPECT_TRUE(owner && dialog);
        };
        ScriptedMessageBoxes boxes;
        boxes.answer(mrYes);
        boxes.onShow([&](const MessageBoxRequest &) { logout(); });
        ModalWait::atNextLoop([&] {
            if (c.underTheQuestion)
                dialog->setModalResult(mrOk);
            else
                logout();
        });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        EXPECT_EQ(dialog->closes, c.closes);
        EXPECT_EQ(boxes.count(), c.underTheQuestion ? 1 : 0);
        EXPECT_FALSE(dialog->isModal());
        if (c.beforeItOpens) {
            ModalWait::atNextLoop({});
            EXPECT_EQ(shows.count, 0) << "opened for a window closed for good";
            ScriptedFileDialogs dialogs;
            dialogs.answer(QStringLiteral("chosen.csv"));
            EXPECT_EQ(AskSaveFileName(owner, QStringLiteral("csv (*.csv)")), QString());
            EXPECT_TRUE(dialogs.asked().empty());
        }
        delete dialog.data();
        flushDeletes();
        EXPECT_EQ(owner.isNull(), c.freesTheOwner);
        delete owner.data();
    }
}

// A window of its own that its caller placed partly beyond the screen (a
// dialog beside a cell near the screen's edge) opens on the screen, at its
// own size, against the edges it went beyond; one placed on the screen stays
// where it was put.
TEST(Form, AWindowOfItsOwnOpensOnItsScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *what;
        QPoint placed;
        bool right, bottom; // against the screen's right and bottom edge
    };
    const Case cases[] = {
        {"on the screen", screen.topLeft() + QPoint(40, 30), false, false},
        {"beyond the bottom right", screen.bottomRight() - QPoint(100, 50), true, true},
        {"beyond the top left", screen.topLeft() - QPoint(30, 20), false, false},
    };
    for (const Case &c : cases) {
        Probe f;
        f.resize(300, 200);
        f.move(c.placed);
        f.Show();
        const QRect g = f.frameGeometry();
        EXPECT_TRUE(screen.contains(g)) << c.what;
        EXPECT_EQ(f.size(), QSize(300, 200)) << c.what;
        if (c.right || c.bottom) {
            EXPECT_EQ(g.right(), screen.right()) << c.what;
            EXPECT_EQ(g.bottom(), screen.bottom()) << c.what;
        } else {
            EXPECT_EQ(g.topLeft(), screen.contains(c.placed) ? c.placed : screen.topLeft())
                << c.what;
        }
        f.hide();
    }
}

// A window of its own that nobody placed (a sort or save dialog) opens in
// the middle of its owner: its parent's window; else, in the main window,
// the child window in use (also when it is the smaller), or the client area
// when there is none; never over the menu bar, also when it is taller than
// a child at the top of the client area; shown or modal alike.
TEST(Form, ADialogNobodyPlacedOpensOverItsOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Probe main;
    main.setGeometry(screen.adjusted(0, 0, -100, -60));
    auto *menuBar = new QWidget(&main);
    menuBar->setGeometry(0, 0, main.width(), 60);
    auto *clientArea = new QMdiArea(&main);
    clientArea->setGeometry(0, 60, main.width(), main.height() - 60);
    main.show();
    Form::setMainForm(&main);
    Form::setMdiArea(clientArea);
    Probe child(Form::Style::MDIChild);
    child.resize(300, 200);
    Probe parent;
    parent.setGeometry(screen.left() + 300, screen.top() + 250, 360, 240);
    parent.show();

    struct Case {
        const char *what;
        bool withChild, withParent, modal;
        QSize size;
        int childTop = 200; // in the client area
    };
    const Case cases[] = {
        {"the main window's client area", false, false, false, {200, 100}},
        {"the active child", true, false, false, {200, 100}},
        {"the active child, modal", true, false, true, {200, 100}},
        {"the active child, larger than it", true, false, false, {400, 300}},
        {"the active child at the top, taller than it", true, false, false, {200, 400}, 0},
        {"the active child at the top, taller than it, modal", true, false, true, {200, 400}, 0},
        {"its parent's window", true, true, false, {200, 100}},
    };
    const int areaTop = clientArea->mapToGlobal(QPoint(0, 0)).y();
    for (const Case &c : cases) {
        if (c.withChild) {
            child.Show();
            child.frame()->move(150, c.childTop);
        }
        const QRect owner =
            c.withParent  ? parent.frameGeometry()
            : c.withChild ? QRect(child.frame()->mapToGlobal(QPoint(0, 0)), child.frame()->size())
                          : QRect(clientArea->mapToGlobal(QPoint(0, 0)), clientArea->size());
        Probe dialog(Form::Style::Normal, c.withParent ? &parent : nullptr);
        dialog.setWindowFlags(Qt::Dialog);
        dialog.resize(c.size);
        QRect opened;
        if (c.modal) {
            struct Answer : MessageReceiver {
                Probe *f;
                QRect *at;
                std::intptr_t handleMessage(const WindowMessage &) override
                {
                    *at = f->frameGeometry();
                    f->setModalResult(mrOk);
                    return 0;
                }
            } answer;
            answer.f = &dialog;
            answer.at = &opened;
            PostMessage(answer.Handle(), WM_USER);
            dialog.ShowModal();
        } else {
            dialog.Show();
            opened = dialog.frameGeometry();
        }
        // Centred over its owner, moved down only as far as the menu bar's edge.
        const bool stopped = owner.center().y() - opened.height() / 2 < areaTop;
        EXPECT_EQ(stopped, c.childTop == 0) << c.what;
        if (stopped) {
            EXPECT_LE(std::abs(opened.center().x() - owner.center().x()), 2) << c.what;
            EXPECT_EQ(opened.top(), areaTop) << c.what;
        } else {
            EXPECT_LE((opened.center() - owner.center()).manhattanLength(), 2) << c.what;
        }
        dialog.hide();
        child.Hide();
    }
    Form::setMdiArea(nullptr);
    Form::setMainForm(nullptr);
}

TEST(Form, ShowModalEndsWithTheModalResult)
{
    Probe f;
    f.setCaption("dlg");
    // The answer arrives as a message while the modal loop runs.
    PostMessage(f.Handle(), WM_USER + 99);
    struct Answer : MessageReceiver {
        Probe *f;
        std::intptr_t handleMessage(const WindowMessage &) override
        {
            f->setModalResult(mrOk);
            return 0;
        }
    } answer;
    answer.f = &f;
    PostMessage(answer.Handle(), WM_USER);
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.closes, 1);
}

TEST(Form, ModalCloseRefusedKeepsTheLoopRunning)
{
    Probe f;
    f.action = Form::CloseAction::None;
    struct Answer : MessageReceiver {
        Probe *f;
        int step = 0;
        std::intptr_t handleMessage(const WindowMessage &) override
        {
            if (step++ == 0) {
                f->setModalResult(mrYes); // refused by FormClose
                EXPECT_EQ(f->ModalResult(), mrNone);
                f->action.reset();
                PostMessage(Handle(), WM_USER);
            } else {
                f->Close(); // while modal: Cancel
            }
            return 0;
        }
    } answer;
    answer.f = &f;
    PostMessage(answer.Handle(), WM_USER);
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.closes, 2);
}
