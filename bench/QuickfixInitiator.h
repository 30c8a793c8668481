#pragma once
// The QuickFIX initiator a bench puts beside the library's session: one FIX
// 4.3 session on loopback, all day, heartbeats every 30 s, its store and log
// as files of the bench's folder. Only what differs is given.
#include <sstream>
#include <string>

namespace korzbench
{

inline std::string quickfixInitiatorIni(int port, const std::string &store, const std::string &log,
                                        const std::string &sender, const std::string &target,
                                        const std::string &more = std::string())
{
    std::stringstream ini;
    ini << "[DEFAULT]\nConnectionType=initiator\nSocketConnectHost=127.0.0.1\n"
        << "SocketConnectPort=" << port << "\nHeartBtInt=30\nReconnectInterval=1\n"
        << "SocketNodelay=Y\nStartTime=00:00:00\nEndTime=00:00:00\n"
        << "UseLocalTime=Y\nUseDataDictionary=N\nCheckLatency=N\n"
        << more << "FileStorePath=" << store << "\nFileLogPath=" << log << "\n"
        << "[SESSION]\nBeginString=FIX.4.3\nSenderCompID=" << sender << "\nTargetCompID=" << target
        << "\n";
    return ini.str();
}

} // namespace korzbench
