#pragma once
// Public interface of the FIX client library libdllkorzclir.so: the message
// channel (a FIX 4.3 session) and the file channel (plain TCP to the file
// server). Every function takes exactly the arguments declared here.
//
// A connect function returns a handle or null; the matching disconnect
// releases it. Sends take the client's queued line (SystemID + HostRecord,
// function code at bytes 3-6) and its message name; receives write one
// record into buf and return its length, 0 when nothing arrived (after at
// most about 1 ms), or a negative code.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct msgCliHdl_s msgCliHdl;
typedef struct fileCliHdl_s fileCliHdl;

// errCode: 0 success; 1-6, 9-12 the session's connect failures; 7 no
// memory; 8 session set-up failed; another negative number: an unlisted
// connect failure. A missing profile leaves errCode as it was.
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

// heartBtInt is accepted and not used.
fileCliHdl *fileCliFixConn(const char *senderID, const char *targetID, const char *baseDir,
                           const char *host, int port, int heartBtInt, const char *profile);
// 0; -1 null, -2 already closed, -3 not a handle.
int fileCliFixDisconn(fileCliHdl *hdl);
// 0; -1 msgLen < 6, -2 bad handle, -3 unknown function code, -4 msgName does
// not belong to the code, -5 conversion failed, -6 write failed.
int fileCliSend(fileCliHdl *hdl, const char *msgName, int msgLen, const char *record);
// length; 0 nothing; -1 bad handle, -2/-3 wait failed, -4 read failed or
// connection lost, -5 no MsgType, -6 unknown MsgType, -7 conversion failed.
int fileCliRecv(fileCliHdl *hdl, int bufSize, char *buf);

#ifdef __cplusplus
}
#endif
