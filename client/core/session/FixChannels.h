#pragma once
// The two channels of a login: section FIX of the program's ini file, the
// connection folder with the library's settings file, and connecting and
// disconnecting the message and file components at the message host.
#include "platform/BackgroundTask.h"

#include <functional>
#include <memory>
#include <string>

namespace korz
{

class TFIXFILE;
class TFIXMSG;

// The log line of a message channel that did not connect (Big5): "FIX 無法連線："
// and the channel's description, which for most codes says "FIX 無法連線"
// itself and then stands alone, so the words are never doubled.
std::string MsgConnectFailureLine(const std::string &description);

class FixChannels
{
  public:
    static constexpr const char *kMsgTargetID = "korzMsgSvr";
    static constexpr const char *kFileTargetID = "korzFileSvr";

    // iniPath: the program's ini file; profile: the record-layout profile's
    // copy that the library reads; logDir: the environment's log folder.
    FixChannels(TFIXMSG &msg, TFIXFILE &file, std::string iniPath, std::string profile,
                std::string logDir);

    // Reads section FIX into FixSettings (rewriting BasePath and Profile,
    // writing HeartBeat back). True when both sender identifiers and the
    // message host are set.
    bool ReadFixSettings();
    // "終端機：" + msgSenderID without its last character (Big5).
    std::string TerminalText() const;

    // BasePath + "_" + msgSenderID + "_" + server index.
    std::string ConnectionFolder(int serverIndex) const;

    // Connects both channels unless the message channel is up already. When
    // the file channel fails after the message channel connected, the message
    // channel is closed again, so the next attempt starts from nothing.
    bool ConnectFix(int serverIndex);
    // ConnectFix with the opening of both channels on a thread of its own:
    // the gateway may take seconds to answer (or never), and the window must
    // stay alive meanwhile. Settings, folder and log lines are as ConnectFix's,
    // in the same order; done(result) runs on this thread, from the event
    // loop, or at once when the message channel is up already. False (done
    // not called) while another connect is under way.
    bool ConnectFixInBackground(int serverIndex, std::function<void(bool)> done);
    bool Connecting() const { return opener_.Running(); }
    bool OpenFixChannels(const std::string &host, int serverIndex);
    // Creates the folder and the library's settings file where no plain
    // file stands at its name (a link's values are kept in a plain copy).
    bool WriteSessionIni(const std::string &folder);
    // Closes both channels; false when closing the file channel failed.
    bool DisconnectFix();
    // Why the last connect failed (Big5): the line it logged for the channel
    // that did not connect ("FIX 無法連線: -2002" within ten minutes of
    // midnight); empty after one that succeeded.
    const std::string &FailureText() const { return failure_; }

    int MsgPTime = 50;                        // the polling pause
    std::string VersionCaption;               // for the connect log line (Big5)
    std::function<void()> onMessageConnected; // the terminal panel again

  private:
    struct Opening;
    // OpenFixChannels in its three steps: settings and first log lines here,
    // the blocking open (any thread), the outcome taken over here.
    Opening PrepareOpen(const std::string &host, int serverIndex);
    static void OpenBoth(Opening &o);
    bool FinishOpen(Opening &o);
    // A message channel left open without its file channel would be taken
    // for a working pair by the next attempt.
    void CloseHalfOpen();

    TFIXMSG &msg_;
    TFIXFILE &file_;
    std::string iniPath_;
    std::string profile_;
    std::string logDir_;
    std::string failure_;
    BackgroundTask opener_; // last: waits for an open under way
};

} // namespace korz
