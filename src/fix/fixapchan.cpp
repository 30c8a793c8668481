#include "fix/fixapchan.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include "fix/fixcheck.h"
#include "ut/log.h"
#include "ut/sock.h"
#include "ut/uclock.h"

namespace
{

// Exactly n bytes, waiting for each part: n, 0 at an end of stream, -1.
int readExact(int fd, char *buf, int n)
{
    int got = 0;
    while (got < n) {
        ssize_t r = recv(fd, buf + got, (size_t)(n - got), 0);
        if (r > 0) {
            got += (int)r;
            continue;
        }
        if (r == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) < 0 && errno != EINTR)
            return -1;
    }
    return n;
}

// Reads and drops n bytes: 0, or -1.
int skipBytes(int fd, int n)
{
    char tmp[4096];
    while (n > 0) {
        int part = n < (int)sizeof tmp ? n : (int)sizeof tmp;
        if (readExact(fd, tmp, part) != part)
            return -1;
        n -= part;
    }
    return 0;
}

void outErr(fixs_t *s, const char *text)
{
    logErr(s->log, "FixSend, %s", text);
    printf("[ERR] %s", text);
}

} // namespace

int fixApSend(int fd, const char *msg, int len)
{
    if (fd < 0 || len < 0)
        return -2006;
    std::string frame(4 + (size_t)len, '\0');
    int32_t n = len;
    memcpy(&frame[0], &n, 4);
    memcpy(&frame[4], msg, (size_t)len);
    return writen(fd, frame.data(), (int)frame.size()) == (int)frame.size() ? len : -2006;
}

int fixApRecv(fixs_t *s, int fd, char *buf)
{
    int32_t len = 0;
    if (readExact(fd, (char *)&len, 4) != 4) {
        logErr(s->log, "Failed to read data from apin %d\n", errno);
        return -2006;
    }
    if (len > FIX_AP_MAX_FRAME || len < 0) {
        logErr(s->log, "aplen(%d) > %d\n", len, FIX_AP_MAX_FRAME - 1);
        return -2005;
    }
    if (len == 0 || readExact(fd, buf, len) != len) {
        logErr(s->log, "Failed to read data from apin %d\n", errno);
        return -2006;
    }
    if (buf[len - 1] == '\0')
        len--;
    buf[len] = '\0';
    return len;
}

int fixReadAP(fixs_t *s, char *buf, int size)
{
    int32_t len = 0;
    ssize_t r = recv(s->apfd, &len, 4, MSG_PEEK | MSG_DONTWAIT);
    if (r == 0) {
        logErr(s->log, "connection broken by engine\n");
        return -2006;
    }
    if (r < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            uSleepMs(2);
            return 0;
        }
        logErr(s->log, "Failed to invoke fixReadAP(len) %d %s\n", errno, logErrText(errno));
        return -2006;
    }
    if (readExact(s->apfd, (char *)&len, 4) != 4 || len < 0) {
        logErr(s->log, "Failed to invoke fixReadAP(len) %d %s\n", errno, logErrText(errno));
        return -2006;
    }
    if (len + 1 > size) {
        logErr(s->log, "msg size(%d) from engine cannot be stored to AP buffer size(%d)\n", len,
               size);
        return skipBytes(s->apfd, len) == 0 ? -2005 : -2006;
    }
    if (readExact(s->apfd, buf, len) != len) {
        logErr(s->log, "Failed to invoke fixReadAP(data) %d %s\n", errno, logErrText(errno));
        return -2006;
    }
    buf[len] = '\0';
    return len;
}

int fixCheckOutMsg(fixs_t *s, const char *msg, int len)
{
    if (len < 5 || strncmp(msg, "8=FIX", 5) != 0) {
        outErr(s, "invalid BeginString(8) field\n");
        return -2016;
    }
    const char *soh1 = (const char *)memchr(msg, '\x01', (size_t)len);
    const char *bl = nullptr;
    for (const char *p = msg; p + 3 <= msg + len; p++)
        if (p[0] == '\x01' && p[1] == '9' && p[2] == '=') {
            bl = p;
            break;
        }
    if (!bl) {
        logErr(s->log, "lack BodyLength(9)\n");
        printf("lack BodyLength(9)\n");
        return -2016;
    }
    if (bl != soh1) {
        outErr(s, "invalid msg data between BeginString(8) and BodyLength(9)\n");
        return -2016;
    }
    const char *end = (const char *)memchr(bl + 3, '\x01', (size_t)(msg + len - (bl + 3)));
    int body = fixAtoi(bl + 3);
    int actual = end ? len - (int)(end - msg) - 8 : -1;
    if (!end || body != actual) {
        char text[96];
        snprintf(text, sizeof text, "BodyLength=%d not match the actual msg length=%d\n", body,
                 actual);
        outErr(s, text);
        return -2016;
    }
    if (!fixCheckSumOk(msg, len)) {
        outErr(s, "invalid checksum\n");
        return -2016;
    }
    return 0;
}
