// One connection of korzgw's file server: the upload (F01 -> F02, F03 ...
// -> F04) and download (F11 -> F12, F13 ... F13 with length 0, then F14)
// exchanges over framed FIX messages, without sockets.
//
// The channel has no logon of its own: a connection speaks for the terminal
// named by its first message, and is served only while that terminal's
// message session is logged on from the same address. An upload is stored
// only when every chunk of it arrived whole and in order: chunks numbered
// (MsgSeqNum) one after the other from the request's number, or all
// unnumbered as the client library sends them; each full but the last.
#ifndef KORZGW_FILESESSION_H
#define KORZGW_FILESESSION_H

#include "stores/FileCatalog.h"
#include "transport/FileFrame.h"
#include "transport/GatewayLimits.h"

#include <deque>
#include <functional>
#include <string>

namespace korzgw
{

class FileSession
{
  public:
    struct Access {
        // The terminal's message session is logged on from the peer's address.
        bool served = false;
        // Who is logged in there (empty: nobody).
        std::string user;
    };
    using AccessOf = std::function<Access(const std::string &fileSender, const std::string &peer)>;
    using Log = std::function<void(const std::string &)>;

    // Data bytes per download chunk: with the header fields every F13 stays
    // well under the client library's 2048-byte frame and record buffer.
    static const size_t kDownloadChunk = 1800;
    // The client never sends more per F03.
    static const size_t kMaxUploadChunk = 1600;

    FileSession(FileCatalog &catalog, AccessOf access, Log log, std::string peer = std::string(),
                GatewayLimits limits = GatewayLimits(), std::string compID = "korzFileSvr");

    // Bytes from the client; answers are appended to out as far as pump()
    // goes.
    void receive(const char *data, size_t size, std::string &out);
    // Answers the messages that wait, in arrival order, while out holds fewer
    // than the high-water bytes and no held file code stops them.
    void pump(std::string &out);
    // Bytes and messages received and not answered yet.
    size_t backlog() const;
    // What the connection makes korzgw hold of its input: the backlog and
    // an upload under way.
    size_t held() const { return backlog() + upData_.size(); }
    // Messages wait that pump() would answer now, or a download's chunks.
    bool ready() const { return !finished_ && (sending_.active || (!pending_.empty() && !held_)); }

    // A transfer of a code the catalog holds waits, and every later message
    // of this connection with it, until resume() finds the code released.
    bool waiting() const { return held_; }
    void resume(std::string &out) { pump(out); }

    // A request of this connection was served (it spoke for a logged-on
    // terminal).
    bool served() const { return served_; }
    // The connection is to be closed (it changed the terminal it speaks
    // for, or sent a frame longer than the bound: no client does).
    bool finished() const { return finished_; }

    // Fixed for tests; empty: the local clock.
    void setClock(std::function<std::string()> hhmmss) { hhmmss_ = std::move(hhmmss); }

  private:
    struct Header {
        std::string systemID, funCode, formID, sender;
    };
    // A message, or (damaged) the place of bytes that were thrown away.
    struct Incoming {
        bool damaged;
        std::string message;
    };
    enum class Upload { None, Receiving, Refused };

    // False (nothing done) for a transfer of a held code.
    bool handle(const Incoming &in, std::string &out);
    bool handleMessage(const std::string &message, std::string &out);
    void download(const Header &h, const std::string &code, const std::string &user, char type,
                  std::string &out);
    void uploadChunk(const Header &h, const std::vector<FixField> &fields, std::string &out);
    // Ends the upload under way without storing it; the client hears it at
    // once in the F04 it waits for after its last chunk.
    void refuseUpload(const std::string &why, std::string &out);
    // fileCode: named in F02, F04 and F12, so the client can tell that the
    // answer is its transfer's.
    void answer(const Header &h, const std::string &funCode, const std::string &status,
                std::string &out, const std::string *data = nullptr,
                const std::string &fileCode = std::string());
    // The time texts of a download's chunks: the record's and SendingTime.
    struct Clock {
        std::string hhmmss, sendingTime;
    };
    // A download's F13 of size bytes at data (none: the last, empty one).
    void answerChunk(const Header &h, std::string &out, const char *data, size_t size,
                     const Clock &clock);
    // The download under way's next chunks, while out is below the
    // high-water mark; the last, empty one ends it.
    void sendChunks(std::string &out);
    std::string now() const;

    FileCatalog &catalog_;
    AccessOf access_;
    Log log_;
    std::string peer_;
    GatewayLimits limits_;
    std::string compID_;
    std::function<std::string()> hhmmss_;
    FileFrameReader reader_;
    std::deque<Incoming> pending_;
    size_t pendingBytes_ = 0;
    bool held_ = false;
    bool served_ = false;
    bool finished_ = false;
    // The download whose chunks are being made: its request's header, the
    // file and how far it has gone.
    struct Sending {
        bool active = false;
        Header h;
        std::string bytes;
        size_t at = 0;
        Clock clock;
    } sending_;
    // The terminal the connection speaks for, from its first message.
    std::string sender_;
    int seq_ = 1;
    // The upload under way: its code and user, and the bytes so far.
    Upload upload_ = Upload::None;
    Header upHeader_;
    std::string upCode_, upUser_, upData_;
    // The request's number (0: unnumbered, -1: no number), the chunks so
    // far, and whether one of them was short (the last data chunk).
    long upNumber_ = 0;
    long upChunks_ = 0;
    bool upShort_ = false;
};

} // namespace korzgw

#endif
