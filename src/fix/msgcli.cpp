// Exports of the message channel.
#include "fix/msgcli.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>

#include "dllkorzclir.h"
#include "fix/bndconv.h"
#include "fix/clihdl.h"
#include "fix/clirecv.h"
#include "fix/cob2fix.h"
#include "fix/cobconv.h"
#include "fix/fix2cob.h"
#include "fix/fixapchan.h"
#include "fix/fixapi.h"
#include "fix/fixengine.h"
#include "fix/passwordtags.h"
#include "ut/dir.h"
#include "ut/log.h"
#include "ut/uclock.h"
#include "ut/ufile.h"

namespace
{

// The busy word keeps the engine calls of different threads apart.
class Busy
{
  public:
    // Takes the busy word by swapping in 1 and looking at what was there: a 1 means another thread
    // holds it. The first 999 failed tries only yield; from then on each try sleeps 1 ms, so a
    // long hold does not keep a core spinning.
    explicit Busy(msgCliHdl *h) : h_(h)
    {
        // The other thread holds it for one engine call, a few microseconds:
        // it is asked for again at once, and only a long hold costs a pause.
        int tries = 0;
        // The acquire here pairs with the release in the destructor, so this thread sees
        // everything the previous holder's engine call wrote.
        while (__atomic_exchange_n(&h_->busy, 1, __ATOMIC_ACQUIRE) == 1) {
            if (++tries < 1000)
                std::this_thread::yield();
            else
                uSleepMs(1);
        }
    }
    ~Busy() { __atomic_store_n(&h_->busy, 0, __ATOMIC_RELEASE); }
    // Not copyable: a copy's destructor would clear the word a second time, letting another thread
    // in while this one still works.
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

  private:
    msgCliHdl *h_;
};

// Releases the profile arena, and the session only when its magic shows FixInitClient got far
// enough to mark it. The handle was built by placement new on calloc memory in msgCliFixConn, so
// its destructor is run by hand before the memory goes back to free.
void hdlFree(msgCliHdl *h)
{
    if (h->profArena)
        hpFree(h->profArena);
    if (h->session.magic == FIXS_MAGIC)
        fixRelease(&h->session);
    h->magic = MSG_CLI_FREED;
    h->~msgCliHdl();
    free(h);
}

// A handle counts as usable only when it is non-null, registered as an open message-channel
// handle, and carries the magic that msgCliFixConn sets after a successful connect.
bool hdlValid(msgCliHdl *h)
{
    return h && cliHdlState(h, CLI_HDL_MSG) == CLI_HDL_OPEN && h->magic == MSG_CLI_MAGIC;
}

// The conversion context for this handle's profile and session, as cob2Fix, fix2Cob and
// cobOpenLayout take it.
cobConv_t msgConv(msgCliHdl *h)
{
    cobConv_t cv = {COB_MSG_CHANNEL, h->prof, nullptr, &h->session};
    return cv;
}

// SystemID, FunCode, FormID, MsgTime and ErrorCode: the bytes every record
// begins with, none of them secret.
const int kRecordHeader = 24;

// The record as an error line may show it: the password columns of its
// layout starred out; without a layout to tell where a password may lie,
// everything behind the header.
std::string shownRecord(msgCliHdl *h, const bndConvMap_t *entry, int msgLen, const char *record)
{
    // The copy keeps the record's length. Without a usable layout, every byte after the header
    // becomes '*': with msgLen 40, bytes 24 to 39 become 16 stars.
    std::string shown(record, (size_t)msgLen);
    cobLayout_t layout;
    cobConv_t cv = msgConv(h);
    if (!entry || cobOpenLayout(&cv, entry->msgName, &layout) != 0) {
        if (msgLen > kRecordHeader)
            shown.replace(kRecordHeader, std::string::npos, (size_t)(msgLen - kRecordHeader), '*');
        return shown;
    }
    // Column ends are inclusive, and a column that runs past the record is clipped to its last
    // byte: a password column 30..37 in a 34-byte record stars bytes 30 to 33.
    for (int i = 0; i < layout.count; ++i) {
        const cobColDef_t &c = layout.col[i];
        if (!isPasswordTag(c.tag) || c.start >= msgLen)
            continue;
        int end = c.end < msgLen ? c.end : msgLen - 1;
        shown.replace((size_t)c.start, (size_t)(end - c.start + 1), (size_t)(end - c.start + 1),
                      '*');
    }
    return shown;
}

} // namespace

