#pragma once
// korzgw's side of the client's two channels, at the library's boundary (the
// message and file connections the session components call): the login
// answered at once (accepted, then the login kind), the login table asked
// for then (naming the person by the number korzgw gave him), and the file
// server's protocol for the base data, the announcements, the login table
// and the dealer's stored profile, its download and uploads answered as a
// test plans them. The transfer thread calls it; the test reads
// and plans it from its own thread.
#include "core/session/FileConnection.h"
#include "core/session/MsgConnection.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace korztest
{

class KorzgwChannels
{
  public:
    // How the profile's download is answered: korzgw's stored copy (or
    // "none stored" when it holds none), a refusal (0004, 0005), or a
    // channel that breaks.
    enum class Download { Send, Refuse4, Refuse5, Break };
    // How an upload of the profile is answered: stored, refused (0004), no
    // answer at all, or the client dies once korzgw stored it or before.
    enum class Upload { Store, Refuse4, Silent, StoreThenDie, DieBefore };

    std::mutex lock;
    // What korzgw keeps and serves.
    std::optional<std::string> stored;
    std::string baseData, bulletin;
    // The number korzgw gave the person the ID names now (Login.tbl's
    // UserNumber).
    std::string userNumber = "00001";
    // The host's time of day its login reply carries (hhmmss).
    std::string hostTime = "093000";
    // The plans: the login's download, the default profile's upload during
    // a login, the logout's upload.
    Download download = Download::Send;
    Upload defaultUpload = Upload::Store, upload = Upload::Store;
    bool loggingIn = false;
    // The client is dead: whatever it still sends gets no answer.
    bool dead = false;
    // Called on the transfer thread, under the lock, where the client dies.
    std::function<void()> onDeath;

    std::shared_ptr<korz::MsgConnection> messages() { return std::make_shared<Messages>(*this); }
    std::shared_ptr<korz::FileConnection> files() { return std::make_shared<Files>(*this); }

    bool isDead()
    {
        std::lock_guard<std::mutex> g(lock);
        return dead;
    }

  private:
    static constexpr int kBreak = -1;

    // What korzgw has said on a channel and the client has not read yet; an
    // empty answer breaks the channel. Used under korzgw's lock.
    class Answers
    {
      public:
        void push(std::string answer) { queue_.push_back(std::move(answer)); }
        // As the library's receive answers: a length, 0 for nothing, kBreak.
        int take(std::string &out)
        {
            out.clear();
            if (queue_.empty())
                return 0;
            out = std::move(queue_.front());
            queue_.pop_front();
            return out.empty() ? kBreak : int(out.size());
        }

      private:
        std::deque<std::string> queue_;
    };

    // A server answer: SystemID "01", the function, filler to byte 20, the
    // status, then the body.
    static std::string answer(const std::string &function, const std::string &status,
                              const std::string &body)
    {
        return "01" + function + std::string(14, 'x') + status + body;
    }

    class Messages : public korz::MsgConnection
    {
      public:
        explicit Messages(KorzgwChannels &k) : k_(k) {}
        int send(const std::string &, const std::string &line) override
        {
            std::lock_guard<std::mutex> g(k_.lock);
            if (k_.dead || line.size() < 24)
                return 0;
            // The login: accepted, with the host's time, then its kind.
            if (line.compare(2, 4, "0201") == 0)
                for (const char *code : {"0000", "1000"})
                    in_.push("02" + std::string("0202") + line.substr(6, 8) + k_.hostTime + code +
                             " 00000");
            // A file asked for (the login table, the quotas): taken, then ready.
            if (line.compare(2, 4, "0121") == 0 && line.size() >= 27)
                for (const char *function : {"0122", "0115"})
                    in_.push("02" + std::string(function) + line.substr(6, 8) + k_.hostTime +
                             "0000" + line.substr(24, 3));
            return 0;
        }
        int recv(int, std::string &out) override
        {
            std::lock_guard<std::mutex> g(k_.lock);
            return in_.take(out);
        }
        int disconnect() override { return 0; }

      private:
        KorzgwChannels &k_;
        Answers in_;
    };

    class Files : public korz::FileConnection
    {
      public:
        explicit Files(KorzgwChannels &k) : k_(k) {}
        int send(const std::string &name, const std::string &record) override
        {
            std::lock_guard<std::mutex> g(k_.lock);
            if (k_.dead)
                return 0;
            const std::string code = record.size() >= 27 ? record.substr(24, 3) : "";
            if (name == "F11") {
                download(code);
            } else if (name == "F01") {
                upCode_ = code;
                up_.clear();
                out_.push(answer("0102", "0000", code));
            } else if (name == "F03") {
                const long n = record.size() >= 32 ? std::atol(record.substr(24, 8).c_str()) : 0;
                if (n > 0)
                    up_ += record.substr(32, size_t(n));
                else
                    uploaded();
            }
            return 0;
        }
        int recv(int, std::string &out) override
        {
            std::lock_guard<std::mutex> g(k_.lock);
            return out_.take(out);
        }
        int disconnect() override { return 0; }

      private:
        void sendFile(const std::string &code, const std::string &bytes)
        {
            out_.push(answer("0112", "0000", code));
            for (size_t at = 0; at < bytes.size(); at += 2016)
                out_.push(chunk(bytes.substr(at, 2016)));
            out_.push(chunk(""));
        }
        static std::string chunk(const std::string &data)
        {
            char len[9];
            std::snprintf(len, sizeof len, "%8d", int(data.size()));
            return answer("0113", "0000", len + data);
        }
        void download(const std::string &code)
        {
            if (code == "001")
                return sendFile(code, k_.baseData);
            if (code == "003")
                return sendFile(code, k_.bulletin);
            if (code == "004")
                return sendFile(code, "UserName=dealer1\r\nUserNumber=" + k_.userNumber + "\r\n");
            if (code == "022")
                return sendFile(code, "");
            if (code != "U01")
                return out_.push(answer("0112", "0003", code));
            switch (k_.download) {
            case Download::Send:
                if (k_.stored)
                    return sendFile(code, *k_.stored);
                return out_.push(answer("0112", "0002", code));
            case Download::Refuse4:
                return out_.push(answer("0112", "0004", code));
            case Download::Refuse5:
                return out_.push(answer("0112", "0005", code));
            case Download::Break:
                return out_.push(std::string());
            }
        }
        // The upload's last chunk came: korzgw answers as planned. The client
        // dies here, as korzgw holds the lock: whoever looks sees it dead
        // only once it is (what it left is taken).
        void uploaded()
        {
            const Upload plan = k_.loggingIn ? k_.defaultUpload : k_.upload;
            if (plan == Upload::Store || plan == Upload::StoreThenDie) {
                k_.stored = up_;
                out_.push(answer("0104", "0000", upCode_));
            } else if (plan == Upload::Refuse4) {
                out_.push(answer("0104", "0004", upCode_));
            }
            if (plan != Upload::StoreThenDie && plan != Upload::DieBefore)
                return;
            if (k_.onDeath)
                k_.onDeath();
            k_.dead = true;
        }

        KorzgwChannels &k_;
        Answers out_;
        std::string upCode_, up_;
    };
};

} // namespace korztest
