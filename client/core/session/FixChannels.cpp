/*
 * Connects and disconnects the login's message and file channels. ReadFixSettings must fill
 * FixSettings first, since every connect takes the hosts, ports, senders and folder from it. A
 * connect runs in three steps: PrepareOpen sets up both components, writes the session ini and
 * logs; OpenBoth does the blocking open, touching only an Opening; FinishOpen attaches the
 * results, logs and records failure_. ConnectFix runs the three steps in sequence, while
 * ConnectFixInBackground runs OpenBoth on opener_'s thread. After a failed connect, CloseHalfOpen
 * drops a message channel left without its file channel.
 */
#include "core/session/FixChannels.h"

#include "core/objects/TplixAP.h"
#include "core/session/FixIniSection.h"
#include "core/session/LibraryRefusal.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CoreText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"
#include "platform/FileLookup.h"

#include <QDir>

namespace korz
{

// If the description already starts with the prefix, it is returned unchanged; otherwise the
// prefix with its colon is put in front.
std::string MsgConnectFailureLine(const std::string &description)
{
    const std::string said = big5("FIX 無法連線");
    if (description.compare(0, said.size(), said) == 0)
        return description;
    return big5("FIX 無法連線：") + description;
}

FixChannels::FixChannels(TFIXMSG &msg, TFIXFILE &file, std::string iniPath, std::string profile,
                         std::string logDir)
    : msg_(msg), file_(file), iniPath_(std::move(iniPath)), profile_(std::move(profile)),
      logDir_(std::move(logDir))
{
}

bool FixChannels::ReadFixSettings()
{
    const FixIniSection section(pathForWriting(iniPath_));
    FixConnectionSettings s = section.Read();
    // BasePath and Profile are always replaced by logDir_ + "FIX" and the given profile and
    // written back. HeartBeat is written back as read, so a missing key gets its default into the
    // file. FileHost is not needed for the result.
    s.BasePath = logDir_ + "FIX";
    section.WriteKey(&FixConnectionSettings::BasePath, s.BasePath);
    s.Profile = profile_;
    section.WriteKey(&FixConnectionSettings::Profile, s.Profile);
    section.WriteKey(&FixConnectionSettings::HeartBeat, s.HeartBeat);
    FixSettings = s;
    return !s.msgSenderID.empty() && !s.fileSenderID.empty() && !s.msgHost.empty();
}

std::string FixChannels::TerminalText() const
{
    // Drops the last character of msgSenderID; an empty ID leaves only the prefix.
    std::string id = FixSettings.msgSenderID;
    if (!id.empty())
        id.pop_back();
    return big5("終端機：") + id;
}

std::string FixChannels::ConnectionFolder(int serverIndex) const
{
    // Example: BasePath "/var/log/FIX", msgSenderID "AB12" and server 2 give
    // "/var/log/FIX_AB12_2".
    return FixSettings.BasePath + "_" + FixSettings.msgSenderID + "_" + std::to_string(serverIndex);
}

// What the open takes to its thread and brings back.
struct FixChannels::Opening {
    MsgConnector msgConnector;
    MsgConnectSettings msgSettings;
    FileConnector fileConnector;
    FileConnectSettings fileSettings;
    std::shared_ptr<MsgConnection> msg;
    // The library's connect code; FinishOpen hands it to Attach with the handle.
    int msgCode = 0;
    bool msgRefused = false; // a setting longer than the library takes
    bool fileRefused = false;
    std::shared_ptr<FileConnection> file;
    // The file the library refused when a channel did not open, as the log
    // says it; empty when that was not why.
    std::string msgFileRefused;
    std::string fileFileRefused;
};

bool FixChannels::ConnectFix(int serverIndex)
{
    // A connected message channel counts as success without the file channel being checked.
    if (msg_.Connected())
        return true;
    if (OpenFixChannels(FixSettings.msgHost, serverIndex))
        return true;
    // Runs only after a failed open, so a message channel that did connect is closed again.
    CloseHalfOpen();
    return false;
}

bool FixChannels::ConnectFixInBackground(int serverIndex, std::function<void(bool)> done)
{
    // While an open is under way, this returns false and done is never called.
    if (opener_.Running())
        return false;
    if (msg_.Connected()) {
        if (done)
            done(true);
        return true;
    }
    // PrepareOpen runs here on the calling thread, so the components' settings and the first log
    // lines come before the thread starts. The shared Opening is what the worker fills and the
    // completion reads.
    auto o = std::make_shared<Opening>(PrepareOpen(FixSettings.msgHost, serverIndex));
    return opener_.Start([o] { OpenBoth(*o); },
                         [this, o, done = std::move(done)] {
                             const bool ok = FinishOpen(*o);
                             if (!ok)
                                 CloseHalfOpen();
                             if (done)
                                 done(ok);
                         });
}

void FixChannels::CloseHalfOpen()
{
    // Nothing to close when the message channel never came up.
    if (!msg_.Connected())
        return;
    if (msg_.Disconnect() == 0)
        appLog(big5("與 Gateway/Msg 中斷連線"), 0);
    else
        appLog(big5("與 Gateway/Msg 中斷失敗"), 2);
}

bool FixChannels::OpenFixChannels(const std::string &host, int serverIndex)
{
    Opening o = PrepareOpen(host, serverIndex);
    OpenBoth(o);
    return FinishOpen(o);
}

FixChannels::Opening FixChannels::PrepareOpen(const std::string &host, int serverIndex)
{
    const FixConnectionSettings &s = FixSettings;
    const std::string folder = ConnectionFolder(serverIndex);
    // A HeartBeat text that is not a whole number gives FallbackHeartBeat, 10, at this point.
    const int heartbeat = FixIniSection::HeartBeatSeconds(s.HeartBeat);
    msg_.BasePath = folder;
    msg_.Profile = s.Profile;
    msg_.SenderID = s.msgSenderID;
    msg_.Host = host;
    // The configured port, or the default, plus 1000 for each server index; for example 21188 for
    // server 2 gives 23188.
    msg_.Port = FixIniSection::MsgPort(s.msgPort, serverIndex);
    msg_.heartbeat = heartbeat;
    msg_.PInterval = MsgPTime;
    msg_.TargetID = kMsgTargetID;
    // Its result is not checked: a failure is logged there, and the connect still goes ahead.
    WriteSessionIni(folder);
    appLog("Version= " + VersionCaption, 0);
    appLog("Fix Connecting P=" + std::to_string(MsgPTime) + "  H=" + std::to_string(heartbeat), 0);

    file_.SenderID = s.fileSenderID;
    file_.Host = host;
    file_.Port = FixIniSection::FilePort(s.FilePort, serverIndex);
    file_.BasePath = folder;
    file_.Profile = s.Profile;
    file_.TargetID = kFileTargetID;

    Opening o;
    // A setting the library would cut is refused before anything is opened.
    o.msgRefused = !msg_.CheckSettings();
    o.fileRefused = !file_.CheckSettings();
    // Connectors and settings are copied into the Opening, so the thread that opens reads nothing
    // from msg_ or file_.
    o.msgConnector = msg_.Connector;
    o.msgSettings = msg_.ConnectSettings();
    o.fileConnector = file_.Connector;
    o.fileSettings = file_.ConnectSettings();
    return o;
}

void FixChannels::OpenBoth(Opening &o)
{
    // The file channel is opened only after the message channel opened with code 0.
    if (o.msgRefused)
        return;
    o.msg = TFIXMSG::Open(o.msgConnector, o.msgSettings, o.msgCode);
    // Asked on the thread that connected, right after the connect.
    if (!o.msg || o.msgCode != 0) {
        // LibraryRefusedFile reports the calling thread's last connect, so it must be asked here,
        // on the thread that opened.
        o.msgFileRefused = LibraryRefusedFile();
        return;
    }
    if (o.fileRefused)
        return;
    o.file = TFIXFILE::Open(o.fileConnector, o.fileSettings);
    if (!o.file)
        o.fileFileRefused = LibraryRefusedFile();
}

bool FixChannels::FinishOpen(Opening &o)
{
    // Cleared first, so a connect that succeeds leaves FailureText empty.
    failure_.clear();
    if (o.msgRefused || msg_.Attach(std::move(o.msg), o.msgCode) != 0) {
        failure_ =
            MsgConnectFailureLine(o.msgFileRefused.empty() ? msg_.Description() : o.msgFileRefused);
        appLog(failure_, 1);
        return false;
    }
    appLog(big5("與 Gateway/Msg 完成連線"), 0);
    // Runs as soon as the message channel is attached, even when the file channel then fails.
    if (onMessageConnected)
        onMessageConnected();
    if (o.fileRefused || file_.Attach(std::move(o.file)) != 0) {
        failure_ = big5("FIX FILE 無法連線：") +
                   (o.fileFileRefused.empty() ? file_.Description() : o.fileFileRefused);
        appLog(failure_, 1);
        return false;
    }
    appLog(big5("與 Gateway/File 完成連線"), 0);
    return true;
}

bool FixChannels::WriteSessionIni(const std::string &folder)
{
    const QString dir = QString::fromStdString(folder);
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        appLog(ClientFiles::cannot(ClientFiles::Act::CreateFolder, folder), 1);
        return false;
    }
    const std::string path = folder + "/" + kMsgTargetID + ".ini";
    // A plain file at its name may have been edited by hand: it stays. The
    // library takes only a plain file, so anything else is replaced by name:
    // a link by the values it led to, a FIFO or a device by the defaults.
    if (ClientFiles::File(path, false).ok())
        return true;
    std::string bytes;
    const ClientFiles::Read read = ClientFiles::readFile(path, bytes);
    if (read == ClientFiles::Read::Failed)
        return false; // unreadable, to the library as well, which names it
    // Any read result other than Ok or Failed gets the default settings.
    if (read != ClientFiles::Read::Ok)
        bytes = "[CLIENT]\r\nLogSendAPMsg = N\r\nLogBody = N\r\nLogHBT = 2\r\n";
    std::string error;
    // The atomic write replaces whatever stands at the name with a plain file.
    if (ClientFiles::writeAtomically(ClientFiles::Written::SessionIni, path, bytes, &error))
        return true;
    appLog(error, 1);
    return false;
}

bool FixChannels::DisconnectFix()
{
    // Problems with the message channel are only logged; the result depends on the file channel
    // alone.
    if (!msg_.Connected()) {
        appLog(big5("與 Gateway/Msg 已中斷連線"), 0);
    } else if (msg_.Disconnect() != 0) {
        appLog(big5("與 Gateway/Msg 中斷失敗"), 2);
    } else {
        appLog(big5("與 Gateway/Msg 中斷連線"), 0);
    }
    if (file_.Disconnect() != 0) {
        appLog(big5("與 Gateway/File 中斷失敗"), 2);
        return false;
    }
    appLog(big5("與 Gateway/File 中斷連線"), 0);
    return true;
}

} // namespace korz
