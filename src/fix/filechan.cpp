#include "fix/filechan.h"

#include <stdio.h>
#include <string.h>

#include "fix/fixreader.h"
#include "ut/log.h"

namespace
{

// The file server's connection as the frame reader sees it: lines to the
// default log, named by host and port.
struct FileChan {
    char prefix[40];
    fixRdChan_t c;
    explicit FileChan(const fileCliHdl *h)
    {
        snprintf(prefix, sizeof prefix, "%s(%d) ", h->host, h->port);
        c = {h->sock, NULL, prefix, FILE_TIMEOUT * 1000LL, 0, NULL};
    }
};

} // namespace

int fileReadMsg(fileCliHdl *h, char *out, int size)
{
    if (size < 1)
        return -2005;
    FileChan ch(h);
    int n = fixRdRead(&ch.c, &h->session.rbuf, out, size, 0);
    if (n > 0)
        logMsgHead(out);
    else if (n < 0 && n != -2005)
        dlogErr("%sfileReadMsg, fileMustReadSome failure, rc(%d)\n", ch.prefix, n);
    return n;
}

int filePending(const fileCliHdl *h)
{
    return h->session.rbuf.pending || h->session.rbuf.partialSince;
}

void fileBufReset(fileCliHdl *h)
{
    FileChan ch(h);
    fixRdReset(&ch.c, &h->session.rbuf);
}

void logMsgHead(const char *msg)
{
    const char *f = strstr(msg, "\x01"
                                "52=");
    if (!f) {
        dlogErr("msg lack SendingTime(52)\n");
        return;
    }
    const char *end = strchr(f + 1, '\x01');
    if (!end) {
        dlogErr("SendingTime(52) field lack <SOH> as an ending.\n");
        return;
    }
    // A download's chunks come in bursts: their lines reach the file once a
    // burst has been taken (fileCliRecv flushes when nothing more is in hand).
    dlogMsgLater("%s %s %.*s\n", ">", "recv", (int)(end - msg + 1), msg);
}