// Maps FixConnect's negative codes to the caller's small codes, with a log hint for each. The
// codes 7 and 8 are never returned here, because msgCliFixConn uses them for its own failures. An
// unlisted code is logged and handed back unchanged, so it stays negative.
int msgCliConnErrCode(int rc)
{
    switch (rc) {
    case -2009:
        dlogErr("Failed to create connection(errCode=%d)\n", rc);
        dlogErr("\t 1:Make sure 1: IP & Port are correct");
        dlogErr("\t 2: SenderCompID is correct and legal \n");
        dlogErr("\t 3: socket connect failed\n");
        return 1;
    case -2007:
        dlogErr("FixClient Connection Socket Error(errCode=%d)\n", rc);
        return 2;
    case -2027:
        dlogErr("FixInitClient TargetCompID invalid(errCode=%d)\n", rc);
        return 3;
    case -2020:
        dlogErr("FixClient Connection in wrong state(errCode=%d)\n", rc);
        return 4;
    case -2001:
        dlogErr("Logon Msg tags value error(errCode=%d)\n", rc);
        // Big5: "system time is off, check the other tags"
        dlogErr(
            "\x09\xa8t\xb2\xce\xa4w\xa4\xa3\xb9\xef\xae\xc9, \xbdT\xbb{\xa8\xe4\xbel tags \xad\xc8"
            "correct (ex:SenderCompID,TargetCompID..)\x0a");
        return 5;
    case -2026:
        dlogErr("FixClient Connection, HeartBeat is too small(errCode=%d)\n", rc);
        return 6;
    case -2011:
        dlogErr("FixClient Conenction, Failed to do read-write(errCode=%d)\n", rc);
        return 9;
    case -2021:
        dlogErr("FixClient Connection (Logon) rejected by server(errCode=%d)\n", rc);
        return 10;
    case -2029:
        dlogErr("FixClient Connection, Logon SenderCompID invalid(errCode=%d)\n", rc);
        return 11;
    case -2030:
        dlogErr("FixClient Connection,EncryptMethod Method invalid(errCode=%d)\n", rc);
        return 12;
    default:
        // Big5: "an error not yet listed"
        dlogErr("FixClient Connection,\xa9|\xa5\xbc\xa6"
                "C\xa4J\xaa\xba\xbf\xf9\xbb~Msg (errCode=%d)\x0a",
                rc);
        return rc;
    }
}

// Steps run in a fixed order: file refusals are cleared, the log path is set to
// baseDir/plog/targetID.dll, and the handle is allocated. Then come FixInitClient, the profile,
// and FixConnect. Any failure frees the partly built handle and returns null.
FIXAPI msgCliHdl *msgCliFixConn(const char *senderID, const char *targetID, const char *baseDir,
                                const char *host, int port, int heartBtInt, const char *profile,
                                int *errCode)
{
    // A file refused from here on ends the connect; the caller asks which.
    uFileForget();
    std::string logPath = std::string(baseDir ? baseDir : "") + U_PATH_SEP + "plog" + U_PATH_SEP +
                          (targetID ? targetID : "") + ".dll";
    dlogSetPath(logPath.c_str());
    dlogSetLevel(100);
    dlogMsg("===== DLL Version(20060529-v100) =====\n");
    void *mem = calloc(1, sizeof(msgCliHdl));
    if (!mem) {
        dlogErr("msgCliFixConn, malloc, system memory not enough!\n");
        if (errCode)
            *errCode = 7;
        return nullptr;
    }
    msgCliHdl *h = new (mem) msgCliHdl();
    int rc = FixInitClient(senderID, targetID, baseDir, 43, nullptr, &h->session);
    // The default log refused by its first line as well.
    if (rc == 0 && uFileRefusals() != 0)
        rc = FIX_FILE_REFUSED;
    if (rc < 0) {
        dlogErr("msgCliFixConn, FixInitClient, rc(%d)\n", rc);
        if (errCode)
            *errCode = 8;
        hdlFree(h);
        return nullptr;
    }
    if (!profile || profOpen(&h->prof, &h->profArena, profile) != 0) {
        dlogErr("fail to open %s\n", profile ? profile : "");
        hdlFree(h);
        return nullptr;
    }
    rc = FixConnect(&h->session, host, port, heartBtInt);
    if (rc < 0) {
        dlogErr("msgCliFixConn, FixConnect, rc(%d), host(%s) port(%d)\n", rc, host ? host : "",
                port);
        int code = msgCliConnErrCode(rc);
        if (errCode)
            *errCode = code;
        hdlFree(h);
        return nullptr;
    }
    // Magic and busy are set, and the handle is registered open, only after the connect succeeds.
    // Until then hdlValid refuses the handle.
    h->magic = MSG_CLI_MAGIC;
    h->busy = 0;
    if (errCode)
        *errCode = 0;
    cliHdlOpen(h, CLI_HDL_MSG);
    return h;
}

