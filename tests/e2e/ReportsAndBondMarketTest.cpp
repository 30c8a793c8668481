// The report window and the bond market display against korzgw: a user with
// the report right downloads the reports of a weekday into its folder and
// the spreadsheet command (a stand-in that notes its file) is started on the
// generator and the dated workbook; a dealer's bond market display shows
// korzgw's sample market and a change pushed with "bond-spot".
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBondMarket.h"
#include "admin/TfrmReports.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

using namespace korz;
using korztest::waitFor;

namespace
{

class ReportsAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        MainWindowAtGateway::SetUp();
    }
    void TearDown() override
    {
        MainWindowAtGateway::TearDown();
        if (previousDataDir)
            AppFolders::current().setDataDir(*previousDataDir);
    }
    // The spreadsheet command: a script that writes the file it was given.
    std::string standInSpreadsheet()
    {
        const std::string noted = program.root() + "opened.txt";
        const std::string script = program.root() + "sheet.sh";
        QFile f(QString::fromStdString(script));
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + noted + "'\n").c_str());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The spreadsheet command is read from the process's own program ini.
        previousDataDir = AppFolders::current().dataDir();
        QDir().mkpath(QString::fromStdString(program.root() + "sheet/"));
        AppFolders::current().setDataDir(program.root() + "sheet/");
        IniFile(AppFolders::current().programIniPath())
            .writeString("COMMON", "SpreadsheetCommand", script);
        return noted;
    }
    std::optional<std::string> previousDataDir;

    static std::string fileText(const std::string &path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

} // namespace

TEST_F(ReportsAtGateway, AWeekdaysReportsAreDownloadedAndOpened)
{
    const std::string noted = standInSpreadsheet();
    logIn("0002", "backoff2", "back2222");
    TfrmReports *w = openFromMenu<TfrmReports>("mnuReport");
    ASSERT_NE(w, nullptr) << logText();
    ReportsEngine &e = w->engine();
    // Today's exchange ends first (a weekend has no reports: its box).
    ASSERT_TRUE(waitFor([&] { return e.controlsEnabled(); })) << logText();

    // Wednesday through the weekday list.
    w->cboWeek->setCurrentIndex(3);
    w->cboWeekClick();
    ASSERT_TRUE(waitFor([&] { return e.controlsEnabled() && !e.rows().empty(); }))
        << logText() << korztest::readFileBytes(gw().root() + "korzgw.log");
    const std::string folder = plixAP->GetReportsDir() + "3/";
    ASSERT_EQ(e.rows().size(), 4u);
    const char *const states[] = {"完成", "失敗", "完成", "完成"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ReportsEngine::stateText(e.rows()[i].state), std::string(states[i])) << i;
    EXPECT_EQ(e.rows()[0].title, big5("每日交易彙總表"));
    EXPECT_EQ(fileText(folder + "KORZ104.data"),
              "date,product,quotes,firms\n20240508,FRA,48,6\n20240508,IRS,21,4\n");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "KORZ101.data")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "KORZ103.data")));

    // "製作" on a report and "開啟" on the dated workbook start the command.
    const std::string generator = program.bin() + "KORZGen.xls";
    QFile(QString::fromStdString(generator)).open(QIODevice::WriteOnly);
    e.btnOpenClick(0);
    const std::string dated =
        folder + "KORZ" + Clock::today().toString("yyyyMMdd").toStdString() + ".xls";
    QFile(QString::fromStdString(dated)).open(QIODevice::WriteOnly);
    e.btnExcelClick();
    // Each opening is a process of its own: they may write in either order.
    const std::string both[2] = {generator + "\n" + dated + "\n", dated + "\n" + generator + "\n"};
    ASSERT_TRUE(waitFor([&] {
        const std::string text = fileText(noted);
        return text == both[0] || text == both[1];
    })) << fileText(noted)
        << boxes.lastText().toStdString();
}

TEST_F(ReportsAtGateway, TheBondMarketFollowsKorzgw)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmBondMarket *w = openFromMenu<TfrmBondMarket>("N5");
    ASSERT_NE(w, nullptr) << logText();
    MarketBoardEngine &e = w->engine();
    ASSERT_TRUE(waitFor([&] { return e.rowCount() == 6; })) << logText();
    EXPECT_EQ(e.rows()[2],
              (std::vector<std::string>{"", "A140101", "1.5100", "1.5250", "1.4980", "15.0"}));
    EXPECT_EQ(e.rows()[5], (std::vector<std::string>{"", "A140104", "-", "-", "-", "-"}));
    EXPECT_EQ(gw().gw.command("bond-spot A140104 1.53 1.49 1.52 160000"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return e.rows()[5][2] == "1.520"; })) << logText();
    EXPECT_EQ(e.rows()[5],
              (std::vector<std::string>{"", "A140104", "1.520", "1.530", "1.490", "16.0"}));
}
