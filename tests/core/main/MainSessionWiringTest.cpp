// The main window hands its requests, received records and file completions
// to the login set-up and the record dispatcher, and shows what they decide.
#include "CoreTestSupport.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginTable.h"
#include "core/main/TMainSession.h"
#include "core/objects/TUserData.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Timer.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>

using namespace korz;

TEST(MainSessionWiring, RequestsRecordsAndMenusReachTheMainWindow)
{
    korztest::ProgramFolder program;
    ScriptedMessageBoxes boxes;
    auto main = std::make_unique<TfrmMain>(program.folders);
    ASSERT_FALSE(main->StartupEnded());
    QCoreApplication::sendPostedEvents();
    auto recorder = std::make_unique<korztest::LogRecorder>();
    korztest::LogRecorder &log = *recorder;

    // Deal notices shift through the status panels.
    SendMessage(main->Handle(), WM_CHILDREQUEST, cmDealNotice, big5("買進 FRA"));
    SendMessage(main->Handle(), WM_CHILDREQUEST, cmDealNotice, big5("賣出 IRS"));
    EXPECT_EQ(main->PanelText(0), QString::fromUtf8("賣出 IRS"));
    EXPECT_EQ(main->PanelText(1), QString::fromUtf8("買進 FRA"));

    // Before a login every record but the login reply is dropped.
    main->DispatchHostRecord("0590" + std::string("00000000") + "093000" + "0000" + "3");
    EXPECT_TRUE(log.contains(big5("收到 ")));

    // The second login reply builds the rate-index menus and their colours.
    korztest::writeFileBytes(plixAP->GetSystemDataDir() + "korzfrate", "01Taibor\r\n02X\r\n");
    main->LoggedIn = true;
    main->DispatchHostRecord("0202" + std::string("0000 VQR") + "093000" + "1000" + "N");
    EXPECT_EQ(UserData->LoginKind, "N");
    QMenu *quotes = main->Menu().menu("mnuFraQuote");
    ASSERT_NE(quotes, nullptr);
    QStringList captions;
    for (QAction *a : quotes->actions())
        captions << a->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Taibor")));
    EXPECT_TRUE(captions.contains(QStringLiteral("X")));
    EXPECT_EQ(main->ColorTable.at("X"), "$0031CAEA,clBlack");
    EXPECT_TRUE(main->Timer999->Enabled());
    EXPECT_TRUE(log.contains(big5("送出 ") + "F21==>020121"));

    // The host's link loss leaves the partial-function menus.
    main->DispatchHostRecord("0298" + std::string("00000000") + "093000" + "0000");
    EXPECT_EQ(main->LoginState, 1);
    EXPECT_TRUE(main->Menu().isEnabled("mnuFraTransactionQuery"));
    EXPECT_FALSE(main->Menu().isEnabled("mnuFraQuote"));
    EXPECT_EQ(boxes.count(), 1);
    recorder.reset(); // while the message log it hands back to still lives
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
