#pragma once
// Driving the real main window against a korzgw without a test framework,
// for the end-to-end tests and the benchmarks alike: the FIX settings that
// point a program folder at a korzgw, the login window once it is open, and
// waiting on the event loop.
#include "GatewayFixture.h"
#include "ProgramFolder.h"
#include "core/login/TfrmLogin.h"
#include "platform/widgets/Form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <string>

namespace korztest
{

inline void writeGatewayFixIni(const ProgramFolder &program, const Gateway &gw)
{
    writeFileBytes(program.ini(), "[FIX]\r\nmsgSenderID=KORZT011\r\nfileSenderID=KORZT013\r\n"
                                  "msgHost=127.0.0.1\r\nmsgPort=" +
                                      std::to_string(gw.msgPort()) +
                                      "\r\nFilePort=" + std::to_string(gw.filePort()) + "\r\n");
}

inline korz::TfrmLogin *loginWindow()
{
    for (korz::Form *f : korz::Form::mdiChildren())
        if (auto *l = qobject_cast<korz::TfrmLogin *>(f))
            return l;
    return nullptr;
}

// Processes events as they come, asleep between them, until done() holds;
// false after ms milliseconds. What changes without an event of this thread
// (korzgw's files, its control's answers) is looked at on a tick of 20 ms.
// The bound is generous: a loaded machine (CI's two cores running the other
// tests) can take seconds for a login, and a condition that holds returns at
// once.
inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(20);
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// Types a dealer into the login window once it opens and sends the login;
// false when no login window came.
inline bool sendLogin(const char *firm = "0001", const char *user = "dealer1",
                      const char *password = "pass1111")
{
    if (!waitFor([] { return loginWindow() != nullptr; }, 5000))
        return false;
    korz::TfrmLogin *login = loginWindow();
    login->cboBrokerID->setEditText(QString::fromLatin1(firm));
    login->txtUserID->setText(QString::fromLatin1(user));
    login->txtPassword->setText(QString::fromLatin1(password));
    login->cmdLoginClick();
    return true;
}

} // namespace korztest
