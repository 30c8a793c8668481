// Cascade, minimise all and closing the child windows; the login's top-level
// windows at logout.
#include "MainWinTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/MdiChildWindows.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TplixAP.h"
#include "core/profile/ProfileMark.h"
#include "core/text/IniHelpers.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace korz;
using namespace korztest;

namespace
{

using ChildWindowCommands = MdiFixture;

TEST_F(ChildWindowCommands, MinimizeAllSparesTheMessageLogAndCascadeArranges)
{
    auto *log = open<TestWindow>(9999, "log");
    auto *kept = open<TestWindow>(9996);
    auto *a = open<TestWindow>(105);
    auto *b = open<TestQuoteWindow>(1010);
    MdiChildWindows::MinimizeAll();
    EXPECT_EQ(log->WindowState(), Form::State::Normal);
    EXPECT_EQ(kept->WindowState(), Form::State::Normal);
    EXPECT_EQ(a->WindowState(), Form::State::Minimized);
    EXPECT_EQ(b->WindowState(), Form::State::Minimized);

    a->setWindowState(Form::State::Normal);
    b->setWindowState(Form::State::Normal);
    a->frame()->move(300, 300);
    b->frame()->move(300, 300);
    MdiChildWindows::Cascade();
    EXPECT_NE(a->frame()->pos(), b->frame()->pos());
}

// The client's environment with every folder in a temporary folder of the
// test's own (a default one lies beside the test program, in the build).
struct OwnEnvironment {
    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
    TplixAP *old = nullptr;
    OwnEnvironment()
    {
        folders.setProgramPath(dir.path().toStdString() + "/bin/KORZClient");
        ap = std::make_unique<TplixAP>(folders);
        ap->UserDir = ap->GetUsersDir() + "dealer1/";
        QDir().mkpath(QString::fromStdString(ap->UserDir));
        old = std::exchange(plixAP, ap.get());
    }
    ~OwnEnvironment() { plixAP = old; }
};

// A window with typed work (a headline) that its close would lose, and
// controls that may have had the keys, none of them the window's first.
class TestWorkWindow : public TestWindow, public HoldsUnsavedWork
{
  public:
    TestWorkWindow(int tag, const char *headline)
        : TestWindow(tag), headline(QString::fromUtf8(headline)), first(new QLineEdit(this)),
          edit(new QLineEdit(this)), targets(new QComboBox(this))
    {
        targets->addItems({QStringLiteral("0001"), QStringLiteral("0002")});
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{first, edit, targets})
            layout->addWidget(w);
    }
    QString headline;
    QLineEdit *first;
    QLineEdit *edit;
    QComboBox *targets;
    Work UnsavedWork() override
    {
        return {headline, headline.isEmpty() ? QString() : QStringLiteral("row 1"), {}};
    }
    std::vector<WorkKind> WorkKinds() const override { return {}; }
};

