// Every kind of popup a child window opens closes by every way the window
// stops having the keys, while it is open when the way comes: the popup is
// closed, the window that takes over has the keys, and keys typed then
// change nothing in the window left. An open list took every key before the
// main window's: Ctrl+F6 stayed in it, and Down, Return typed at the next
// window picked an item of the hidden one.
#include "platform/widgets/WindowPopups.h"
#include "CoreTestSupport.h"
#include "DealerKeys.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "TypingChild.h"
#include "components/controls/WidgetHint.h"
#include "components/nugrid/TNuGrid.h"
#include "components/nugrid/TNuGridInplaceEdit.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "core/main/MdiChildWindows.h"
#include "core/main/TfrmMain.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/ProgramMessageBox.h"
#include "platform/widgets/ScreenMessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace korz;
using korztest::TypingChild;

namespace
{

const QStringList kTargets = {QString::fromUtf8("0001   台灣第一銀行"),
                              QString::fromUtf8("0002   大華證券"),
                              QString::fromUtf8("0004   南山銀行")};

// A child window with a control for each kind of popup.
class PopupChild : public Form
{
  public:
    PopupChild() : Form(Style::MDIChild)
    {
        auto *layout = new QVBoxLayout(this);
        combo = new QComboBox(this);
        combo->addItems(kTargets);
        combo->setCurrentIndex(1);
        date = new DatePicker(this);
        date->setDate(QDate(2024, 5, 6));
        edit = new QLineEdit(QStringLiteral("2.5"), this);
        completing = new QLineEdit(this);
        completing->setCompleter(new QCompleter(kTargets, completing));
        rose = new TRoseColoredGrid(this);
        rose->SetOptions(rose->Options() | goEditing);
        rose->OnGetEditStyle = [](TMyCustomGrid *, int, int, TInplaceEditStyle &s) {
            s = iePickList;
        };
        rose->OnGetPicklist = [](TMyCustomGrid *, int, int, std::vector<std::string> &items) {
            items = {"1.60", "1.62", "1.66"};
        };
        nu = new TNuGrid(this);
        nu->SetOptions(nu->Options() | goEditing);
        nu->SetColCount(3);
        const std::vector<QString> rates = {"1.60", "1.62", "1.66"};
        nu->Columns().Items(1).SetPickList(&rates);
        hint = new TWidgetHint(this);
        for (QWidget *w : std::initializer_list<QWidget *>{combo, date, edit, completing, rose, nu})
            layout->addWidget(w);
        resize(420, 560);
    }
    ~PopupChild() override { hint->stop(); }
    QComboBox *combo;
    DatePicker *date;
    QLineEdit *edit;
    QLineEdit *completing;
    TRoseColoredGrid *rose;
    TNuGrid *nu;
    TWidgetHint *hint;

  protected:
    void FormClose(CloseAction &a) override { a = CloseAction::Free; }
};

// Where a real click at a widget lands in its top-level window.
QPoint inWindow(const QWidget *w, QPoint at = QPoint(5, 5))
{
    return w->mapTo(w->window(), at);
}

class ChildPopups : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>(program.folders);
        main->resize(1000, 740);
        main->Show();
        QCoreApplication::sendPostedEvents();
        for (Form *f : Form::mdiChildren())
            f->Hide(); // the login and the message log
        QApplication::setActiveWindow(main.get());
    }
    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        korztest::typeKey(main.get(), key, mods);
    }
    // The open window of a popup kind, null when none is shown.
    static QWidget *openPopup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && WindowPopups::kindOf(w))
                return w;
        return nullptr;
    }

    korztest::ProgramFolder program;
    ScriptedMessageBoxes boxes;
    korztest::TerminateCounter ends;
    std::unique_ptr<TfrmMain> main;
};

} // namespace

