// Exports of the file channel.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dllkorzclir.h"
#include "fix/bndconv.h"
#include "fix/clihdl.h"
#include "fix/clirecv.h"
#include "fix/cob2fix.h"
#include "fix/cobconv.h"
#include "fix/filechan.h"
#include "fix/fix2cob.h"
#include "fix/fixengine.h"
#include "ut/heap.h"
#include "ut/log.h"
#include "ut/prof.h"
#include "ut/sock.h"
#include "ut/ufile.h"
#include "ut/utdef.h"

static void cutCopy(char *dst, size_t width, const char *src)
{
    snprintf(dst, width, "%s", src ? src : "");
}

static void dropProfile(fileCliHdl *h)
{
    if (h->profArena)
        hpFree(h->profArena);
    h->prof = NULL;
    h->profArena = NULL;
}

// The channel converts every message with the profile file as it stands: the
// file is read again whenever it is not the one read last (another file,
// size or time), and otherwise what was read is used, instead of reading and
// parsing the whole file for each chunk of a download. A file that cannot be
// looked at is left to the file form of the reader, which says why.
static cobConv_t fileConv(fileCliHdl *h, bool look = true)
{
    cobConv_t cv = {COB_FILE_CHANNEL, NULL, h->profile, &h->session};
    // Messages that came in one read with the one before are converted as it
    // was: the file is looked at once a read of the socket.
    if (!look && h->prof) {
        cv.prof = h->prof;
        return cv;
    }
    struct stat st;
    if (stat(h->profile, &st) != 0) {
        dropProfile(h);
        return cv;
    }
    const int64_t mtimeNs = (int64_t)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    if (!h->prof || h->profDev != (int64_t)st.st_dev || h->profIno != (int64_t)st.st_ino ||
        h->profSize != (int64_t)st.st_size || h->profMtimeNs != mtimeNs) {
        dropProfile(h);
        prof_t *pf = NULL;
        heap_t *arena = NULL;
        if (profOpen(&pf, &arena, h->profile) != 0) {
            if (arena)
                hpFree(arena);
            return cv;
        }
        h->prof = pf;
        h->profArena = arena;
        h->profDev = (int64_t)st.st_dev;
        h->profIno = (int64_t)st.st_ino;
        h->profSize = (int64_t)st.st_size;
        h->profMtimeNs = mtimeNs;
    }
    cv.prof = h->prof;
    return cv;
}

static void fileHdlFree(fileCliHdl *h)
{
    dropProfile(h);
    if (h->session.magic == FIXS_MAGIC)
        fixRelease(&h->session);
    h->magic = FILE_CLI_FREED;
    free(h);
}

FIXAPI fileCliHdl *fileCliFixConn(const char *senderID, const char *targetID, const char *baseDir,
                                  const char *host, int port, int heartBtInt, const char *profile)
{
    (void)heartBtInt;
    fileCliHdl *h = (fileCliHdl *)calloc(1, sizeof *h);
    if (!h) {
        dlogErr("fileCliFixConn, malloc, system memory not enough!\n");
        return NULL;
    }
    h->sock = -1;
    // A file refused from here on ends the connect; the caller asks which.
    uFileForget();
    // The session only stamps 49, 56 and 34 (always 0) of the messages: it
    // is never connected.
    int rc = FixInitClient(senderID, targetID, baseDir, 43, NULL, &h->session);
    if (rc < 0) {
        dlogErr("filecliFixConn, FixInitClient, rc(%d)\n", rc);
        fileHdlFree(h);
        return NULL;
    }
    dlogMsg("=== DLL Version(20060529-v100)  ===\n");
    dlogMsg("========== initiate File Client for connecting to %s ==========\n", targetID);
    if (uFileRefusals() != 0) {
        fileHdlFree(h);
        return NULL;
    }
    cutCopy(h->host, sizeof h->host, host);
    h->port = port;
    cutCopy(h->profile, sizeof h->profile, profile);
    h->sock = host ? TCPConnect(host, port) : -1;
    if (h->sock < 0) {
        dlogErr("connect to %s, port %d, failed\n", host ? host : "", port);
        fileHdlFree(h);
        return NULL;
    }
    // A request's chunks and acknowledgements are small and alternate.
    if (setNoDelay(h->sock) != 0)
        dlogErr("fileCliFixConn, TCP_NODELAY failed (%d)\n", errno);
    int fl = fcntl(h->sock, F_GETFL, 0);
    if (fl < 0 || fcntl(h->sock, F_SETFL, fl | O_NONBLOCK) < 0) {
        dlogErr("fail to set socket to be non-blocking.\n");
        closeSocket(h->sock);
        fileHdlFree(h);
        return NULL;
    }
    h->magic = FILE_CLI_MAGIC;
    cliHdlOpen(h, CLI_HDL_FILE);
    return h;
}

