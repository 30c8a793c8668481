// Every way a child window comes back to the dealer gives the keys back to
// the control that had them, a grid's open in-place editor included, and
// what he types on reaches the cell. A rate typed into an inquiry answer's
// cell, the window minimised and restored: the editor came back, but it had
// been closed while out of sight and was no longer its cell's, so the digits
// typed on reached neither the cell nor the answer. By the other ways back
// the editor was closed and the keys went to the window's first button or
// to its frame.
#include "DealerKeys.h"
#include "DeskTestSupport.h"
#include "FraQuoteRow.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "TypingChild.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/main/TfrmMain.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "desks/fra/TfrmFraQuote.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/widgets/ScreenMessageBoxes.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace korz;
using namespace korztest;

namespace
{

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// A grid's cell being typed into: its window, its grid, and what the cell
// holds for the window (its engine's value).
struct Typing {
    Form *window = nullptr;
    TMyCustomGrid *grid = nullptr;
    std::function<QString()> cell;
};

class RestoredEditors : public ::testing::Test
{
  public:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>(program.folders);
        main->resize(1024, 740);
        main->Show();
        QCoreApplication::sendPostedEvents();
        for (Form *f : Form::mdiChildren())
            f->Hide(); // the login and the message log
        env = std::make_unique<LoggedInDealer>();
        setDeskLoggedIn([] { return true; });
        QApplication::setActiveWindow(main.get());
    }
    void TearDown() override
    {
        for (Form *f : Form::mdiChildren())
            f->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDeskLoggedIn({});
        env.reset(); // its objects are its own, not the main window's
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        typeKey(main.get(), key, mods);
        settle();
    }
    void show(Form *w)
    {
        w->Show();
        settle();
    }

    ProgramFolder program;
    ScriptedMessageBoxes boxes;
    TerminateCounter ends;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<LoggedInDealer> env;
};

} // namespace

