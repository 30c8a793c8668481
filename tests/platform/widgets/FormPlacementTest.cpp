/*
 * Checks that a quote window's placement is written to an INI registry file when the window closes
 * and is read back by the next window of the same section, and that the registry is replaced
 * rather than written through a link and never waits on a FIFO. It also checks that a window of
 * another section, or one whose placement is switched off, is left alone. Finally it checks that
 * group-file sections in the Windows program's keys are written and read back, scaled by pixels
 * per inch, with broken positions leaving the window where it is. The fixture gives each test an
 * MDI area and a registry inside a temporary directory.
 */
#include "platform/widgets/FormPlacement.h"

#include "platform/IniFile.h"
#include "platform/widgets/Form.h"

#include "TestFiles.h"
#include "Watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using korz::Form;
using korz::FormPlacement;

namespace
{

// The test reads this section back with slashes in place of the backslashes.
const QString kQuoteSection = QStringLiteral("BOND\\NewQuote\\FormPlacement");

// A quote window as the desks build it: its placement in the registry.
class PlacedWindow : public Form
{
  public:
    explicit PlacedWindow(const QString &section = kQuoteSection)
        : Form(Style::MDIChild), placement(new FormPlacement(*this, section))
    {
        // A default size apart from any stored rect, so a window that found nothing stored keeps
        // it.
        resize(200, 120);
    }
    FormPlacement *placement;

  protected:
    // Freeing on close posts the window's deletion, which closeAndFree then runs at once.
    void FormClose(CloseAction &a) override { a = CloseAction::Free; }
};

int ppi()
{
    // The screen's rounded logical dots per inch, written as PixelsPerInch and used as the scale a
    // section made here should get.
    return int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

class Placement : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        area = new QMdiArea;
        area->resize(1000, 700);
        area->show();
        Form::setMdiArea(area);
        // Set before any window opens, so every placement reads and writes the temporary file.
        FormPlacement::setRegistryFile(registry());
    }
    void TearDown() override
    {
        for (Form *f : Form::mdiChildren())
            delete f->frame();
        Form::setMdiArea(nullptr);
        delete area;
        // Pending deletions run now, so no window outlives the test; the registry is unset
        // afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormPlacement::setRegistryFile(QString());
    }
    QString registry() const { return dir.filePath(QStringLiteral("config/registry.ini")); }
    PlacedWindow *open(const QString &section = kQuoteSection)
    {
        auto *w = new PlacedWindow(section);
        w->Show();
        return w;
    }
    // Closed by the user and freed, as a quote window ends.
    static void closeAndFree(Form *w)
    {
        w->Close();
        // Running the posted deletion frees the window before the test reads the file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    QMdiArea *area = nullptr;
};

} // namespace

TEST_F(Placement, PlacementWrittenAtTheEndIsReadBackByTheNextWindow)
{
    const QRect normal(40, 50, 320, 210);
    struct Case {
        Form::State state;
        int showCmd;
    };
    const Case cases[] = {
        {Form::State::Normal, 1}, {Form::State::Maximized, 3}, {Form::State::Minimized, 2}};
    for (const Case &c : cases) {
        // Each case starts with no stored placement.
        QFile::remove(registry());
        PlacedWindow *w = open();
        EXPECT_FALSE(w->placement->NormalRect() == normal) << "nothing stored yet";
        w->frame()->setGeometry(normal);
        w->setWindowState(c.state);
        closeAndFree(w);

        QSettings stored(registry(), QSettings::IniFormat);
        stored.beginGroup(QStringLiteral("BOND/NewQuote/FormPlacement"));
        // NormPos holds left, top, right, bottom: 40+320 gives 360 and 50+210 gives 260, whatever
        // the state.
        EXPECT_EQ(stored.value(QStringLiteral("NormPos")).toString(),
                  QStringLiteral("40,50,360,260"));
        // ShowCmd is 1 for normal, 3 for maximised and 2 for minimised, as the cases list them.
        EXPECT_EQ(stored.value(QStringLiteral("ShowCmd")).toInt(), c.showCmd);

        PlacedWindow *again = open();
        EXPECT_EQ(again->WindowState(), c.state) << c.showCmd;
        again->setWindowState(Form::State::Normal);
        // Back in the normal state, the window takes the stored normal rect.
        EXPECT_EQ(again->frame()->geometry(), normal) << c.showCmd;
        closeAndFree(again);
    }
}

