#pragma once
// What the main-window login tests share: the FIX settings that point a
// program folder at a korzgw, and the login window once it is open.
#include "GatewayFixture.h"
#include "ProgramFolder.h"
#include "TfrmLogin.h"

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

} // namespace korztest