FIXAPI int fileCliFixDisconn(fileCliHdl *h)
{
    if (!h) {
        dlogErr("fileCliFixDisconn, fileCliHdl is NULL.\n");
        return -1;
    }
    int was = cliHdlClose(h, CLI_HDL_FILE);
    if (was == CLI_HDL_CLOSED) {
        dlogErr("fileCliFixDisconn has been called more than once.\n");
        return -2;
    }
    if (was != CLI_HDL_OPEN || h->magic != FILE_CLI_MAGIC) {
        dlogErr("fileCliFixDisconn, fileCliHdl is not valid.\n");
        return -3;
    }
    // A transfer thread may wait in a read of this connection (a server that
    // stopped in the middle of a message): ending the connection wakes it,
    // and the handle goes once it has left.
    if (h->sock >= 0)
        shutdown(h->sock, SHUT_RDWR);
    cliHdlWaitIdle(h, CLI_HDL_FILE);
    fileBufReset(h);
    dlogFlush();
    if (h->sock >= 0)
        closeSocket(h->sock);
    h->sock = -1;
    fileHdlFree(h);
    return 0;
}

namespace
{

// Holds an open handle for one call: a disconnect on another thread waits
// until the call has left it.
class FileCall
{
  public:
    explicit FileCall(fileCliHdl *h)
        : h_(h), entered_(h && cliHdlEnter(h, CLI_HDL_FILE) == CLI_HDL_OPEN)
    {
    }
    ~FileCall()
    {
        if (entered_)
            cliHdlLeave(h_, CLI_HDL_FILE);
    }
    FileCall(const FileCall &) = delete;
    FileCall &operator=(const FileCall &) = delete;
    bool valid() const { return entered_ && h_->magic == FILE_CLI_MAGIC; }

  private:
    fileCliHdl *h_;
    bool entered_;
};

} // namespace

FIXAPI int fileCliSend(fileCliHdl *h, const char *msgName, int msgLen, const char *record)
{
    if (msgLen < 6 || !record) {
        dlogErr("fileCliSend, msg too short, msgLen(%d)!!!\n", msgLen);
        return -1;
    }
    char code[5];
    memcpy(code, record + 2, 4);
    code[4] = '\0';
    FileCall call(h);
    if (!call.valid()) {
        dlogErr("fileCliSend, fileCliHdl is not valid.\n");
        return -2;
    }
    const bndConvMap_t *entry = getBndConvEntry(BND_FILE_TABLE, BND_BY_FUNCID, code);
    if (!entry) {
        dlogErr("fileCliSend, getBndConvEntry, funcIdMsgType[%.4s]\n", code);
        return -3;
    }
    if (!msgName || strcmp(msgName, entry->msgName) != 0) {
        dlogErr("fileCliSend, msgName(%s) is not the msg name\n", msgName ? msgName : "(null)");
        return -4;
    }
    char msg[FILE_MAX_MSG];
    cobConv_t cv = fileConv(h);
    int len = cob2Fix(&cv, entry, msgLen, record, sizeof msg, msg);
    if (len <= 0) {
        dlogErr("fileCliSend, cob2Fix error. rc(%d)\n", len);
        return -5;
    }
    int nb = writen(h->sock, msg, len);
    if (nb != len) {
        dlogErr("fileCliSend, writen error. nb(%d) <> fixMsgLen(%d)\n", nb, len);
        return -6;
    }
    return 0;
}

FIXAPI int fileCliRecv(fileCliHdl *h, int bufSize, char *buf)
{
    FileCall call(h);
    if (!call.valid()) {
        dlogErr("fileCliRecv, fileCliHdl is not valid.\n");
        return -1;
    }
    const bool fresh = !filePending(h);
    if (fresh) {
        int err = 0;
        int rc = cliWaitReadable(h->sock, &err);
        if (rc == 0)
            return 0;
        if (rc == -2) {
            dlogErr("fileCliRecv, select, (%d) (%s)\n", err, logErrText(err));
            return -2;
        }
        if (rc == -3)
            return -3;
    }
    char msg[FILE_MAX_MSG];
    int len = fileReadMsg(h, msg, sizeof msg);
    // Garbage is no message: the call keeps its time as when nothing came.
    if (len == 0)
        return 0;
    if (len < 0) {
        dlogErr("fileCliRecv, fileReadMsg, rc(%d)\n", len);
        return -4;
    }
    // The burst taken: its "> recv" lines go to the file.
    if (!filePending(h))
        dlogFlush();
    char type[32];
    if (getFixMsgTypeFromFixMsg(msg, len, type) < 0) {
        dlogErr("fileCliRecv, getFixMsgTypeFromFixMsg, msg[%.*s]\n", len, msg);
        return -5;
    }
    const bndConvMap_t *entry = getBndConvEntry(BND_FILE_TABLE, BND_BY_MSGTYPE, type);
    if (!entry) {
        dlogErr("fileCliRecv, getBndConvEntry, msg[%.*s]\n", len, msg);
        return -6;
    }
    cobConv_t cv = fileConv(h, fresh);
    int rc = buf && bufSize > 0 ? fix2Cob(entry, buf, &cv, len, msg, bufSize) : -1;
    if (rc <= 0) {
        dlogErr("fileCliRecv, fix2Cob error. rc(%d)\n", rc);
        return -7;
    }
    return rc;
}
