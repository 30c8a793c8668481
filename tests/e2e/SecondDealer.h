#pragma once
// Another dealer's program on a terminal of korzgw, through the library's
// message channel: it logs in, sends its desk records and keeps what it gets
// (as function code/ErrorCode, and whole), for the trades of the window under
// test against a quote of another firm.
#include "MainWindowLogin.h"
#include "core/session/TFIXMSG.h"
#include "core/text/HostRecord.h"

#include <algorithm>
#include <string>
#include <vector>

namespace korztest
{

class SecondDealer
{
  public:
    SecondDealer(Gateway &gw, const char *sender, const std::string &folder)
    {
        msg.SenderID = sender;
        msg.TargetID = "korzMsgSvr";
        msg.Host = "127.0.0.1";
        msg.Port = gw.msgPort();
        msg.heartbeat = 30;
        msg.BasePath = folder;
        msg.Profile = Gateway::sourceData() + "/ziravor.ini";
        msg.PInterval = 5;
        // The record names of every desk, as the main window gives them.
        msg.MsgName.clear();
        for (const korz::HostRecord::MsgClass &c : korz::HostRecord::MsgNameTable())
            msg.MsgName[c.Digits] = c.Letters;
        msg.OnReceiveData = [this](const std::string &l) {
            records.push_back(l.size() < 2 ? l : l.substr(2));
        };
        msg.OnReceiveError = [this](const std::string &e) { errors.push_back(e); };
    }
    ~SecondDealer() { msg.Disconnect(); }
    SecondDealer(const SecondDealer &) = delete;
    SecondDealer &operator=(const SecondDealer &) = delete;

    bool logIn(const std::string &user, const std::string &password, const std::string &firm)
    {
        const std::string pad = user + std::string(8 - user.size(), ' ') + password +
                                std::string(8 - password.size(), ' ');
        if (msg.Connect() != 0)
            return false;
        msg.Send("020201VQR     1015000000" + pad + firm + "02100");
        return waitFor([this] { return records.size() >= 2; });
    }
    void send(const std::string &record) { msg.Send("02" + record); }
    int countOf(const std::string &codeAndError) const
    {
        return int(std::count_if(records.begin(), records.end(), [&](const std::string &r) {
            return r.size() >= 22 && r.substr(0, 4) + "/" + r.substr(18, 4) == codeAndError;
        }));
    }
    korz::TFIXMSG msg;
    std::vector<std::string> records, errors;
};

} // namespace korztest
