#pragma once
// Public interface of the FIX client library libdllkorzclir.so: the message
// channel (a FIX 4.3 session), the file channel (plain TCP to the file
// server), the date and time helpers and the tokenizer. Every function takes
// exactly the arguments declared here.
//
// A connect function returns a handle or null; the matching disconnect
// releases it. Sends take the client's queued line (SystemID + HostRecord,
// function code at bytes 3-6) and its message name; receives write one
// record into buf and return its length, 0 when nothing arrived (after at
// most about 1 ms), or a negative code.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct msgCliHdl_s msgCliHdl;
typedef struct fileCliHdl_s fileCliHdl;

// errCode: 0 success; 1-6, 9-12 the session's connect failures; 7 no
// memory; 8 session set-up failed; another negative number: an unlisted
// connect failure. A missing profile leaves errCode as it was. The wait for
// the gateway's Logon answer ends after 10 seconds whatever the gateway sends
// meanwhile (errCode 2 when no answer came).
msgCliHdl *msgCliFixConn(const char *senderID, const char *targetID, const char *baseDir,
                         const char *host, int port, int heartBtInt, const char *profile,
                         int *errCode);
// 0; -1 null, -2 already closed, -3 not a handle, -4 the logout failed
// (the handle is released all the same).
int msgCliFixDisconn(msgCliHdl *hdl);
// 0; -1 msgLen < 6, -2 bad handle, -3 unknown function code, -4 msgName does
// not belong to the code, -5 conversion failed, -6 the session refused it.
int msgCliSend(msgCliHdl *hdl, const char *msgName, int msgLen, const char *record);
// length; 0 nothing; -1 bad handle, -2/-3 wait failed, -4 session read
// failed, -5 no MsgType, -6 unknown MsgType, -7 conversion failed (buf too
// small included: nothing is cut).
int msgCliRecv(msgCliHdl *hdl, int bufSize, char *buf);
// 0; -1 interval < 1, -2 bad handle, -3 the session refused it.
int msgCliAlterHB(msgCliHdl *hdl, int newHeartBtInt);
// A descriptor to wait on instead of calling msgCliRecv on a timer: once
// msgCliRecv has answered 0, it turns readable (poll, select) when the next
// record, or the session's end, is there to be taken. While msgCliRecv
// returns records it may hold more than the descriptor shows: call it until
// it answers 0 before waiting. For waiting only: never read, written or
// closed by the caller; valid until msgCliFixDisconn. -1 for a bad handle.
// An addition of this build: a caller that does not use it sees no
// difference.
int msgCliRecvFd(msgCliHdl *hdl);

// The file that ended the calling thread's last msgCliFixConn or
// fileCliFixConn: every file the library opens is taken only as a plain file
// at its name, opened without waiting and read to a bound, and a connect that
// meets one it cannot take that way ends (msgCliFixConn's errCode: 8 for the
// session's settings file and logs, 2 for its journal, a negative code for
// its store, lock and company list, unchanged for the profile). Returns
// why, 0 when none, and path gets the file's path, cut to pathSize - 1
// bytes. An addition of this build: a caller that does not use it sees no
// difference.
#define CLI_REFUSED_LINK 1      // a symbolic link stands at its name
#define CLI_REFUSED_FOLDER 2    // a folder
#define CLI_REFUSED_NOT_PLAIN 3 // a FIFO, a device, a socket
#define CLI_REFUSED_TOO_LARGE 4 // larger than *detail bytes
#define CLI_REFUSED_SYSTEM 5    // the system refused it, *detail the error number
#define CLI_REFUSED_HELD                                                                           \
    6 // the session lock, held by another client of the same
      // sender and target and folder for all of its wait
      // (2 s; errCode -2028), *detail its process id (0 unknown)
int cliRefusedFile(char *path, int pathSize, long long *detail);

// For a caller that is ending, so that its end waits for no peer: with on 1,
// every wait of the library on the network or on the session lock, in a
// call under way or made later, ends at once: msgCliFixConn and
// fileCliFixConn fail (errCode -2010), a read waits for no rest of a
// message, and msgCliFixDisconn gives the gateway's Logout answer a quarter
// of a second. With on 0 they wait again. Calls are counted: the waits stop
// while more 1s than 0s were given. An addition of this build: a caller that
// does not use it sees no difference.
void cliStopWaits(int on);

