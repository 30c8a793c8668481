// Two data folders of one dealer on one machine: the window-group index
// comes back into the second folder with the profile, naming the first
// folder's files. The second folder's groups are its own files: opening
// lays out its own file (not the first folder's, which the dealer changed
// there since), deleting removes its own file, and what goes up at the
// logout names no file that stayed behind.
#include "DealerFolders.h"

#include <QMdiSubWindow>

using namespace korz;
using namespace korztest;

namespace
{

class WindowGroupsAcrossFolders : public DealerFolders
{
  protected:
    // The dialog of a menu command, answered with the group's name.
    void groupCommand(const char *item, const std::string &name)
    {
        auto old = TVQRDiaBox::setRunner([&](VQRIniModel &m) {
            m.Activate();
            m.EdFN = name;
            m.BtSSClick();
            if (!m.Closed()) // deleting keeps the dialog open
                m.btClClick();
        });
        main->MenuItem(item)->trigger();
        TVQRDiaBox::setRunner(old);
        flushDeletes();
    }

};

TEST_F(WindowGroupsAcrossFolders, TheSecondFoldersGroupsAreItsOwnFiles)
{
    // The first folder saves g2 (one window, normal) and sends it up.
    logInDealer();
    (new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)")))->Show();
    saveGroup("g2");
    const std::string firstFile = users(program) + "/00000001.ini";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(firstFile)));
    logOut();

    // The second folder gets it with the profile: its index names the first
    // folder's file.
    restartOn(second);
    logInDealer();
    const std::string ownFile = users(second) + "/00000001.ini";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(ownFile))) << logText();
    ASSERT_NE(readFileBytes(users(second) + "/VQRSETUP.ini").find(firstFile), std::string::npos);
    // Meanwhile the first folder's file holds another layout.
    writeFileBytes(firstFile, "[MDIForm0]\r\nTAG=102\r\nSTATE=1\r\n");

    for (Form *f : Form::mdiChildren())
        if (f->Tag() == 102)
            f->Close();
    flushDeletes();
    groupCommand("mnuScreen", "g2");
    Form *laidOut = nullptr;
    for (Form *f : Form::mdiChildren())
        if (f->Tag() == 102)
            laidOut = f;
    ASSERT_NE(laidOut, nullptr);
    EXPECT_EQ(laidOut->WindowState(), Form::State::Normal) << "the first folder's layout";

    // Deleting removes the second folder's own file, and the first folder's
    // file stays where it is.
    groupCommand("mnuDelWinGrp", "g2");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ownFile)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(firstFile)));
    logOut();
    EXPECT_EQ(archiveFiles(storedProfile("dealer1")).count("00000001.ini"), 0u)
        << "the deleted group's file travels on";
}

} // namespace
