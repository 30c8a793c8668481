/*
 * Runs one fuzz input through the session's stream reader and the parser. The first byte picks the
 * encryption, pair list and logging settings. The rest is written into a socket pair whose write
 * side is then shut, and `fixReadMsg` pulls messages from it until a call returns zero or less.
 * Each message is checksummed, stripped for logging, and parsed by `walk`, which also feeds
 * SendingTime and MsgType values to the validators. The session context is static, zeroed on every
 * call, and the library's clock is set to manual for the call and back to system at the end.
 */
#include "FixFuzzEntry.h"

#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fix/fixcheck.h"
#include "fix/fixio.h"
#include "fix/fixmsg.h"
#include "fix/fixmsglog.h"
#include "fix/fixs.h"
#include "ut/log.h"
#include "ut/uclock.h"

namespace
{

// Walks every field as the record conversion does.
void walk(const char *text, int len, const char *pairs)
{
    // All results are ignored; only the calls matter. With pairs set, fields such as 96 and 213
    // are read by the length in their partner field.
    fixmsg_t m;
    if (FixAllocMsg(&m) != 0)
        return;
    if (FixParseMsg(&m, pairs, len, text) == 0) {
        char buf[300];
        int tag = 0, bin = 0, n;
        while ((n = FixMsgGet(&m, &tag, sizeof buf, buf, &bin)) > 0) {
            if (tag == 52 && !bin)
                fixValidDateTime(buf);
            if (tag == 35 && !bin) {
                isAdminMsgType(buf);
                isValidMsgType(43, buf);
            }
        }
    }
    FixFreeMsg(&m);
}

} // namespace

int fixFuzzOne(const uint8_t *data, size_t size)
{
    // Empty inputs and inputs over 65536 bytes do nothing.
    if (size < 1 || size > 65536)
        return 0;
    // 12:00 in Taipei: far from midnight, whatever the reads' waits add.
    uClockSetManual(1773115200000LL);
    uint8_t mode = data[0];
    ++data;
    --size;

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 0;
    // Enlarged buffers let up to 65535 bytes sit in the socket before any read in this single
    // thread. The write loop stops at the first failed write.
    int big = 1 << 20;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    size_t off = 0;
    while (off < size) {
        ssize_t n = write(sv[0], data + off, size - off);
        if (n <= 0)
            break;
        off += (size_t)n;
    }
    // Shutting the write side gives the reader end of stream, which ends the loop below.
    shutdown(sv[0], SHUT_WR);

    static fixs_t s; // large; one at a time
    memset(&s, 0, sizeof s);
    s.magic = FIXS_MAGIC;
    s.fixVer = 43;
    strcpy(s.senderID, "KORZ01");
    strcpy(s.targetID, "GW01");
    s.sock = sv[1];
    s.EncryptMethod = (mode & 1) ? '2' : '0';
    memcpy(s.key, "\x13\x34\x57\x79\x9b\xbc\xdf\xf1", 8);
    s.LogBody = (mode & 4) ? 'N' : 'Y';
    // Bits 3 and 4 pick LogHBT in 0..2 through % 3.
    s.LogHBT = (mode >> 3) % 3;
    s.LogSendAPMsg = (mode & 32) ? 'N' : 'Y';
    const char *pairs = (mode & 2) ? "(95,96)(212,213)" : nullptr;

    char msg[FIX_MAX_MSG];
    int n;
    // Each read gets a deadline 5 seconds ahead on the manual clock.
    while ((n = fixReadMsg(&s, msg, sizeof msg, uNowMs() + 5000)) > 0) {
        fixCheckSumOk(msg, n);
        char strip[FIX_MAX_MSG];
        fixStripBody(msg, n, strip, sizeof strip);
        walk(msg, n, pairs);
    }
    close(sv[0]);
    close(sv[1]);
    uClockSetSystem();
    return 0;
}
