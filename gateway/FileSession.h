// One connection of korzgw's file server: the upload (F01 -> F02, F03 ...
// -> F04) and download (F11 -> F12, F13 ... F13 with length 0, then F14)
// exchanges over framed FIX messages, without sockets.
#ifndef KORZGW_FILESESSION_H
#define KORZGW_FILESESSION_H

#include "FileCatalog.h"
#include "FileFrame.h"

#include <deque>
#include <functional>
#include <string>

namespace korzgw
{

class FileSession
{
  public:
    // The user logged in behind a file sender identifier (empty: nobody).
    using UserOf = std::function<std::string(const std::string &fileSender)>;
    using Log = std::function<void(const std::string &)>;

    // Data bytes per download chunk: with the header fields every F13 stays
    // well under the client library's 2048-byte frame and record buffer.
    static const size_t kDownloadChunk = 1800;
    // The client never sends more per F03.
    static const size_t kMaxUploadChunk = 1600;

    FileSession(FileCatalog &catalog, UserOf userOf, Log log, std::string compID = "korzFileSvr");

    // Bytes from the client; answers are appended to out.
    void receive(const char *data, size_t size, std::string &out);

    // A transfer of a code the catalog holds waits, and every later message
    // of this connection with it, until resume() finds the code released.
    bool waiting() const { return !waiting_.empty(); }
    void resume(std::string &out);

    // Fixed for tests; empty: the local clock.
    void setClock(std::function<std::string()> hhmmss) { hhmmss_ = std::move(hhmmss); }

  private:
    struct Header {
        std::string systemID, funCode, formID, sender;
    };
    // False (nothing done) for a transfer of a held code.
    bool handle(const std::string &message, std::string &out);
    // fileCode: named in F02, F04 and F12, so the client can tell that the
    // answer is its transfer's.
    void answer(const Header &h, const std::string &funCode, const std::string &status,
                std::string &out, const std::string *data = nullptr,
                const std::string &fileCode = std::string());
    std::string now() const;

    FileCatalog &catalog_;
    UserOf userOf_;
    Log log_;
    std::string compID_;
    std::function<std::string()> hhmmss_;
    FileFrameReader reader_;
    std::deque<std::string> waiting_;
    int seq_ = 1;
    // The upload under way: its code and user, and the bytes so far.
    bool uploading_ = false;
    std::string upCode_, upUser_, upData_;
};

} // namespace korzgw

#endif