// Only the windows that hold work are asked, each in front, the one the
// dealer works in first, until one may not close; after No the window that
// was active before is active again with the keys in the very control that
// had them (an open list's in its box, the list closed), whatever the box
// activated meanwhile; so too after No to a window's own question (its
// close). The work is named by the window's caption.
TEST_F(ChildWindowCommands, TheWindowsWithUnsavedWorkAreAskedTheActiveOneFirst)
{
    ScriptedMessageBoxes boxes;
    QApplication::setActiveWindow(area);
    auto *plain = open<TestWindow>(105);
    auto *plainLayout = new QVBoxLayout(plain);
    plainLayout->addWidget(new QLineEdit(plain));
    auto *plainEdit = new QLineEdit(plain);
    plainLayout->addWidget(plainEdit);
    for (QLineEdit *e : plain->findChildren<QLineEdit *>())
        e->show();
    auto *idle = open<TestWorkWindow>(96, "");
    open<TestWorkWindow>(97, "額度已變更！尚未申報");
    auto *b = open<TestWorkWindow>(98, "B");
    auto *c = open<TestWorkWindow>(99, "C");
    std::vector<int> asked;
    const QString logout = QString::fromUtf8("確定登出系統？");
    boxes.onShow([&](const MessageBoxRequest &r) {
        auto *f = qobject_cast<Form *>(area->activeSubWindow()->widget());
        if (r.text != logout)
            asked.push_back(f->Tag());
        // As a box's end under a window manager may do: another child takes
        // the activation and the keys.
        idle->BringToFront();
    });
    const struct {
        Form *active;
        QWidget *keys;
        std::vector<int> answers;
        bool own;    // the active window's own question, else all windows'
        bool logout; // then the logout's own question
        bool mayClose;
        std::vector<int> asked;
        const char *first;     // the first question
        bool listOpen = false; // the keys in the combo box's open list
    } cases[] = {
        {plain, plainEdit, {mrNo}, false, false, false, {97}, "額度已變更！尚未申報"},
        {b, b->edit, {mrYes, mrNo}, false, false, false, {98, 97}, "B"},
        {c, c->edit, {mrYes, mrYes, mrYes}, false, false, true, {99, 97, 98}, "C"},
        {b, b->edit, {mrNo}, true, false, false, {98}, "B"},
        {c, c->edit, {mrYes}, true, false, true, {99}, "C"},
        {plain,
         plainEdit,
         {mrYes, mrYes, mrYes, mrNo},
         false,
         true,
         false,
         {97, 98, 99},
         "額度已變更！尚未申報"},
        {c, c->edit, {mrYes, mrYes, mrYes, mrYes}, false, true, true, {99, 97, 98}, "C"},
        {b, b->targets, {mrNo}, true, false, false, {98}, "B", true},
        {c, c->targets, {mrYes, mrNo}, false, false, false, {99, 97}, "C", true},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.active->Tag());
        t.active->BringToFront();
        t.keys->setFocus();
        if (t.listOpen)
            QTest::mouseClick(t.keys, Qt::LeftButton);
        asked.clear();
        boxes.clear();
        for (int answer : t.answers)
            boxes.answer(answer);
        const auto thenLogout = [] {
            return MessageBox(MsgKind::Warning, QString::fromUtf8("確定登出系統？"),
                              mbYes | mbNo) == mrYes;
        };
        EXPECT_EQ(t.own      ? static_cast<TestWorkWindow *>(t.active)->MayLoseUnsavedWork()
                  : t.logout ? MdiChildWindows::MayCloseAll(thenLogout)
                             : MdiChildWindows::MayCloseAll(),
                  t.mayClose);
        EXPECT_EQ(asked, t.asked);
        EXPECT_EQ(boxes.pending(), 0);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].request.text,
                  QString::fromUtf8(t.first) +
                      QString::fromUtf8("\r\n關閉視窗將放棄這些變更，是否關閉？"));
        if (!t.mayClose) {
            EXPECT_EQ(area->activeSubWindow(), t.active->frame());
            EXPECT_EQ(QApplication::focusWidget(), t.keys);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    EXPECT_EQ(MdiChildWindows::UnsavedWork(),
              QStringList({QString::fromUtf8("W97：額度已變更！尚未申報 row 1"),
                           QString::fromUtf8("W98：B row 1"), QString::fromUtf8("W99：C row 1")}));
    EXPECT_EQ(Form::mdiChildren().size(), 5) << "asking closes nothing";
}

TEST_F(ChildWindowCommands, CloseAllPreparesAndFreesQuoteWindowsAndSparesTheLog)
{
    auto *forQuote = open<TestQuoteWindow>(301);
    auto *optQuote = open<TestQuoteWindow>(401);
    auto *log = open<TestWindow>(9999, "log");
    auto *pub = open<TestPublicQuoteWindow>();
    auto *query = open<TestWindow>(105);
    query->freeOnClose = false; // its own rule: minimise
    QPointer<Form> f1(forQuote), f2(optQuote), p(pub);

    MdiChildWindows::CloseChildForms(false);
    EXPECT_EQ(forQuote->prepares, 1);
    EXPECT_EQ(optQuote->prepares, 1);
    EXPECT_EQ(pub->cleans, 1);
    EXPECT_EQ(log->closes, 0);
    EXPECT_EQ(query->closes, 1);
    flushDeletes();
    EXPECT_FALSE(f1);
    EXPECT_FALSE(f2);
    EXPECT_FALSE(p);
    EXPECT_EQ(Form::mdiChildren(), (QList<Form *>{log, query}));
}

