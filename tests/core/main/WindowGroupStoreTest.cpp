// Saving and reopening window groups with test windows standing in for the
// desks' windows; the group list and its menu items.
#include "core/main/WindowGroupStore.h"
#include "CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "MainWinTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/MdiChildWindows.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/windows/TVQRDiaBox.h"
#include "core/windows/TVQRINIFORM.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace korz;
using namespace korztest;

namespace
{

struct Groups : MdiFixture, WindowGroupHost {
    TempFiles tmp;
    // Each test gets its own folder, and file names are appended to it directly, so the trailing
    // slash is required.
    std::string dir = tmp.path("user/");
    ScriptedMessageBoxes boxes;
    LogRecorder logs;
    WindowGroupStore store;
    // One entry per CreateWindowByTag call, in call order, so tests can check both the order in
    // which a group file's sections are replayed and the rate passed with each.
    std::vector<std::pair<std::string, std::string>> created; // tag, rate name
    // Counts how often the store asks for all children to be closed: a load of a real group closes
    // them once, and an empty or missing file never does.
    int closeCalls = 0;

    void SetUp() override
    {
        MdiFixture::SetUp();
        QDir().mkpath(QString::fromStdString(dir));
        // ProfileChanged is global, so it is reset for each test, which can then see whether a
        // save or delete marked the profile as changed.
        ProfileChanged = false;
    }

