#include "core/session/TFIXMSG.h"

#include "core/session/LibraryMsgConnection.h"
#include "core/session/LibrarySettingLimit.h"
#include "core/session/TPollingThread.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <thread>

namespace korz
{

std::string connectCodeText(int code)
{
    switch (code) {
    case 0:
        return "Connected";
    case 1:
        return big5("FIX 無法連線：Gateway ip/port 錯誤或 Gateway 未啟動");
    case 3:
        return big5("FIX 無法連線：錯誤的 TargetID");
    case 6:
        return big5("FIX 無法連線：HeartBeat 值設太小");
    case 7:
        return big5("FIX 無法連線：系統記憶體不足");
    case 8:
        return big5("FIX 無法連線：無法初始化FIX");
    case 9:
        return big5("FIX 無法連線：非法 IP");
    case 10:
    case 11:
        return big5("FIX 無法連線：請檢查 Sender ID 參數");
    case 12:
        return big5("FIX 無法連線：加密方式不符");
    case 13:
        return big5("無法建立 Gateway/Msg 連線 ErrorCode=0");
    case -2015:
        // The gateway answered the Logon with a Logout: with korzgw, a number
        // below the one it expects, as when another data folder logged in on
        // this terminal today.
        return big5("FIX 無法連線: -2015：Gateway 以登出回覆登入，多半是今天的序號不符："
                    "另一個資料夾今天已用此終端機登入過。請重設 Gateway 上此終端機今天的序號"
                    "（korzgw：korzgw-ctl 控制埠 reset 終端機代號）後再登入。");
    default:
        return big5("FIX 無法連線: ") + std::to_string(code);
    }
}

TFIXMSG::TFIXMSG(QObject *owner)
    : QObject(owner), Connector(libraryMsgConnector), queues_(std::make_shared<MsgQueues>()),
      sliceTimer_(new QTimer(this))
{
    sliceTimer_->setSingleShot(true);
    connect(sliceTimer_, &QTimer::timeout, this, [this] { receiveData(); });
    MsgName = {{"01", "F"},  {"02", "L"},  {"03", "Q"},  {"04", "T"},  {"05", "C"},  {"06", "I"},
               {"07", "D"},  {"08", "P"},  {"09", "K"},  {"10", "Y"},  {"11", "IQ"}, {"13", "CO"},
               {"14", "CT"}, {"30", "BC"}, {"31", "BQ"}, {"32", "BM"}, {"33", "BA"}, {"34", "CN"}};
}

// The handle is left to its owner, as the library's own teardown expects.
TFIXMSG::~TFIXMSG()
{
    thread_.reset();
}

MsgConnectSettings TFIXMSG::ConnectSettings() const
{
    MsgConnectSettings s;
    s.SenderID = SenderID;
    s.TargetID = TargetID;
    s.BasePath = BasePath;
    s.Host = Host;
    s.Profile = Profile;
    s.EncodeKey = EncodeKey;
    s.Port = Port;
    s.heartbeat = heartbeat;
    return s;
}

std::shared_ptr<MsgConnection> TFIXMSG::Open(const MsgConnector &connector,
                                             const MsgConnectSettings &settings, int &ErrorCode)
{
    ErrorCode = 0;
    try {
        if (connector)
            return connector(settings, ErrorCode);
    } catch (const std::exception &) {
    }
    return nullptr;
}

bool TFIXMSG::CheckSettings()
{
    const std::string overlong = overlongSettingText({{"SenderID", SenderID},
                                                      {"TargetID", TargetID},
                                                      {"BasePath", BasePath},
                                                      {"Host", Host},
                                                      {"Profile", Profile},
                                                      {"EncodeKey", EncodeKey}});
    if (overlong.empty())
        return true;
    ErrorCode_ = kSettingTooLong;
    Description_ = overlong;
    return false;
}

int TFIXMSG::Connect()
{
    if (thread_)
        return 0;
    if (!CheckSettings())
        return ErrorCode_;
    int code = 0;
    std::shared_ptr<MsgConnection> connection = Open(Connector, ConnectSettings(), code);
    return Attach(std::move(connection), code);
}

int TFIXMSG::Attach(std::shared_ptr<MsgConnection> connection, int ErrorCode)
{
    if (thread_) {
        if (connection)
            connection->disconnect();
        return 0;
    }
    ErrorCode_ = ErrorCode;
    if (ErrorCode_ == 0 && !connection)
        ErrorCode_ = 13;
    Description_ = connectCodeText(ErrorCode_);
    if (ErrorCode_ != 0) {
        if (connection)
            connection->disconnect();
        return ErrorCode_;
    }
    connection_ = connection;
    {
        std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
        queues_->errors.clear();
    }
    // Stands in for the hidden window: the thread's news is handled in the
    // event loop, in the order it was posted.
    QPointer<TFIXMSG> self(this);
    auto post = [self](void (TFIXMSG::*handler)()) {
        return [self, handler] {
            QMetaObject::invokeMethod(
                self.data(),
                [self, handler] {
                    if (self)
                        (self.data()->*handler)();
                },
                Qt::QueuedConnection);
        };
    };
    // Records: the thread posts one event, which starts the slice timer;
    // no other is posted until the slice has begun.
    std::shared_ptr<MsgQueues> queues = queues_;
    auto postData = [self, queues] {
        if (!queues->dataPosted.exchange(true))
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->startSlice();
                },
                Qt::QueuedConnection);
    };
    queues_->dataPosted = false;
    thread_ = std::make_unique<TPollingThread>(connection_, queues_, MsgName, PInterval, postData,
                                               post(&TFIXMSG::receiveError));
    thread_->start();
    Connected_ = true;
    dispatch_ = true;
    return 0;
}

