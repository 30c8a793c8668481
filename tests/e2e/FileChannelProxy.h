/*
 * Builds one loopback listener on a port the kernel picks and runs one thread that loops in run().
 * The thread polls the listener and both sockets of each Pair, opens a fresh korzgw connection per
 * accepted client, and pumps bytes in both directions. pump() cuts each stream into whole messages
 * with FileFrameReader: client messages are only read for their file code, while server messages
 * become a Message handed to the hook. pairs_ and the hook are used only on that thread, and
 * port() and connections() are read from other threads. The destructor stops and joins the thread
 * before closing any socket.
 */
#pragma once
// A loopback proxy between the client's file channel and korzgw's file port:
// every connection to it gets its own connection to korzgw; what the client
// sends passes untouched, and each whole message korzgw answers with is shown
// to a hook that may pass it, change it or drop it, and may put messages
// before it. The hook runs on the proxy's own thread.
#include "transport/FileFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korztest
{

class FileChannelProxy
{
  public:
    // Filled in pump() from one parsed server message: known header tags go to the named members
    // and every other field goes to body in arrival order. Edits a hook makes reach the client
    // only through pack(), so they count only when the hook returns Changed.
    struct Message {
        std::string type; // MsgType (35), e.g. "UF12"
        std::string sender, target, seq, time;
        std::vector<korzgw::FixField> body; // after SendingTime, CheckSum left out
        // The file code of the client's last request on this connection.
        std::string file;

        // Returns a pointer into body so a hook can overwrite the value in place. The first field
        // with the tag wins, and the result is nullptr when no field has it.
        std::string *field(int tag)
        {
            for (korzgw::FixField &f : body)
                if (f.tag == tag)
                    return &f.value;
            return nullptr;
        }
        std::string pack() const
        {
            // seq is turned back into a number with atoi, so a non-numeric seq packs as 0.
            return korzgw::packFileMessage(type, sender, target, std::atoi(seq.c_str()), time,
                                           body);
        }
    };
    // Pass sends the original bytes, Changed sends pack() of the edited Message, and Drop sends
    // nothing for this message. The strings in before go ahead in every case.
    enum class Verdict { Pass, Changed, Drop };
    // before: whole messages to send ahead of this one.
    using Hook = std::function<Verdict(Message &, std::vector<std::string> &before)>;

    // The listener is bound with port 0 (a{} zeroes sin_port), so the kernel picks a free port and
    // getsockname reads it back. On any failure port_ stays 0 and no thread starts, so callers
    // check port() against 0.
    FileChannelProxy(int serverPort, Hook hook) : serverPort_(serverPort), hook_(std::move(hook))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, (sockaddr *)&a, sizeof a) != 0 ||
            ::listen(listener_, 8) != 0 || ::getsockname(listener_, (sockaddr *)&a, &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        // The thread starts last, so run() sees listener_ and port_ already set.
        thread_ = std::thread([this] { run(); });
    }
    ~FileChannelProxy()
    {
        // run() notices stop_ within one 20 ms poll. It is joined before the sockets close so the
        // thread never uses a closed descriptor.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (Pair &p : pairs_) {
            ::close(p.client);
            ::close(p.server);
        }
        if (listener_ >= 0)
            ::close(listener_);
    }
    // Copying is deleted because the object owns sockets and a thread that captured this.
    FileChannelProxy(const FileChannelProxy &) = delete;
    FileChannelProxy &operator=(const FileChannelProxy &) = delete;

    int port() const { return port_; }
    // Counts every pair whose korzgw side connected, including ones that have since closed. It is
    // atomic because the test thread reads it while the proxy thread increments it.
    int connections() const { return connections_; }

  private:
    // Each direction has its own reader because one message can arrive split over several recv
    // calls. file holds the last tag 80011 value this client sent.
    struct Pair {
        int client = -1, server = -1;
        korzgw::FileFrameReader fromServer, fromClient;
        std::string file;
    };

    static bool sendAll(int fd, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            // Loops over partial sends. MSG_NOSIGNAL makes a closed peer return an error instead
            // of raising SIGPIPE in the test process.
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(serverPort_));
        // If korzgw refuses, the accepted client is closed at once, so it sees its connection drop
        // and no pair is kept.
        if (server < 0 || ::connect(server, (sockaddr *)&a, sizeof a) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        pairs_.emplace_back();
        pairs_.back().client = client;
        pairs_.back().server = server;
        ++connections_;
    }

    // False when the connection pair has ended.
    bool pump(Pair &p, bool fromServer)
    {
        char buf[65536];
        // Reads up to 64 KiB per call; 0 (peer closed) or -1 ends the pair.
        const ssize_t n = ::recv(fromServer ? p.server : p.client, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        std::string message;
        if (!fromServer) {
            p.fromClient.append(buf, size_t(n));
            while (p.fromClient.next(message)) {
                std::vector<korzgw::FixField> fields;
                if (korzgw::parseFileMessage(message, fields))
                    for (const korzgw::FixField &f : fields)
                        if (f.tag == 80011)
                            p.file = f.value;
            }
            // Client bytes go to korzgw exactly as received, partial messages included; parsing
            // them only updates p.file.
            return sendAll(p.server, std::string(buf, size_t(n)));
        }
        // Server bytes leave only as whole messages; an incomplete tail waits in fromServer for
        // the next recv.
        p.fromServer.append(buf, size_t(n));
        while (p.fromServer.next(message)) {
            std::vector<korzgw::FixField> fields;
            // out starts as the raw message, so a message that fails to parse reaches the client
            // unchanged without calling the hook.
            std::string out = message;
            if (korzgw::parseFileMessage(message, fields)) {
                Message m;
                m.file = p.file;
                for (const korzgw::FixField &f : fields) {
                    switch (f.tag) {
                    // Tags 8, 9 and 10 are dropped, since pack() is given none of them.
                    case 8:
                    case 9:
                    case 10:
                        break;
                    case 35:
                        m.type = f.value;
                        break;
                    case 49:
                        m.sender = f.value;
                        break;
                    case 56:
                        m.target = f.value;
                        break;
                    case 34:
                        m.seq = f.value;
                        break;
                    case 52:
                        m.time = f.value;
                        break;
                    default:
                        m.body.push_back(f);
                    }
                }
                std::vector<std::string> before;
                const Verdict v = hook_ ? hook_(m, before) : Verdict::Pass;
                out.clear();
                for (const std::string &b : before)
                    out += b;
                if (v == Verdict::Changed)
                    out += m.pack();
                else if (v == Verdict::Pass)
                    out += message;
            }
            // A failed send to the client ends the pair, even with more whole messages still
            // buffered.
            if (!sendAll(p.client, out))
                return false;
        }
        return true;
    }

    void run()
    {
        while (!stop_) {
            // The poll list is rebuilt each pass because pairs come and go. The listener is at 0,
            // and pair i has its client at 1+2i and its server at 2+2i.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Pair &p : pairs_) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (size_t i = 0; i < pairs_.size(); ++i) {
                Pair &p = pairs_[i];
                // Any revents bit, including hang-up or error, leads to a recv that returns 0 or
                // -1, so a closed end is caught here.
                const bool clientEnded =
                    fds[1 + 2 * i].revents != 0 && p.client >= 0 && !pump(p, false);
                const bool serverEnded =
                    fds[2 + 2 * i].revents != 0 && p.server >= 0 && !pump(p, true);
                if (clientEnded || serverEnded) {
                    // Both ends go: the client sees its connection close.
                    ::close(p.client);
                    ::close(p.server);
                    p.client = p.server = -1;
                }
            }
            // Closed pairs are erased only after the loop, so the fds indices stay in line with
            // pairs_ during it.
            pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                        [](const Pair &p) { return p.client < 0; }),
                         pairs_.end());
            // A newly accepted pair is first polled on the next pass.
            if (fds[0].revents & POLLIN)
                accept();
        }
    }

    int serverPort_;
    Hook hook_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::vector<Pair> pairs_;
    std::thread thread_;
};

} // namespace korztest
