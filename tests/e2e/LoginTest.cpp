#include "GatewayFixture.h"
#include "MainWindowLogin.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/TfrmLogin.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "core/text/TextHelpers.h"
#include "platform/Timer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace korz;

TEST(LoginAgainstGateway, FirstLoginReplyReachesTheReceiveEvent)
{
    korztest::NoonTimeZone noon;
    korztest::Gateway gw;
    ASSERT_TRUE(gw.ok()) << gw.error();
    korztest::ProgramFolder program;
    korztest::writeGatewayFixIni(program, gw);
    ScriptedMessageBoxes boxes;
    korztest::TerminateCounter ends;
    auto main = std::make_unique<TfrmMain>(program.folders);
    main->LoginSendDelayMs = 0;
    main->Show();
    QCoreApplication::sendPostedEvents();
    TfrmLogin *login = korztest::loginWindow();
    ASSERT_NE(login, nullptr);

    login->cboBrokerID->setEditText(QStringLiteral("0001"));
    login->txtUserID->setText(QStringLiteral("dealer1"));
    login->txtPassword->setText(QStringLiteral("pass1111"));
    login->cmdLoginClick();
    ASSERT_TRUE(korztest::waitFor([&] { return !main->Connecting(); }));
    ASSERT_TRUE(main->FixMsg->Connected()) << boxes.lastText().toStdString();
    ASSERT_TRUE(main->FixFile->Connected());

    std::vector<std::string> received;
    const TNotifyReceiveData bound = main->FixMsg->OnReceiveData;
    ASSERT_TRUE(bound);
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        received.push_back(line);
        bound(line);
    };
    QElapsedTimer t;
    t.start();
    while (received.empty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(received.empty());
    const std::string first = received[0];
    ASSERT_GE(first.size(), 24u);
    EXPECT_EQ(first.substr(0, 2), "02");
    EXPECT_EQ(GetFunCode(first.substr(2)), "0202");
    EXPECT_EQ(first.substr(6, 8), "VQR     ");
    EXPECT_EQ(first.substr(20, 4), "0000");
    EXPECT_FALSE(main->tmrLogin->Enabled());
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_TRUE(main->DisconnectFix());
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ends.count, 0);
}