int TFIXMSG::Disconnect()
{
    if (thread_) {
        thread_->stop();
        thread_.reset();
    }
    if (!connection_)
        return -1;
    std::shared_ptr<MsgConnection> connection = std::move(connection_);
    int rc;
    try {
        rc = connection->disconnect();
    } catch (const std::exception &) {
        rc = -4;
    }
    // Errors of a channel that is gone are not reported again, and records
    // still held for it belong to a session that has ended: a later login
    // must not take them for its own answers.
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
        queues_->errors.clear();
        dropped = queues_->received.size();
        queues_->received.clear();
        queues_->starved = false;
    }
    if (dropped > 0)
        appLog(big5("訊息通道：斷線時捨棄 ") + std::to_string(dropped) + big5(" 筆已收到的記錄"));
    {
        std::lock_guard<std::mutex> lock(queues_->SendLock);
        queues_->send.clear();
        queues_->handed = queues_->queued; // the dropped lines are done with
    }
    Connected_ = false;
    return rc;
}

void TFIXMSG::Send(const std::string &Line)
{
    if (!thread_)
        return;
    {
        std::lock_guard<std::mutex> lock(queues_->SendLock);
        queues_->send.push_back(Line);
        ++queues_->queued;
        queues_->lineWaiting = true;
    }
    // The line leaves now, not after the thread's pause.
    queues_->wake();
}

bool TFIXMSG::WaitSent(int ms)
{
    unsigned long long target;
    {
        std::lock_guard<std::mutex> lock(queues_->SendLock);
        target = queues_->queued;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(queues_->SendLock);
            if (queues_->handed >= target)
                return true;
        }
        if (!thread_ || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void TFIXMSG::SetDispatch(bool On)
{
    dispatch_ = false;
    const unsigned long long turn = ++dispatchTurn_;
    if (!On)
        return;
    // One line at a time: a line that arrives while a handler waits (a box)
    // joins the queue's end and is handed out here in its order. Taking the
    // whole queue at once left such a line held until some later line's
    // arrival fetched it.
    for (;;) {
        std::string line;
        if (!queues_->takeReceived(line))
            break;
        if (OnReceiveData)
            handOut([&] { OnReceiveData(line); });
        // A handler switched dispatch itself (held again, or released it).
        if (turn != dispatchTurn_)
            return;
    }
    dispatch_ = true;
}

void TFIXMSG::PopReceived(std::string &Line)
{
    std::string line;
    if (queues_->takeReceived(line))
        Line = std::move(line);
}

size_t TFIXMSG::Waiting() const
{
    std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
    return queues_->received.size();
}

void TFIXMSG::handOut(const std::function<void()> &call)
{
    // Converted once: every record is handed out here.
    static const std::string kFailed = big5("訊息通道的處理失敗");
    guarded(kFailed, call);
}

void TFIXMSG::startSlice()
{
    if (!sliceTimer_->isActive())
        sliceTimer_->start(0);
}

// Hands out the records in their order for at most DispatchSliceMs; what is
// left goes on at the next slice. Slices run from a timer, so that the
// event loop's other timers fire between any two of them (a posted event
// per slice let them fire only after every second one or later).
void TFIXMSG::receiveData()
{
    // Cleared first: a record that comes while these are handed out posts
    // again, so none waits without a slice to come.
    queues_->dataPosted = false;
    if (!OnReceiveData || !dispatch_)
        return;
    QPointer<TFIXMSG> self(this);
    const unsigned long long turn = dispatchTurn_;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DispatchSliceMs);
    std::string line;
    while (queues_->takeReceived(line)) {
        handOut([&] { OnReceiveData(line); });
        // A handler switched dispatch (SetDispatch hands out what it
        // releases) or ended the component.
        if (!self || turn != dispatchTurn_ || !dispatch_ || !OnReceiveData)
            return;
        if (std::chrono::steady_clock::now() >= until) {
            if (Waiting() > 0 && !queues_->dataPosted.exchange(true))
                startSlice();
            return;
        }
    }
}

void TFIXMSG::receiveError()
{
    std::string text;
    bool got = false;
    {
        std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
        if (!queues_->errors.empty()) {
            text = std::move(queues_->errors.front());
            queues_->errors.pop_front();
            got = true;
        }
    }
    // Only an error of the live channel counts; it is reported once and ends
    // the channel.
    if (!got || !connection_)
        return;
    if (OnReceiveError)
        handOut([&] { OnReceiveError(text); });
    Disconnect();
    Connected_ = false;
}

} // namespace korz