// cliHdlClose reports the state the handle was in. A second call gets -2, and a handle that was
// never opened gets -3. Otherwise the session is disconnected and the handle freed even when
// FixDisconnect fails, which returns -4.
FIXAPI int msgCliFixDisconn(msgCliHdl *h)
{
    if (!h) {
        dlogErr("msgCliFixDisconn, msgCliHdl is NULL.\n");
        return -1;
    }
    int was = cliHdlClose(h, CLI_HDL_MSG);
    if (was == CLI_HDL_CLOSED) {
        dlogErr("msgCliFixDisconn has been called more than once.\n");
        return -2;
    }
    if (was != CLI_HDL_OPEN || h->magic != MSG_CLI_MAGIC) {
        dlogErr("msgCliFixDisconn, msgCliHdl is not valid.\n");
        return -3;
    }
    int rc = FixDisconnect(&h->session);
    if (rc < 0) {
        dlogErr("msgCliFixDisconn, FixDisconnect, rc(%d)\n", rc);
        rc = -4;
    }
    hdlFree(h);
    return rc;
}

// The record must hold at least 6 bytes, because bytes 2 to 5 are the function code that selects
// the conversion entry. The length is checked before the handle.
FIXAPI int msgCliSend(msgCliHdl *h, const char *msgName, int msgLen, const char *record)
{
    if (msgLen < 6 || !record) {
        dlogErr("msgCliSend, msg too short, msgLen(%d)!!!\n", msgLen);
        return -1;
    }
    char code[5];
    memcpy(code, record + 2, 4);
    code[4] = '\0';
    if (!hdlValid(h)) {
        dlogErr("msgCliSend, msgCliHdl is not valid.\n");
        return -2;
    }
    const bndConvMap_t *entry = getBndConvEntry(BND_MSG_TABLE, BND_BY_FUNCID, code);
    if (!entry) {
        std::string shown = shownRecord(h, nullptr, msgLen, record);
        dlogErr("msgCliSend, getBndConvEntry, msg[%.*s]\n", msgLen, shown.data());
        return -3;
    }
    // The conversion entry comes from the record's own code, so the caller's msgName only confirms
    // it. A mismatch is refused rather than sent under the other layout.
    if (!msgName || strcmp(msgName, entry->msgName) != 0) {
        std::string shown = shownRecord(h, entry, msgLen, record);
        dlogErr("msgCliSend, msgName(%s) is not the msg name of msg[%.*s]\n",
                msgName ? msgName : "(null)", msgLen, shown.data());
        return -4;
    }
    // The session restamps and sends messages shorter than FIX_MAX_MSG (as
    // the gateway's are): a longer one is refused here, not dropped there.
    char msg[FIX_MAX_MSG];
    cobConv_t cv = msgConv(h);
    int len = cob2Fix(&cv, entry, msgLen, record, FIX_MAX_MSG - 1, msg);
    if (len <= 0) {
        dlogErr("msgCliSend, cob2Fix error. rc(%d)\n", len);
        return -5;
    }
    int rc;
    {
        // Only the engine call is serialised; the conversion above runs without the busy word.
        Busy busy(h);
        rc = FixSend(&h->session, len, msg);
    }
    if (rc < 0) {
        dlogErr("msgCliSend, FixSend error. rc(%d)\n", rc);
        return -6;
    }
    return 0;
}

