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

    // The channels are connected first and the hook bound before the login
    // goes out: a login on connected channels binds no events of its own, so
    // both of korzgw's answers ("0000", then "1000" with the login kind)
    // come through the hook, however the threads are scheduled.
    ASSERT_TRUE(main->ConnectFix(0)) << boxes.lastText().toStdString();
    ASSERT_TRUE(main->FixFile->Connected());
    std::vector<std::string> received;
    const TNotifyReceiveData bound = main->FixMsg->OnReceiveData;
    ASSERT_TRUE(bound);
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        received.push_back(line);
        bound(line);
    };
    auto loginReplies = [&] {
        std::vector<std::string> r;
        for (const std::string &line : received)
            if (line.size() >= 24 && GetFunCode(line.substr(2)) == "0202")
                r.push_back(line);
        return r;
    };
    login->cboBrokerID->setEditText(QStringLiteral("0001"));
    login->txtUserID->setText(QStringLiteral("dealer1"));
    login->txtPassword->setText(QStringLiteral("pass1111"));
    login->cmdLoginClick();
    ASSERT_TRUE(korztest::waitFor([&] { return loginReplies().size() >= 2; }));
    const std::vector<std::string> replies = loginReplies();
    ASSERT_EQ(replies.size(), 2u);
    for (const std::string &reply : replies) {
        EXPECT_EQ(reply.substr(0, 2), "02");
        EXPECT_EQ(reply.substr(6, 8), "VQR     ");
    }
    EXPECT_EQ(replies.front().substr(20, 4), "0000");
    EXPECT_EQ(replies.back().substr(20, 4), "1000");
    EXPECT_FALSE(main->tmrLogin->Enabled());
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_TRUE(main->DisconnectFix());
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ends.count, 0);
}