// The registry file is written by name, whatever stands there: a link is
// replaced, never written through, and a FIFO never holds the window.
TEST_F(Placement, TheRegistryIsNeverWrittenThroughALinkNorWaitedOn)
{
    const QRect normal(40, 50, 320, 210);
    const std::string path = QFile::encodeName(registry()).toStdString();
    const std::string outside = dir.filePath(QStringLiteral("outside.ini")).toStdString();
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    for (const bool linked : {true, false}) {
        std::remove(path.c_str());
        korztest::writeFileBytes(outside, "[kept]\r\na=1\r\n");
        // The registry's path is made either a link to the outside file or a FIFO before the
        // window saves.
        ASSERT_EQ(linked ? ::symlink(outside.c_str(), path.c_str()) : ::mkfifo(path.c_str(), 0644),
                  0);
        {
            // A save that opened the FIFO would wait for a reader; the watchdog bounds this block.
            korztest::Watchdog watchdog(
                linked ? "the registry at a link" : "the registry at a FIFO", 10);
            PlacedWindow *w = open();
            w->frame()->setGeometry(normal);
            closeAndFree(w);
        }
        // In both cases the outside file keeps its bytes.
        EXPECT_EQ(korztest::readFileBytes(outside), "[kept]\r\na=1\r\n") << linked;
        if (linked) {
            // The link's file was read: its settings are kept beside the new.
            QSettings stored(registry(), QSettings::IniFormat);
            EXPECT_EQ(stored.value(QStringLiteral("kept/a")).toString(), QStringLiteral("1"));
            EXPECT_EQ(
                stored.value(QStringLiteral("BOND/NewQuote/FormPlacement/NormPos")).toString(),
                QStringLiteral("40,50,360,260"));
        }
    }
}

TEST_F(Placement, WindowsOfAnotherSectionOrSwitchedOffAreLeftAlone)
{
    PlacedWindow *w = open();
    w->frame()->setGeometry(30, 30, 300, 200);
    closeAndFree(w);

    PlacedWindow *other = open(QStringLiteral("BOND\\Other\\FormPlacement"));
    // Nothing is stored for this section, so the window does not take the rect saved above.
    EXPECT_NE(other->frame()->geometry().topLeft(), QPoint(30, 30));
    closeAndFree(other);

    auto *off = new PlacedWindow;
    // Switched off, the placement neither restores this window nor saves its rect, so the next
    // window still gets 30,30,300,200.
    off->placement->Active = false;
    off->Show();
    EXPECT_NE(off->frame()->geometry().topLeft(), QPoint(30, 30));
    off->frame()->setGeometry(90, 90, 300, 200);
    closeAndFree(off);
    EXPECT_EQ(open()->frame()->geometry(), QRect(30, 30, 300, 200));
}

TEST_F(Placement, GroupFileSectionsInTheWindowsProgramsKeys)
{
    const std::string group = dir.filePath(QStringLiteral("00000003.ini")).toStdString();
    PlacedWindow *w = open();
    w->frame()->setGeometry(10, 20, 400, 300);
    // From here the placement goes to the group file's MDIForm4 section instead of the registry.
    w->placement->UseRegistry = false;
    w->placement->IniFileName = group;
    w->placement->IniSection = QStringLiteral("MDIForm4");
    ASSERT_TRUE(w->placement->SaveFormPlacement());
    const korz::IniFile file(group);
    EXPECT_EQ(file.readString("MDIForm4", "Flags", ""), "0");
    EXPECT_EQ(file.readString("MDIForm4", "ShowCmd", ""), "1");
    EXPECT_EQ(file.readString("MDIForm4", "PixelsPerInch", ""), std::to_string(ppi()));
    EXPECT_EQ(file.readString("MDIForm4", "MinMaxPos", ""), "-1,-1,-1,-1");
    // Right and bottom: 10+400 gives 410 and 20+300 gives 320.
    EXPECT_EQ(file.readString("MDIForm4", "NormPos", ""), "10,20,410,320");
    EXPECT_FALSE(QFile::exists(registry())) << "the registry is off";

    // Sections as the Windows program wrote them, some made at another
    // resolution, some broken: a broken one leaves the window where it is.
    struct Case {
        const char *normPos;
        const char *showCmd;
        int pixelsPerInch; // 0: the screen's
        bool restored;
        QRect expected;
        Form::State state;
    };
    const Case cases[] = {
        {"100,60,500,360", "1", 0, true, QRect(100, 60, 400, 300), Form::State::Normal},
        {"100,60,500,360", "3", 0, true, QRect(100, 60, 400, 300), Form::State::Maximized},
        {"100,60,500,360", "1", ppi() * 2, true, QRect(50, 30, 200, 150), Form::State::Normal},
        {"5000,4000,5400,4300", "1", 0, true, QRect(0, 0, 400, 300), Form::State::Normal},
        {"abc", "1", 0, false, QRect(10, 20, 400, 300), Form::State::Normal},
        {"1,2,3", "1", 0, false, QRect(10, 20, 400, 300), Form::State::Normal},
        {"500,360,100,60", "1", 0, false, QRect(10, 20, 400, 300), Form::State::Normal},
    };
    korz::IniFile written(group);
    for (const Case &c : cases) {
        // Erasing first means no key from an earlier case, such as Flags or MinMaxPos, stays
        // behind.
        ASSERT_TRUE(written.eraseSection("MDIForm4"));
        written.writeString("MDIForm4", "ShowCmd", c.showCmd);
        written.writeString("MDIForm4", "PixelsPerInch",
                            std::to_string(c.pixelsPerInch ? c.pixelsPerInch : ppi()));
        written.writeString("MDIForm4", "NormPos", c.normPos);
        w->setWindowState(Form::State::Normal);
        w->frame()->setGeometry(10, 20, 400, 300);
        EXPECT_EQ(w->placement->RestoreFormPlacement(), c.restored) << c.normPos;
        EXPECT_EQ(w->WindowState(), c.state) << c.normPos;
        w->setWindowState(Form::State::Normal);
        EXPECT_EQ(w->frame()->geometry(), c.expected) << c.normPos;
    }
}