// Returns 0 when nothing is there and a negative code for each failing step. A positive result is
// what fix2Cob returns for the record it converted into buf.
FIXAPI int msgCliRecv(msgCliHdl *h, int bufSize, char *buf)
{
    if (!hdlValid(h)) {
        dlogErr("msgCliRecv, msgCliHdl is not valid.\n");
        return -1;
    }
    int err = 0;
    int ready;
    {
        Busy busy(h);
        ready = fixApReady(&h->session);
    }
    // A message that an earlier read brought along is taken without a wait.
    if (!ready)
        ready = cliWaitReadable(h->session.apfd, &err);
    // cliWaitReadable's 0 (nothing there) and -3 go back to the caller as they are; -2 carries the
    // errno it filled in.
    if (ready == 0)
        return 0;
    if (ready == -2) {
        dlogErr("msgCliRecv, Failed to recv data because (%d) (%s)\n", err, logErrText(err));
        return -2;
    }
    if (ready == -3)
        return -3;
    char msg[FIX_MAX_MSG + 1];
    int len;
    {
        Busy busy(h);
        // The buffer holds FIX_MAX_MSG plus one byte, so a message of the largest size msgCliSend
        // allows still fits.
        len = FixRecv(&h->session, msg, sizeof msg);
    }
    if (len == 0)
        return 0;
    if (len < 0)
        return -4;
    char type[32];
    if (getFixMsgTypeFromFixMsg(msg, len, type) < 0) {
        dlogErr("msgCliRecv, getFixMsgTypeFromFixMsg, msg[%.*s]\n", len, msg);
        return -5;
    }
    const bndConvMap_t *entry = getBndConvEntry(BND_MSG_TABLE, BND_BY_MSGTYPE, type);
    if (!entry) {
        dlogErr("msgCliRecv, getBndConvEntry, msg[%.*s]\n", len, msg);
        return -6;
    }
    cobConv_t cv = msgConv(h);
    // A null buf or a size of 0 or less makes rc -1, so such a call ends in -7 after the message
    // has already been taken from the session.
    int rc = buf && bufSize > 0 ? fix2Cob(entry, buf, &cv, len, msg, bufSize) : -1;
    if (rc <= 0) {
        dlogErr("msgCliRecv, fix2Cob error. rc(%d)\n", rc);
        return -7;
    }
    return rc;
}

FIXAPI int msgCliRecvFd(msgCliHdl *h)
{
    if (!hdlValid(h)) {
        dlogErr("msgCliRecvFd, msgCliHdl is not valid.\n");
        return -1;
    }
    // The caller's end of the session's channel: readable when a message,
    // or the session's end, is there for msgCliRecv.
    return h->session.apfd;
}

// The handle is checked before the interval, so an invalid handle gives -2 whatever the interval
// is. Engine refusals come back as -3.
FIXAPI int msgCliAlterHB(msgCliHdl *h, int newHeartBtInt)
{
    if (!hdlValid(h)) {
        dlogErr("msgCliAlterHB, msgCliHdl is not valid.\n");
        return -2;
    }
    if (newHeartBtInt < 1) {
        dlogErr("msgCliAlterHB, newHeartBtInt(%d) <= 0\n", newHeartBtInt);
        return -1;
    }
    int rc;
    {
        Busy busy(h);
        // The interval change goes through the busy word like every other engine call, so it
        // cannot interleave with a send or receive on another thread.
        rc = FixAlterHB(&h->session, newHeartBtInt);
    }
    if (rc < 0) {
        dlogErr("msgCliAlterHB, FixAlterHB error. newHeartBtInt(%d), rc(%d)\n", newHeartBtInt, rc);
        return -3;
    }
    return 0;
}
