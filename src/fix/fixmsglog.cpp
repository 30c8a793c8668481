/*
 * Builds and writes the session log line for one FIX message. fixLogMsg picks a direction marker
 * and may skip application messages or plain heartbeats, depending on the session's logging
 * settings. It then writes either the whole text or, through fixStripBody, only the standard
 * header fields that follow MsgType. The line goes to the session log and, for role 1, also to the
 * console. The helpers search raw bytes with memmem, so the messages need not be NUL-terminated.
 */
#include "fix/fixmsglog.h"

#include <stdint.h>
#include <string.h>

#include "fix/fixcheck.h"

namespace
{

const char *findIn(const char *msg, int len, const char *needle)
{
    // A negative len is searched as an empty range, so every lookup of a non-empty needle returns
    // null.
    return (const char *)memmem(msg, len > 0 ? (size_t)len : 0, needle, strlen(needle));
}

// The value of "<SOH>tag=" copied into v (at most max characters), or null.
const char *valueOf(const char *msg, int len, const char *key, char *v, int max)
{
    const char *p = findIn(msg, len, key);
    if (!p)
        return nullptr;
    p += strlen(key);
    // room is the number of bytes left after the key, so the copy never reads past msg + len, even
    // when max is larger.
    int room = (int)(msg + len - p);
    return fixGetValue(v, p, room < max ? room : max);
}

// These are the header tags fixStripBody keeps after MsgType; the first field with any other tag
// ends the kept part.
bool headerTag(int tag)
{
    switch (tag) {
    case 49:
    case 56:
    case 115:
    case 128:
    case 34:
    case 43:
    case 97:
    case 52:
    case 57:
    case 122:
        return true;
    default:
        return false;
    }
}

int copyText(const char *msg, int len, char *out, int size)
{
    // At most size - 1 bytes are copied so the NUL always fits; with size 1 only the NUL is
    // written.
    int n = len < size - 1 ? len : size - 1;
    memcpy(out, msg, n);
    out[n] = '\0';
    return n;
}

} // namespace

char *fixStripBody(const char *msg, int len, char *out, int size)
{
    if (size < 1)
        return out;
    const char *b = findIn(msg, len, "8=FIX.");
    const char *t = b ? findIn(b, (int)(msg + len - b),
                               "\x01"
                               "35=")
                      : nullptr;
    // t points at the SOH before "35=", so t + 4 is the first character of MsgType's value and
    // typeEnd is the SOH that ends it.
    const char *typeEnd = t ? (const char *)memchr(t + 4, '\x01', msg + len - (t + 4)) : nullptr;
    // typeEnd - t == 5 means a one-character type, as in "\x0135=0\x01", where typeEnd is t + 5.
    // Such a message is kept whole when its type is an admin type, and so is a message with no
    // MsgType at all.
    if (!typeEnd || (typeEnd - t == 5 && isAdminMsgType(t + 4))) {
        copyText(msg, len, out, size);
        return out;
    }
    const char *p = typeEnd + 1;
    const char *end = msg + len;
    while (p < end) {
        int tag = 0;
        const char *q = p;
        while (q < end && *q >= '0' && *q <= '9' && q - p < 6)
            tag = tag * 10 + (*q++ - '0');
        // The scan stops at a field that is not up to 6 digits and '=', or not a header tag, and p
        // then marks where it starts. For "...35=D\x0149=A\x0111=X" the output ends with
        // "49=A\x01".
        if (q == p || (q < end && *q != '=') || !headerTag(tag))
            break;
        const char *soh = (const char *)memchr(q, '\x01', end - q);
        // A header field without a closing SOH keeps the rest of the message.
        if (!soh) {
            p = end;
            break;
        }
        p = soh + 1;
    }
    copyText(msg, (int)(p - msg), out, size);
    return out;
}

void fixLogMsg(fixs_t *s, int direction, const char *label, const char *msg, int len)
{
    const char *marker = direction == 1 ? "<" : direction == 2 ? ">" : direction == 10 ? "<R" : "?";
    void *arg = (void *)(intptr_t)direction;
    // With LogSendAPMsg 'N', sent, received and resent messages are logged only when their MsgType
    // is an admin type. A message without a readable 35 is skipped too.
    if (s->LogSendAPMsg == 'N' && (direction == 1 || direction == 2 || direction == 10)) {
        char type[17];
        if (!valueOf(msg, len,
                     "\x01"
                     "35=",
                     type, 16) ||
            !isAdminMsgType(type))
            return;
    }
    char line[FIX_CRYPT_AREA + 64];
    // Only heartbeats without TestReqID(112) are shortened or dropped. A heartbeat that answers a
    // TestRequest carries 112 and is logged like any other message.
    if ((s->LogHBT == FIX_LOG_SHORT_HBT || s->LogHBT == FIX_LOG_NONE_HBT) &&
        findIn(msg, len,
               "\x01"
               "35=0\x01") &&
        !findIn(msg, len,
                "\x01"
                "112=")) {
        if (s->LogHBT == FIX_LOG_NONE_HBT)
            return;
        char sender[33] = "", seq[16], target[33] = "";
        // Without MsgSeqNum the short HBT form is given up and the heartbeat gets the normal line
        // below.
        if (valueOf(msg, len,
                    "\x01"
                    "34=",
                    seq, 15)) {
            valueOf(msg, len,
                    "\x01"
                    "49=",
                    sender, 32);
            valueOf(msg, len,
                    "\x01"
                    "56=",
                    target, 32);
            snprintf(line, sizeof line, "%s %s HBT(%s, %s, %s)\n", marker, label, sender, seq,
                     target);
            logMsgArg(s->log, arg, "%s", line);
            if (s->role == 1)
                logConsole(NULL, "%s", line);
            return;
        }
    }
    char text[FIX_CRYPT_AREA];
    // With LogBody 'Y' the whole message is logged, cut to FIX_CRYPT_AREA - 1 characters;
    // otherwise only its header is logged.
    if (s->LogBody == 'Y')
        copyText(msg, len, text, sizeof text);
    else
        fixStripBody(msg, len, text, sizeof text);
    snprintf(line, sizeof line, "%s %s %s\n", marker, label, text);
    logMsgArg(s->log, arg, "%s", line);
    if (s->role == 1)
        logConsole(NULL, "%s", line);
}