TEST_F(ChildWindowCommands, AQuoteWindowThatRefusesIsStillFreedAndUnregistered)
{
    struct Stubborn : TestQuoteWindow {
        Stubborn() : TestQuoteWindow(2010) {}
        void PrepareClose() override { ++prepares; } // never marks itself
    };
    OwnEnvironment env;
    auto *w = open<Stubborn>();
    std::string key;
    WindowHandle h = w->Handle();
    FormRegistry(201, frRegister, key, h);
    QPointer<Form> alive(w);

    MdiChildWindows::CloseChildForms(false);
    EXPECT_TRUE(env.ap->FormList.Items().empty());
    EXPECT_FALSE(IsWindow(h));
    flushDeletes();
    EXPECT_FALSE(alive);
}

TEST_F(ChildWindowCommands, KeepQuotesLeavesQuoteWindowsAlone)
{
    auto *quote = open<TestQuoteWindow>(1012);
    auto *trade = open<TestWindow>(102);
    QPointer<Form> t(trade);
    MdiChildWindows::CloseChildForms(true);
    flushDeletes();
    EXPECT_EQ(quote->prepares, 0);
    EXPECT_EQ(quote->closes, 0);
    EXPECT_FALSE(t);
}

TEST_F(ChildWindowCommands, QuoteCloseHandlersSeeModalResultThreeWhileAllClose)
{
    struct Watcher : TestWindow {
        Watcher() : TestWindow(301) {}
        int seen = -1;
        void FormClose(CloseAction &a) override
        {
            seen = Form::mainForm() ? Form::mainForm()->ModalResult() : -2;
            a = CloseAction::Free;
        }
    };
    Form main;
    Form::setMainForm(&main);
    main.setModalResult(mrCancel);
    auto *w = open<Watcher>();
    MdiChildWindows::CloseChildForms(false);
    EXPECT_EQ(w->seen, 3);
    EXPECT_EQ(main.ModalResult(), mrCancel);
    Form::setMainForm(nullptr);
    flushDeletes();
}

TEST_F(ChildWindowCommands, LoginWindowsCloseAtLogoutButNotTheFixSettings)
{
    Form confirm, fix, login, kept, modal;
    fix.setTag(1000);
    login.setTag(85);
    kept.setProperty("KeepAtLogout", true);
    for (Form *f : {&confirm, &fix, &login, &kept})
        f->Show();
    // A confirmation waiting modally when the logout comes.
    QTimer::singleShot(0, [] { MdiChildWindows::CloseLoginWindows(); });
    EXPECT_EQ(modal.ShowModal(), mrCancel);
    EXPECT_TRUE(confirm.isHidden());
    EXPECT_FALSE(fix.isHidden());
    EXPECT_FALSE(login.isHidden());
    EXPECT_FALSE(kept.isHidden());
}

// Every window that stores at closing writes now; only a change of the user
// folder counts, whatever the windows mark, and it is marked.
TEST_F(ChildWindowCommands, StoringTheWindowsSettingsTellsWhetherTheFolderChanged)
{
    struct Storing : TestWindow, StoresAtClose {
        Storing() : TestWindow(106) {}
        std::string value = "T,F";
        int stores = 0;
        void StoreAtClose() override
        {
            ++stores;
            WriteAppIni(plixAP->UserDir, "Group.ini", "Fra_Market", "Market_Visibility", value);
            MarkProfileChanged();
        }
    };
    OwnEnvironment env;
    auto *board = open<Storing>();
    open<TestWindow>(105); // stores nothing
    const struct {
        const char *value;
        bool markedBefore, changes;
    } cases[] = {{"T,F", false, true}, {"T,F", false, false}, {"F,F", true, true}};
    for (const auto &c : cases) {
        board->value = c.value;
        ProfileChanged = c.markedBefore;
        EXPECT_EQ(MdiChildWindows::StoreWindowSettings(), c.changes) << c.value;
        EXPECT_EQ(ProfileChanged, c.markedBefore || c.changes) << c.value;
    }
    EXPECT_EQ(board->stores, 3);
    EXPECT_EQ(ReadAppIni(env.ap->UserDir, "Group.ini", "Fra_Market", "Market_Visibility", ""),
              "F,F");
    ProfileChanged = false;
}

} // namespace