    QList<Form *> ChildForms() override { return Form::mdiChildren(); }
    void CloseChildForms(bool keepQuotes) override
    {
        ++closeCalls;
        // Delegating to the real closing code matters: the reopen test relies on it closing a
        // stray window while leaving the quote windows open.
        MdiChildWindows::CloseChildForms(keepQuotes);
    }
    Form *CreateWindowByTag(const std::string &tag, const std::string &rate) override
    {
        created.emplace_back(tag, rate);
        // std::stoi throws std::invalid_argument on a non-numeric tag; every tag the saved
        // sections carry here is numeric.
        const int t = std::stoi(tag);
        // Tags 1010 to 1017 open a TestQuoteWindow, but an already open window with that tag is
        // returned instead. This is why a reopen ends with exactly one 1010 window.
        if (t >= 1010 && t <= 1017) {
            for (Form *f : Form::mdiChildren())
                if (f->Tag() == t)
                    return f;
            // The caption is built from the rate in Big5 and converted back; rate "3M" gives
            // 遠期利率(3M) - 報價輸入.
            return open<TestQuoteWindow>(t,
                                         fromBig5(big5("遠期利率(") + rate + big5(") - 報價輸入")));
        }
        if (t == 102)
            return open<TestWindow>(102, fromBig5(big5("遠期利率交易(") + rate + ")"));
        if (t == 105 || t == 98)
            return open<TestWindow>(t);
        // Returning null means no window for the tag. The store still calls here for such
        // sections, so the reopen test records four calls.
        return nullptr; // 82, 505...: no window for these
    }
};

// Sections are numbered from MDIForm1 in child order, skipping the message log (tag 9999), and are
// written last first. With children log, 1011, 102 and 105, the file holds MDIForm3=105, then
// MDIForm2=102, then MDIForm1=1011.
TEST_F(Groups, SaveWritesEachChildButTheMessageLogLastFirst)
{
    auto *log = open<TestWindow>(9999, "log");
    auto *quote = open<TestQuoteWindow>(1011, QString::fromUtf8("遠期利率(6M) - 報價輸入"));
    auto *trade = open<TestWindow>(102, QString::fromUtf8("遠期利率交易(3M) [x(y)]"));
    auto *query = open<TestWindow>(105);
    quote->frame()->setGeometry(10, 20, 300, 200);
    query->setWindowState(Form::State::Minimized);
    trade->setWindowState(Form::State::Maximized);

    const std::string path = dir + "00000001.ini";
    WindowGroupStore::SaveIni(path, Form::mdiChildren());

    // STATE is 0 for normal, 1 for maximised and 2 for minimised, and only a normal window keeps
    // its geometry. RateOptoinNum comes from the caption's first parentheses: 遠期利率交易(3M) [x(y)]
    // gives 3M.
    const std::string expected =
        big5("[MDIForm3]\r\nTAG=105\r\nSTATE=2\r\nLeft=\r\nTOP=\r\nWIDTH=\r\n"
             "HEIGHT=\r\nCaption=W105\r\n"
             "[MDIForm2]\r\nTAG=102\r\nSTATE=1\r\nLeft=\r\nTOP=\r\nWIDTH=\r\n"
             "HEIGHT=\r\nCaption=遠期利率交易(3M) [x(y)]\r\nRateOptoinNum=3M\r\n"
             "[MDIForm1]\r\nTAG=1011\r\nSTATE=0\r\nLeft=10\r\nTOP=20\r\n"
             "WIDTH=300\r\nHEIGHT=200\r\nCaption=遠期利率(6M) - 報價輸入\r\n"
             "RateOptoinNum=6M\r\n");
    EXPECT_EQ(readFileBytes(path), expected);
    // Each saved window receives cmSaveLayout with "file,section", so it can store its own layout
    // under its section. The log gets nothing.
    ASSERT_EQ(quote->dispatched.size(), 1u);
    EXPECT_EQ(quote->dispatched[0], std::make_pair(int(cmSaveLayout), path + ",MDIForm1"));
    EXPECT_EQ(query->dispatched[0].second, path + ",MDIForm3");
    EXPECT_TRUE(log->dispatched.empty());
}

// The group saved here holds 1010, 102, 82 and 505 as MDIForm1 to MDIForm4, so the load replays
// them from 505 down to 1010.
TEST_F(Groups, ReopeningKeepsQuoteWindowsAndRecreatesTheRest)
{
    auto *log = open<TestWindow>(9999, "log");
    auto *quote = open<TestQuoteWindow>(1010, QString::fromUtf8("遠期利率(3M) - 報價輸入"));
    open<TestWindow>(102, QString::fromUtf8("遠期利率交易(3M)"));
    open<TestWindow>(82);
    open<TestWindow>(505);
    quote->frame()->setGeometry(5, 6, 250, 150);
    const std::string path = dir + "00000001.ini";
    WindowGroupStore::SaveIni(path, Form::mdiChildren());

    // Moving the quote window and opening a stray 98 after the save lets the load prove two
    // things: it restores the saved geometry, and it closes windows that are not in the group.
    quote->frame()->setGeometry(50, 60, 100, 100);
    QPointer<Form> stray(open<TestWindow>(98));
    WindowGroupStore::LoadWindowGroup(path, *this);
    // Deferred deletions must run before the QPointer to the stray window can read as null.
    flushDeletes();

    EXPECT_EQ(closeCalls, 1);
    EXPECT_FALSE(stray);
    // No prepare call shows the quote window was kept rather than rebuilt. It then gets its saved
    // geometry and a cmLoadLayout naming its section.
    EXPECT_EQ(quote->prepares, 0);
    EXPECT_EQ(quote->frame()->geometry(), QRect(5, 6, 250, 150));
    ASSERT_FALSE(quote->dispatched.empty());
    EXPECT_EQ(quote->dispatched.back().first, cmLoadLayout);
    EXPECT_EQ(quote->dispatched.back().second, path + ",MDIForm1");
    int tags1010 = 0, tags102 = 0;
    for (Form *f : Form::mdiChildren()) {
        EXPECT_NE(f->Tag(), 98);
        tags1010 += f->Tag() == 1010;
        tags102 += f->Tag() == 102;
    }
    EXPECT_EQ(tags1010, 1);
    EXPECT_EQ(tags102, 1);
    EXPECT_TRUE(Form::mdiChildren().contains(log));
    // Saved sections in file order: 505, 82 (no window), 102, 1010.
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(created[2], std::make_pair(std::string("102"), std::string("3M")));
    EXPECT_EQ(created[3], std::make_pair(std::string("1010"), std::string("3M")));
    EXPECT_EQ(created[0].second, "");
    // MDIForm4 is logged because it is the first section the load handles.
    EXPECT_TRUE(logs.has(big5("處理子視窗 MDIForm4"), 0));
    EXPECT_TRUE(logs.has(big5("Close Child Forms 完成"), 0));
}

// Neither a file without sections nor a missing file reaches the step that closes children.
TEST_F(Groups, AFileWithoutSectionsChangesNothing)
{
    auto *w = open<TestWindow>(105);
    writeFileBytes(dir + "empty.ini", "");
    WindowGroupStore::LoadWindowGroup(dir + "empty.ini", *this);
    WindowGroupStore::LoadWindowGroup(dir + "missing.ini", *this);
    EXPECT_EQ(closeCalls, 0);
    EXPECT_EQ(w->closes, 0);
}

TEST_F(Groups, MenuCommandsSaveListAndOpenGroups)
{
    QMenu menu;
    for (int i = 0; i < WindowGroupStore::FixedMenuItems; ++i)
        menu.addAction(QString("fixed%1").arg(i));
    std::vector<std::string> opened;
    // The store calls this with a group's name when its menu item is triggered; the test records
    // the name and opens the group.
    store.setMenu(&menu, [&](const std::string &name) {
        opened.push_back(name);
        store.OpenGroupFromMenu(name, *this);
    });

    std::string typed = big5("早盤");
    int dialogs = 0;
    // The scripted dialog types the current value of typed and presses save. setRunner returns the
    // previous runner, which is put back at the end.
    auto old = TVQRDiaBox::setRunner([&](VQRIniModel &m) {
        ++dialogs;
        m.Activate();
        m.EdFN = typed;
        m.BtSSClick();
    });
    // No child window at all, or only the message log that a group never
    // holds: nothing to save, no dialog, no menu item.
    store.mnuWinGrpClick(*this, dir);
    open<TestWindow>(9999);
    store.mnuWinGrpClick(*this, dir);
    ASSERT_EQ(boxes.count(), 2);
    for (const auto &box : boxes.shown()) {
        EXPECT_EQ(box.request.kind, MsgKind::Error);
        EXPECT_EQ(box.request.text, QString::fromUtf8("無任何子視窗開啟,無法儲存視窗組合！"));
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(store.List().empty());
    EXPECT_EQ(menu.actions().size(), WindowGroupStore::FixedMenuItems);
    EXPECT_FALSE(ProfileChanged);

    open<TestWindow>(105);
    store.mnuWinGrpClick(*this, dir);
    // A QAction text treats & as a mnemonic marker, so the item for B&B must read B&&B to show a
    // literal ampersand.
    typed = "B&B";
    store.mnuWinGrpClick(*this, dir);
    EXPECT_TRUE(ProfileChanged);
    ASSERT_EQ(store.List().size(), 2u);
    ASSERT_EQ(menu.actions().size(), WindowGroupStore::FixedMenuItems + 2);
    EXPECT_EQ(menu.actions()[8]->text(), QString::fromUtf8("早盤"));
    EXPECT_EQ(menu.actions()[9]->text(), "B&&B");

    // The menu item opens its group: the query window comes back.
    for (Form *f : Form::mdiChildren())
        f->Close();
    flushDeletes();
    menu.actions()[8]->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], big5("早盤"));
    ASSERT_EQ(Form::mdiChildren().size(), 1);
    EXPECT_EQ(Form::mdiChildren()[0]->Tag(), 105);