TEST_F(RestoredEditors, EveryWayBackGivesTheKeysToTheOpenEditor)
{
    QMdiArea *area = main->MDIArea();
    // Each kind of grid editor, opened on a cell and typed into as the dealer
    // does: a digit typed on the cell opens its editor.
    struct Editor {
        const char *what;
        const char *editorClass; // the editor the grid makes
        std::function<Typing(RestoredEditors &)> open;
        const char *typed; // typed on the cell, and the value it then holds
        bool keepsEdit;    // through every way the window goes and comes back
    };
    const Editor editors[] = {
        {"an FRA inquiry answer's rate, a column grid's cell", "korz::TNuGridInplaceEdit",
         [](RestoredEditors &t) {
             auto *w = new TfrmFraInquiryC();
             t.show(w);
             SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData,
                         "1115" + w->deskFrame().FormID() + "093000" + "0000" + "01" + "00001" +
                             "0002" + "trader2   " + "I0001" + "0306" + "02.5" + "103015" + "01");
             settle();
             constexpr int col = InquiryAnswerEngine::cSellRate;
             TNuGrid *g = w->grdInquiry;
             g->setFocus();
             const TRect r = g->CellRect(col, 1);
             QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
             settle();
             return Typing{w, g, [w] { return QString::fromStdString(w->engine().cell(col, 1)); }};
         },
         "1.6", true},
        {"an FRA quote window's rate, a coloured grid's cell (as the quota pages')",
         "korz::TRxInplaceEdit",
         [](RestoredEditors &t) {
             auto *w = new TfrmFraQuote();
             w->FutherContentLbl->setText("Taibor");
             t.show(w);
             QuoteWindowEngine &e = w->engine();
             keyWholeMarket3x6(e, "5");
             e.changed();
             w->DataGrid->setFocus();
             w->DataGrid->GotoCell(4, 1);
             settle();
             return Typing{w, w->DataGrid,
                           [w] { return QString::fromStdString(w->DataGrid->Cells(4, 1)); }};
         },
         "1.6", false},
    };
    // Every editor a grid of the program can make has its row.
    std::set<std::string> rows;
    for (const Editor &e : editors)
        rows.insert(e.editorClass);
    const QRegularExpression editorClass(
        QStringLiteral(R"(class\s+(\w+)\s*:\s*public\s+TInplaceEdit\b)"));
    QDirIterator sources(QString(KORZ_SOURCE_DIR) + "/client", {"*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile f(sources.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = editorClass.globalMatch(text); m.hasNext();) {
            const std::string name = "korz::" + m.next().captured(1).toStdString();
            EXPECT_TRUE(rows.count(name)) << "no row opens a " << name;
        }
    }

    // The ways a window goes and comes back to the dealer.
    struct Way {
        const char *what;
        std::function<void(Form &w, TypingChild &other)> goAndComeBack;
    };
    const Way ways[] = {
        {"minimised and restored by its frame",
         [&](Form &w, TypingChild &) {
             auto *sub = static_cast<QMdiSubWindow *>(w.frame());
             sub->showMinimized();
             settle();
             ASSERT_EQ(w.WindowState(), Form::State::Minimized);
             sub->showNormal();
         }},
        // Alone, a minimised child stays the active one: its edit lives on
        // out of sight, unless the host ends it meanwhile (every quote of the
        // desk cleared); an edit ended so never comes back.
        {"alone, minimised and restored by its frame",
         [&](Form &w, TypingChild &other) {
             other.Hide();
             settle();
             auto *sub = static_cast<QMdiSubWindow *>(w.frame());
             sub->showMinimized();
             settle();
             ASSERT_EQ(w.WindowState(), Form::State::Minimized);
             sub->showNormal();
         }},
        {"alone, minimised while the host clears the desk's quotes, restored by its frame",
         [&](Form &w, TypingChild &other) {
             other.Hide();
             settle();
             auto *sub = static_cast<QMdiSubWindow *>(w.frame());
             sub->showMinimized();
             settle();
             ASSERT_EQ(w.WindowState(), Form::State::Minimized);
             SendMessage(w.Handle(), WM_DISPATCHDATA, cmTCPData,
                         "0590" + std::string(8, ' ') + "101700" + "0000" + "1");
             settle();
             sub->showNormal();
         }},
        {"minimised, then chosen again from the menu",
         [&](Form &w, TypingChild &) {
             w.setWindowState(Form::State::Minimized);
             settle();
             main->ActivateChildByTag(w.Tag());
         }},
        {"maximised and restored",
         [&](Form &w, TypingChild &) {
             w.setWindowState(Form::State::Maximized);
             settle();
             w.setWindowState(Form::State::Normal);
         }},
        {"another child clicked, then its caption",
         [&](Form &w, TypingChild &other) {
             QTest::mouseClick(other.edit, Qt::LeftButton);
             settle();
             ASSERT_EQ(area->activeSubWindow(), other.frame());
             auto *sub = static_cast<QMdiSubWindow *>(w.frame());
             QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, QPoint(sub->width() / 2, 8));
         }},
        {"Ctrl+F6 round",
         [&](Form &, TypingChild &other) {
             type(Qt::Key_F6, Qt::ControlModifier);
             ASSERT_EQ(area->activeSubWindow(), other.frame());
             type(Qt::Key_F6, Qt::ControlModifier);
         }},
        {"Ctrl+Shift+F6 round",
         [&](Form &, TypingChild &other) {
             type(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
             ASSERT_EQ(area->activeSubWindow(), other.frame());
             type(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"hidden and shown again, as by a window group",
         [&](Form &w, TypingChild &) {
             w.Hide();
             settle();
             w.Show();
         }},
        {"a box over it",
         [&](Form &, TypingChild &) {
             QPointer<QMessageBox> box =
                 makeMessageBox({MsgKind::Warning, QStringLiteral("?"), {}, mbYes | mbNo})
                     .release();
             box->setWindowModality(Qt::ApplicationModal);
             box->show();
             QApplication::setActiveWindow(box);
             settle();
             delete box;
             QApplication::setActiveWindow(main.get());
         }},
    };

    for (const Editor &e : editors) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(e.what) + " / " + way.what);
            QPointer<TypingChild> other = new TypingChild;
            show(other);
            const Typing t = e.open(*this);
            const QPointer<Form> window(t.window);
            for (const char *k = e.typed; *k; ++k)
                type(Qt::Key(*k == '.' ? Qt::Key_Period : Qt::Key_0 + (*k - '0')));
            TInplaceEdit *editor = t.grid->InplaceEditor();
            ASSERT_TRUE(editor && editor->isVisible());
            EXPECT_STREQ(editor->metaObject()->className(), e.editorClass);
            ASSERT_EQ(editor->text(), e.typed);
            ASSERT_EQ(t.cell(), e.typed);

            way.goAndComeBack(*t.window, *other);
            settle();
            ASSERT_TRUE(window);
            EXPECT_EQ(area->activeSubWindow(), t.window->frame());
            // The editor, unless the window ends its edit as it stops being
            // the active child (the quote window's own rule); else its grid.
            const bool kept = editor->isVisible();
            if (e.keepsEdit)
                EXPECT_TRUE(kept);
            EXPECT_EQ(QApplication::focusWidget(), kept ? static_cast<QWidget *>(editor) : t.grid);
            type(Qt::Key_2);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), editor);
            EXPECT_EQ(editor->text(), kept ? QString::fromLatin1(e.typed) + "2" : "2");
            EXPECT_EQ(t.cell(), editor->text());
            EXPECT_TRUE(other->edit->text().isEmpty());

            delete window;
            delete other;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