TEST_F(ChildPopups, EveryKindClosesByEveryWayOfLeaving)
{
    QMdiArea *area = main->MDIArea();
    // Each kind opened as the dealer opens it, with what a key typed into
    // it would change in its window.
    struct Opener {
        const char *kind; // as WindowPopups::kinds() names it
        const char *what;
        std::function<void(PopupChild &)> open;
        std::function<QString(const PopupChild &)> value;
    };
    const Opener openers[] = {
        {"combo box list", "the target list, clicked",
         [](PopupChild &w) { QTest::mouseClick(w.combo, Qt::LeftButton); },
         [](const PopupChild &w) { return w.combo->currentText(); }},
        {"date calendar", "the date's calendar, its arrow clicked",
         [](PopupChild &w) {
             const QPoint arrow(w.date->width() - 5, w.date->height() / 2);
             QTest::mouseClick(w.date, Qt::LeftButton, {}, arrow);
         },
         [](const PopupChild &w) { return w.date->date().toString(Qt::ISODate); }},
        {"menu", "an edit's own menu, a right click",
         [](PopupChild &w) {
             w.edit->setFocus();
             QApplication::clipboard()->setText(QStringLiteral("9"));
             // What the platform makes of the right button's press.
             QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                     w.edit->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(w.edit, &click);
         },
         [](const PopupChild &w) { return w.edit->text(); }},
        {"grid pick list", "a coloured grid's cell list, Alt+Down",
         [](PopupChild &w) {
             w.rose->setFocus();
             QTest::keyClick(w.rose, Qt::Key_1);
             QTest::keyClick(w.rose->RxEditor(), Qt::Key_Down, Qt::AltModifier);
         },
         [](const PopupChild &w) { return w.rose->RxEditor()->text(); }},
        {"grid pick list", "a column grid's cell list, Alt+Down",
         [](PopupChild &w) {
             w.nu->setFocus();
             w.nu->SetCol(1);
             w.nu->SetRow(1);
             w.nu->SetEditorMode(true);
             QTest::keyClick(w.nu->Editor(), Qt::Key_Down, Qt::AltModifier);
         },
         [](const PopupChild &w) { return w.nu->Editor()->text() + w.nu->CellText(1, 1); }},
        {"hint", "an edit's tooltip",
         [](PopupChild &w) {
             w.edit->setFocus();
             w.edit->setToolTip(QStringLiteral("ESC"));
             QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w.edit->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(w.edit, &help);
         },
         [](const PopupChild &w) { return w.edit->text(); }},
        {"hint", "a caption button's hint",
         [](PopupChild &w) {
             w.edit->setFocus();
             w.hint->start(QStringLiteral("ESC"), w.edit->mapToGlobal(QPoint(5, 5)));
             w.hint->timerTick(); // the hint's pause over
         },
         [](const PopupChild &w) { return w.edit->text(); }},
        {"any other popup", "an edit's completions, typed",
         [](PopupChild &w) {
             w.completing->setFocus();
             QTest::keyClick(w.completing, Qt::Key_0);
         },
         [](const PopupChild &w) { return w.completing->text(); }},
    };
    // Every kind of the code's list has a row.
    std::set<std::string> kinds;
    for (const Opener &o : openers)
        kinds.insert(o.kind);
    for (const WindowPopups::Kind &k : WindowPopups::kinds())
        EXPECT_TRUE(kinds.count(k.name)) << "no row opens a " << k.name;

    // The children are opened first, second, then the one with the popups:
    // Ctrl+F6 goes round to the first, Ctrl+Shift+F6, Ctrl+Tab, a close and
    // a minimise to the second (the one active before). A way for the child
    // alone opens it without the other two.
    enum Keys { First, Second, TheBox, Nobody };
    struct Way {
        const char *what;
        std::function<void(PopupChild &, TypingChild &first, TypingChild &second)> leave;
        Keys keys;
        bool alone = false;
    };
    QPointer<QMessageBox> box;
    const Way ways[] = {
        {"Ctrl+F6",
         [&](PopupChild &, TypingChild &, TypingChild &) { type(Qt::Key_F6, Qt::ControlModifier); },
         First},
        {"Ctrl+Shift+F6",
         [&](PopupChild &, TypingChild &, TypingChild &) {
             type(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
         },
         Second},
        {"Ctrl+Tab",
         [&](PopupChild &, TypingChild &, TypingChild &) {
             type(Qt::Key_Tab, Qt::ControlModifier);
         },
         Second},
        {"Ctrl+F4, its close",
         [&](PopupChild &, TypingChild &, TypingChild &) { type(Qt::Key_F4, Qt::ControlModifier); },
         Second},
        {"a click on another child",
         [&](PopupChild &, TypingChild &first, TypingChild &) {
             const QPointer<QWidget> popup = openPopup();
             QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, inWindow(first.edit));
             EXPECT_FALSE(popup && popup->isVisible()) << "the click left the popup open";
             // The window clicked is the active one, as a window manager
             // makes it; a click that only closed a list (where the platform
             // does not pass it on) is followed by the dealer's second one.
             QApplication::setActiveWindow(main.get());
             if (area->activeSubWindow() != first.frame())
                 QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, inWindow(first.edit));
         },
         First},
        {"a box",
         [&](PopupChild &, TypingChild &, TypingChild &) {
             box = makeMessageBox({MsgKind::Warning, QStringLiteral("?"), {}, mbYes | mbNo})
                       .release();
             box->setWindowModality(Qt::ApplicationModal);
             box->show();
             QApplication::setActiveWindow(box);
         },
         TheBox},
        {"a forced logout",
         [&](PopupChild &, TypingChild &, TypingChild &) {
             MdiChildWindows::CloseChildForms(false);
         },
         Nobody},
        {"minimised",
         [&](PopupChild &w, TypingChild &, TypingChild &) {
             w.setWindowState(Form::State::Minimized);
         },
         Second},
        {"全部最小化, the child alone",
         [&](PopupChild &w, TypingChild &, TypingChild &) {
             main->MenuItem("N35")->trigger();
             EXPECT_EQ(w.WindowState(), Form::State::Minimized);
         },
         Nobody, true},
    };

    // One case: the popup open when the way of leaving comes.
    const auto leaveWithThePopupOpen = [&](const Opener &o, const Way &way, PopupChild *left,
                                           TypingChild *first, TypingChild *second) {
        ASSERT_EQ(area->activeSubWindow(), left->frame());
        o.open(*left);
        QCoreApplication::sendPostedEvents();
        const QPointer<QWidget> popup = openPopup();
        ASSERT_TRUE(popup) << "nothing opened";
        ASSERT_TRUE(WindowPopups::kindOf(popup));
        EXPECT_STREQ(WindowPopups::kindOf(popup)->name, o.kind);
        const QPointer<PopupChild> stays(left);
        const QString before = o.value(*left);

        way.leave(*left, *first, *second);
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(popup && popup->isVisible()) << "the popup stayed open";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        const QPointer<TypingChild> next = way.keys == First    ? first
                                           : way.keys == Second ? second
                                                                : nullptr;
        if (next) {
            EXPECT_EQ(area->activeSubWindow(), next->frame());
            EXPECT_EQ(QApplication::focusWidget(), next->edit);
        }
        if (way.keys == TheBox)
            EXPECT_EQ(QApplication::activeModalWidget(), box.data());
        // What the dealer types next, looking at the window now in front.
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Return, Qt::Key_7})
            type(k);
        if (stays)
            EXPECT_EQ(o.value(*stays), before);
        if (next)
            EXPECT_EQ(next->edit->text(), QStringLiteral("7"));
    };
    for (const Opener &o : openers) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(o.what) + " / " + way.what);
            QPointer<TypingChild> first = new TypingChild, second = new TypingChild;
            QPointer<PopupChild> left = new PopupChild;
            QApplication::setActiveWindow(main.get());
            for (Form *f : std::initializer_list<Form *>{first, second, left})
                if (f == left || !way.alone)
                    f->Show();
            QCoreApplication::sendPostedEvents();
            leaveWithThePopupOpen(o, way, left, first, second);
            delete box;
            for (Form *f : std::initializer_list<Form *>{first, second, left})
                delete f;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
