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
    // korzgw answers a login twice: "0000", then "1000" with the login kind.
    // The hook comes after the channels connected, so the first answer may
    // have passed before it; the second always comes through it.
    auto loginReplies = [&] {
        std::vector<std::string> r;
        for (const std::string &line : received)
            if (line.size() >= 24 && GetFunCode(line.substr(2)) == "0202")
                r.push_back(line);
        return r;
    };
    QElapsedTimer t;
    t.start();
    while ((loginReplies().empty() || loginReplies().back().substr(20, 4) != "1000") &&
           t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::vector<std::string> replies = loginReplies();
    ASSERT_FALSE(replies.empty());
    ASSERT_LE(replies.size(), 2u);
    for (const std::string &reply : replies) {
        EXPECT_EQ(reply.substr(0, 2), "02");
        EXPECT_EQ(reply.substr(6, 8), "VQR     ");
    }
    EXPECT_EQ(replies.back().substr(20, 4), "1000");
    if (replies.size() == 2) {
        EXPECT_EQ(replies.front().substr(20, 4), "0000");
    }
    EXPECT_FALSE(main->tmrLogin->Enabled());
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_TRUE(main->DisconnectFix());
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ends.count, 0);
}