    // Deleting rebuilds the list and the menu.
    ProfileChanged = false;
    // The script picks B&B in the dialog and confirms. The store then rebuilds its list and its
    // menu down to the one remaining group.
    TVQRDiaBox::setRunner([&](VQRIniModel &m) {
        m.Activate();
        m.EdFN = "B&B";
        m.BtSSClick();
        m.btClClick();
    });
    store.mnuDelWinGrpClick(dir);
    EXPECT_TRUE(ProfileChanged);
    EXPECT_EQ(store.List().size(), 1u);
    EXPECT_EQ(menu.actions().size(), WindowGroupStore::FixedMenuItems + 1);
    TVQRDiaBox::setRunner(old);
}

// Saving over a group whose new file cannot be written (a folder at its
// name, a full disk) keeps the old group whole: its file, its index entry and
// its menu item, which lays it out again; the dealer is told which file, and
// the number stays used up. Once the fault is gone the save replaces it.
TEST_F(Groups, AGroupSavedOverAnotherStaysWholeWhenTheNewFileCannotBeWritten)
{
    const struct {
        const char *fault;
        bool folder; // else a full disk; either once the dialog closed
    } rows[] = {{"folder", true}, {"disk", false}};
    // The size limit exists only from inside the dialog runner until just after the save, so it
    // hits the group's file and nothing written earlier.
    std::optional<FileSizeLimit> disk;
    bool fillDisk = false, plantFolder = false;
    // The real dialog: the name typed, Enter; once it closed, the disk fills
    // or a folder comes at the new file's name (a number whose name is taken
    // when the dialog opens is never handed out).
    struct RunnerBack {
        TVQRDiaBox::Runner old;
        ~RunnerBack() { TVQRDiaBox::setRunner(old); }
    } back{TVQRDiaBox::setRunner([&](VQRIniModel &m) {
        TVQRINIFORM form(m);
        ASSERT_TRUE(m.Activate());
        QTest::keyClicks(form.EdFN, "G1");
        QTest::keyClick(&form, Qt::Key_Return);
        // Faults are planted only after Enter has closed the dialog. The name check therefore
        // passes, and only the write of the new file (ResultPath, 00000002.ini here) fails.
        if (fillDisk)
            disk.emplace(64); // a few keys fit, not the group
        if (plantFolder)
            QDir().mkpath(QString::fromStdString(m.ResultPath()));
    })};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fault);
        // A fresh folder per row restarts the numbering, so the first save is 00000001.ini.
        const std::string user = tmp.path(std::string(row.fault) + "/");
        QDir().mkpath(QString::fromStdString(user));
        open<TestWindow>(105);
        store.mnuWinGrpClick(*this, user);
        const std::string index = user + "VQRSETUP.ini", first = user + "00000001.ini";
        const std::string entry = IniFile(index).readString("VQR", "VQRFORMG1", "");
        const std::string group = readFileBytes(first);
        ASSERT_NE(group.find("TAG=105"), std::string::npos);

        open<TestWindow>(98);
        const std::string second = user + "00000002.ini";
        plantFolder = row.folder;
        fillDisk = !row.folder;
        boxes.clear();
        // Answers the overwrite question that saving under the existing name G1 raises.
        boxes.answer(mrYes);
        store.mnuWinGrpClick(*this, user);
        disk.reset();
        fillDisk = plantFolder = false;

        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.shown()[0].request.text, QString::fromUtf8("檔名已存在！是否覆蓋原檔案？"));
        EXPECT_EQ(boxes.shown().back().request.kind, MsgKind::Error);
        EXPECT_TRUE(boxes.lastText().contains(QString::fromStdString(second)))
            << boxes.lastText().toStdString();
        EXPECT_EQ(readFileBytes(first), group);
        EXPECT_EQ(IniFile(index).readString("VQR", "VQRFORMG1", ""), entry);
        // The failed save used up number 2, so the next one handed out is 00000003.
        EXPECT_EQ(IniFile(index).readString("CONTROL", "seq_no", ""), "00000003");
        QStringList left =
            QDir(QString::fromStdString(user))
                .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        left.sort();
        // In the folder row the planted directory remains under the new file's name; the full disk
        // leaves no partial file behind.
        EXPECT_EQ(left.join(",").toStdString(), row.folder
                                                    ? "00000001.ini,00000002.ini,VQRSETUP.ini"
                                                    : "00000001.ini,VQRSETUP.ini");
        ASSERT_EQ(store.List().size(), 1u);
        created.clear();
        // Opening G1 still recreates 105, which proves the index entry kept pointing at the old
        // file.
        store.OpenGroupFromMenu("G1", *this);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].first, "105");

        // Without the fault the new group replaces the old one.
        open<TestWindow>(98);
        boxes.answer(mrYes);
        store.mnuWinGrpClick(*this, user);
        const std::string third = user + "00000003.ini";
        const std::string v = IniFile(index).readString("VQR", "VQRFORMG1", "");
        // The path is the value's last comma-separated field. After a successful save it names
        // 00000003.ini, and the replaced 00000001.ini is deleted.
        EXPECT_EQ(v.substr(v.rfind(',') + 1), third);
        EXPECT_NE(readFileBytes(third).find("TAG=98"), std::string::npos);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
        for (Form *f : Form::mdiChildren())
            f->Close();
        flushDeletes();
    }
}

