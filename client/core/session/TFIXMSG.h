#pragma once
// The client's message channel to the gateway: lines queued for sending,
// records and channel errors raised on the user-interface thread, records held
// while dispatch is off.
#include "core/session/MsgConnection.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QTimer;

namespace korz
{

class TPollingThread;
struct MsgQueues;

using TNotifyReceiveData = std::function<void(const std::string &sData)>;
using TNotifyReceiveError = std::function<void(const std::string &Description)>;

// The Description of a connect result code (Big5).
std::string connectCodeText(int code);

class TFIXMSG : public QObject
{
    Q_OBJECT
  public:
    explicit TFIXMSG(QObject *owner = nullptr);
    ~TFIXMSG() override;

    std::string SenderID = "SenderID";
    std::string TargetID = "MsgSvr";
    std::string Host = "127.0.0.1";
    int Port = 11188;
    int heartbeat = 6;
    std::string BasePath = "FixMsgLog";
    std::string Profile = "razarav.ini";
    std::string EncodeKey;
    int PInterval = 10;
    std::map<std::string, std::string> MsgName;
    TNotifyReceiveData OnReceiveData;
    TNotifyReceiveError OnReceiveError;

    // How the channel is opened (default: through the library; empty: Connect
    // reports 13).
    MsgConnector Connector;

    // A text setting longer than the library takes: refused before the
    // library is called, Description names it.
    static constexpr int kSettingTooLong = 14;

    int ErrorCode() const { return ErrorCode_; }
    const std::string &Description() const { return Description_; }
    bool Connected() const { return Connected_; }

    int Connect();
    // Refuses a text setting longer than the library takes (it would cut it):
    // false with ErrorCode kSettingTooLong and a Description that names it.
    bool CheckSettings();
    // Connect in two halves, for a caller that opens the channel on another
    // thread (the open waits for the gateway's logon answer): the settings
    // Connect opens with, the open itself (any thread, ErrorCode as the
    // library sets it), and taking over what it gave (this thread; Connect's
    // result; a channel that is up already keeps its connection).
    MsgConnectSettings ConnectSettings() const;
    static std::shared_ptr<MsgConnection> Open(const MsgConnector &connector,
                                               const MsgConnectSettings &settings, int &ErrorCode);
    int Attach(std::shared_ptr<MsgConnection> connection, int ErrorCode);
    int Disconnect();
    void Send(const std::string &Line);
    // Waits until the polling thread has handed every line queued so far to
    // the library, at most ms; true when it did.
    bool WaitSent(int ms);
    void SetDispatch(bool On);
    void PopReceived(std::string &Line);
    // Records received and not yet handed out (held while dispatch is off).
    size_t Waiting() const;

    // The longest one slice of the event loop hands out records; what is
    // left goes on in the next slice, after the loop's other work.
    int DispatchSliceMs = 8;

  private:
    void startSlice();
    void receiveData();
    void receiveError();
    void handOut(const std::function<void()> &call);

    int ErrorCode_ = 0;
    std::string Description_;
    bool Connected_ = false;
    bool dispatch_ = false;
    unsigned long long dispatchTurn_ = 0; // SetDispatch calls so far
    std::shared_ptr<MsgQueues> queues_;
    std::shared_ptr<MsgConnection> connection_;
    std::unique_ptr<TPollingThread> thread_;
    QTimer *sliceTimer_;
};

} // namespace korz
