#pragma once
// The client library's two channels as the gateway tests drive them: a
// terminal's message channel (msgCliFixConn, msgCliSend, msgCliRecv,
// msgCliFixDisconn) and its file channel (fileCliFixConn, fileCliSend,
// fileCliRecv, fileCliFixDisconn) running uploads and downloads as the
// client's transfer thread does.
#include "FixedWidth.h"
#include "NoonTimeZone.h"
#include "dllkorzclir.h"
#include "ut/uclock.h"

#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace korztest
{

inline std::string sampleProfile()
{
    return std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";
}

// The client's queued login line: SystemID, then the 0201 record.
inline std::string loginLine(const std::string &user, const std::string &pw,
                             const std::string &firm)
{
    return "02"
           "0201"
           "VQR     "
           "101500"
           "0000" +
           pad(user, 8) + pad(pw, 8) + firm + "02100";
}

// A record line of the client with a header of its own: SystemID, function
// code, FormID, time, status.
inline std::string recordLine(const std::string &funCode, const std::string &body = "")
{
    return "02" + funCode +
           "00000000"
           "101500"
           "0000" +
           body;
}

// Function code and error code of a received line (SystemID first).
inline std::string codes(const std::string &line)
{
    return line.size() >= 24 ? line.substr(2, 4) + " " + line.substr(20, 4) : "short: " + line;
}

// The library's clock for a test against korzgw: while a LibraryClock lives,
// local time is near noon (NoonTimeZone.h, korzgw's too), and advance() moves
// the library's clock on (its heartbeat deadlines with it) while korzgw keeps
// the real time.
class LibraryClock
{
  public:
    LibraryClock() { uClockSet(&LibraryClock::now, &shift_); }
    ~LibraryClock() { uClockSet(nullptr, nullptr); }
    LibraryClock(const LibraryClock &) = delete;
    LibraryClock &operator=(const LibraryClock &) = delete;

    void advance(int64_t ms) { shift_ += ms; }

  private:
    static int64_t now(void *arg)
    {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        return (int64_t)tv.tv_sec * 1000 + tv.tv_usec / 1000 +
               static_cast<std::atomic<int64_t> *>(arg)->load();
    }
    NoonTimeZone noon_;
    std::atomic<int64_t> shift_{0};
};

inline bool makeFolder(const std::string &dir)
{
    return std::system(("mkdir -p '" + dir + "'").c_str()) == 0;
}

// One terminal's message channel to korzgw.
class MsgTerminal
{
  public:
    ~MsgTerminal() { close(); }

    // 0, or the library's error code.
    int open(const std::string &sender, const std::string &baseDir, int port,
             const std::string &target = "korzMsgSvr")
    {
        if (!makeFolder(baseDir))
            return -100;
        int err = -99;
        h = msgCliFixConn(sender.c_str(), target.c_str(), baseDir.c_str(), "127.0.0.1", port, 30,
                          sampleProfile().c_str(), &err);
        return h != nullptr ? 0 : err;
    }

    int close()
    {
        int rc = h != nullptr ? msgCliFixDisconn(h) : 0;
        h = nullptr;
        return rc;
    }

    int send(const std::string &msgName, const std::string &line)
    {
        return msgCliSend(h, msgName.c_str(), static_cast<int>(line.size()), line.data());
    }

    // The next record, polled as the client's polling thread polls; "nothing"
    // after fifteen seconds, "error N" for a failed receive.
    std::string recv()
    {
        std::string buf(2048, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            int rc = msgCliRecv(h, static_cast<int>(buf.size()), &buf[0]);
            if (rc > 0)
                return buf.substr(0, static_cast<size_t>(rc));
            if (rc < 0)
                return "error " + std::to_string(rc);
        }
        return "nothing";
    }

    // Nothing more arrives within a short while.
    bool quiet()
    {
        std::string buf(2048, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            if (msgCliRecv(h, static_cast<int>(buf.size()), &buf[0]) != 0)
                return false;
        }
        return true;
    }

    // Sends the login and takes both answers; the function and error codes of
    // the first answer and, when it accepted, of the second.
    std::string logIn(const std::string &user, const std::string &pw, const std::string &firm)
    {
        if (send("L01", loginLine(user, pw, firm)) != 0)
            return "not sent";
        std::string first = codes(recv());
        return first == "0202 0000" ? first + ", " + codes(recv()) : first;
    }

    msgCliHdl *h = nullptr;
};

// One terminal's file channel to korzgw.
class FileTerminal
{
  public:
    ~FileTerminal() { close(); }

    bool open(const std::string &sender, const std::string &baseDir, int port)
    {
        if (!makeFolder(baseDir))
            return false;
        h = fileCliFixConn(sender.c_str(), "korzFileSvr", baseDir.c_str(), "127.0.0.1", port, 6,
                           sampleProfile().c_str());
        return h != nullptr;
    }

    int close()
    {
        int rc = h ? fileCliFixDisconn(h) : 0;
        h = nullptr;
        return rc;
    }

    int send(const std::string &msgName, const std::string &line)
    {
        return fileCliSend(h, msgName.c_str(), static_cast<int>(line.size()), line.data());
    }

    // The next record, polled as the client's transfer thread polls.
    std::string recv()
    {
        std::string buf(2048, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            int rc = fileCliRecv(h, static_cast<int>(buf.size()), &buf[0]);
            if (rc != 0)
                return rc > 0 ? buf.substr(0, static_cast<size_t>(rc))
                              : "error " + std::to_string(rc);
        }
        return "nothing";
    }

    static std::string header(const char *funCode)
    {
        return std::string("02") + funCode +
               "userdefi"
               "101500"
               "0000";
    }

    // An F03 with these data bytes.
    static std::string chunk(const std::string &part)
    {
        char n[16];
        std::snprintf(n, sizeof n, "%8.8d", static_cast<int>(part.size()));
        return header("0103") + n + part;
    }

    // F01, and the status of the F02 that answers it ("no F02: ..." when
    // none does).
    std::string startUpload(const std::string &code)
    {
        if (send("F01", header("0101") + code) != 0)
            return "not sent";
        std::string r = recv();
        if (r.size() < 24 || r.substr(2, 4) != "0102")
            return "no F02: " + r;
        return r.substr(20, 4);
    }

    // The status of the F04 that ends an upload.
    std::string endOfUpload()
    {
        std::string r = recv();
        return r.size() >= 24 && r.substr(2, 4) == "0104" ? r.substr(20, 4) : "no F04: " + r;
    }

    // An upload as the client runs it: F01, F02, F03 chunks of at most 1600
    // bytes and an empty one, F04. The first status that is not "0000".
    std::string upload(const std::string &code, const std::string &bytes)
    {
        std::string status = startUpload(code);
        if (status != "0000")
            return status;
        for (size_t at = 0;; at += 1600) {
            const std::string part = bytes.substr(std::min(at, bytes.size()), 1600);
            if (send("F03", chunk(part)) != 0)
                return "F03 not sent";
            if (part.empty())
                break;
        }
        return endOfUpload();
    }

    // A download as the client runs it: F11, F12, F13 chunks up to an empty
    // one, F14. The status of the first answer that is not "0000".
    std::string download(const std::string &code, std::string &bytes)
    {
        bytes.clear();
        if (send("F11", header("0111") + code + " ") != 0)
            return "not sent";
        std::string r = recv();
        if (r.size() < 24 || r.substr(2, 4) != "0112")
            return "no F12: " + r;
        if (r.substr(20, 4) != "0000")
            return r.substr(20, 4);
        for (;;) {
            r = recv();
            if (r.size() < 32 || r.substr(2, 4) != "0113")
                return "no F13: " + r;
            if (r.substr(20, 4) != "0000")
                return r.substr(20, 4);
            const size_t n = static_cast<size_t>(std::atoi(r.substr(24, 8).c_str()));
            if (n == 0)
                break;
            if (r.size() != 32 + n)
                return "F13 of " + std::to_string(r.size()) + " bytes for " + std::to_string(n);
            bytes += r.substr(32, n);
        }
        return send("F14", header("0114")) == 0 ? "0000" : "F14 not sent";
    }

    fileCliHdl *h = nullptr;
};

} // namespace korztest