// The index travels in the profile from another data folder of the dealer:
// a group of the menu lays out this folder's file of that name, never the
// other folder's, which exists too.
TEST_F(Groups, TheMenuOpensThisFoldersFileWhereTheIndexNamesAnotherFolder)
{
    // The other folder holds a different group (tag 98) under the same file name. Getting 105
    // shows that only the file name from the index is used, looked up in this folder.
    const std::string other = tmp.path("B/Users/dealer1/");
    QDir().mkpath(QString::fromStdString(other));
    writeFileBytes(other + "00000001.ini", "[MDIForm0]\r\nTAG=98\r\nSTATE=2\r\n");
    writeFileBytes(dir + "00000001.ini", "[MDIForm0]\r\nTAG=105\r\nSTATE=2\r\n");
    writeFileBytes(dir + "VQRSETUP.ini", "[VQR]\r\nVQRFORMg2=g2,d," + other + "00000001.ini\r\n");
    store.GetMDIFrmBox1(dir + "VQRSETUP.ini");
    store.OpenGroupFromMenu("g2", *this);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].first, "105");
}

TEST_F(Groups, ListSkipsValuesWithoutAComma)
{
    // A value without a comma is skipped. A value with one comma gives a group with an empty path,
    // as c,only shows.
    writeFileBytes(dir + "VQRSETUP.ini",
                   "[CONTROL]\r\nseq_no=00000004\r\n[VQR]\r\nVQRFORMa=a,d,/p/1.ini\r\n"
                   "VQRFORMb=nocomma\r\nVQRFORMc=c,only\r\n");
    store.GetMDIFrmBox1(dir + "VQRSETUP.ini");
    ASSERT_EQ(store.List().size(), 2u);
    EXPECT_EQ(store.List()[0].Path, "/p/1.ini");
    EXPECT_EQ(store.List()[1].Name, "c");
    EXPECT_EQ(store.List()[1].Path, "");
}

} // namespace
