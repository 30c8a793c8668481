/*
 * Two steps both receive exports share: finding a raw FIX message's MsgType, and a readiness poll
 * of at most 1 ms.
 */
#include "fix/clirecv.h"

#include <errno.h>
#include <poll.h>
#include <string.h>

int getFixMsgTypeFromFixMsg(const char *msg, int msgLen, char *type)
{
    type[0] = '\0';
    // The SOH in front of "35=" is required: "\x01" "35=A\x01" gives "A" with length 1, while a
    // message starting with "35=" itself is not matched.
    for (int i = 0; i + 4 <= msgLen; ++i) {
        if (msg[i] != '\x01' || memcmp(msg + i + 1, "35=", 3) != 0)
            continue;
        int from = i + 4;
        int end = from;
        while (end < msgLen && msg[end] != '\x01')
            ++end;
        // A value with no closing SOH inside msgLen counts as no field.
        if (end >= msgLen)
            return -1;
        int len = end - from;
        if (len > 31)
            len = 31;
        memcpy(type, msg + from, (size_t)len);
        type[len] = '\0';
        return len;
    }
    return -1;
}

int cliWaitReadable(int fd, int *errnum)
{
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        int rc = poll(&p, 1, 1);
        if (rc == 0)
            return 0;
        if (rc < 0) {
            // An interrupted wait is polled again rather than reported.
            if (errno == EINTR || errno == EINPROGRESS)
                continue;
            *errnum = errno;
            return -2;
        }
        return p.revents != 0 ? 1 : -3;
    }
}