// heartBtInt is accepted and not used.
fileCliHdl *fileCliFixConn(const char *senderID, const char *targetID, const char *baseDir,
                           const char *host, int port, int heartBtInt, const char *profile);
// 0; -1 null, -2 already closed, -3 not a handle. Another thread may be
// inside fileCliRecv or fileCliSend of the handle (a server that stopped in
// the middle of a message): that call ends with its failure code, and the
// handle is released after it has returned.
int fileCliFixDisconn(fileCliHdl *hdl);
// 0; -1 msgLen < 6, -2 bad handle, -3 unknown function code, -4 msgName does
// not belong to the code, -5 conversion failed, -6 write failed.
int fileCliSend(fileCliHdl *hdl, const char *msgName, int msgLen, const char *record);
// length; 0 nothing (bytes that make no message, which are skipped,
// included); -1 bad handle, -2/-3 wait failed, -4 read failed, connection
// lost, or the rest of a message begun not there within 5 seconds, -5 no
// MsgType, -6 unknown MsgType, -7 conversion failed. It waits only for the
// rest of a message begun, at most 5 seconds, whatever the server sends.
int fileCliRecv(fileCliHdl *hdl, int bufSize, char *buf);

// Date and time helpers. Times are seconds since 1970-01-01 00:00 UTC; local
// conversions use the process's time zone. "dc" dates are "YYYYMMDD". The
// results of DateStr, DateStr2, TimeStr, TimeStr2, dtStr and dcRocDate live
// in a per-thread buffer that the thread's next call of the same function
// overwrites.
int64_t Now(void);
// Local time of the fields read as standard time; -1 when not representable.
int64_t SetTime(int year, int month, int day, int hour, int minute, int second);
char *DateStr(int64_t t);              // "%m-%d-%Y"
char *DateStr2(int64_t t);             // "%m-%d-%y"
char *DateStr2Y(int64_t t, char *buf); // "%y%m%d", buf of 16 bytes
char *DateStr4Y(int64_t t, char *buf); // "%Y%m%d", buf of 16 bytes
char *TimeStr(int64_t t);              // "%H:%M:%S"
char *TimeStr2(int64_t t);             // "%I:%M:%S AM" or "PM"
char *TimeStr3(int64_t t, char *buf);  // "%H%M%S", buf of 16 bytes
char *dtStr(int64_t t);                // "%m-%d-%Y %H:%M:%S"
// Days of the month (1-12) in that year; 0 for another month.
int DaysInMonth(int year, int month);
// Local time minus UTC in seconds, now.
int64_t localTZ(void);
// 00:00 UTC of the first Sunday of April and of the last Sunday of October of
// the current year.
int64_t DSTBegin(void);
int64_t DSTEnd(void);
// 1 for a weekend day (weekday 0 or 6) or a pair (a, b) listed in
// "Holiday.txt" of the current folder, else 0.
int uUSHoliday(int a, int b, int weekday);
// date shifted by days into buf (at least 9 bytes); buf stays empty for a
// month outside 1-12.
char *dcShiftDay(const char *date, int days, char *buf);
// Days from b to a (positive when a is later); 0 when a month is not 1-12.
int dcDiffDay(const char *a, const char *b);
int dcIsLegalDate(const char *date);
// 0 Sunday to 6 Saturday; -1 before 1800 or for a month outside 1-12.
int dcDate2Weekday(const char *date);
// Year - 1911, month and day as "%02d%02d%02d" (20150416 gives "1040416").
char *dcRocDate(const char *date);

// The next token of text split at any byte of delim; the delimiter after it
// becomes NUL and *next points behind it. Null when nothing but delimiters
// remains. All its state is in *next, so two texts can be split at once.
char *strtoken(char *text, const char *delim, char **next);

// The library keeps its counted vsnprintf to itself: exported under that name
// it would replace the C library's for the whole process.

#ifdef __cplusplus
}
#endif
