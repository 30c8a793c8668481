#pragma once
// A scripted file server behind the file channel interface, and the records
// it answers with.
#include "core/session/FileConnection.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace korztest
{

constexpr int kThrow = -1000; // a scripted answer that raises instead

struct Sent {
    std::string name, record;
};

// A file server played from a script; safe to use from the transfer thread.
class ScriptedServer : public korz::FileConnection
{
  public:
    std::mutex lock;
    int disconnects = 0;
    int disconnect() override
    {
        std::lock_guard<std::mutex> g(lock);
        return disconnects++ == 0 ? 0 : -2;
    }
    std::vector<Sent> sent;
    std::deque<std::pair<int, std::string>> answers; // for recv, in order
    std::map<std::string, int> sendAnswer;           // by message name

    int send(const std::string &msgName, const std::string &record) override
    {
        std::lock_guard<std::mutex> g(lock);
        sent.push_back({msgName, record});
        const auto it = sendAnswer.find(msgName);
        const int rc = it == sendAnswer.end() ? 0 : it->second;
        if (rc == kThrow)
            throw std::runtime_error("send");
        return rc;
    }
    int recv(int, std::string &out) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (answers.empty())
            return 0;
        auto a = answers.front();
        answers.pop_front();
        if (a.first == kThrow)
            throw std::runtime_error("recv");
        out = a.second;
        return a.first < 0 ? a.first : static_cast<int>(out.size());
    }
    void answer(const std::string &record)
    {
        std::lock_guard<std::mutex> g(lock);
        answers.push_back({1, record});
    }
};

// Server answer: SystemID "01", function, filler to byte 20, status, then body.
inline std::string serverRecord(const std::string &function, const std::string &status,
                                const std::string &body = {})
{
    return "01" + function + std::string(14, 'x') + status + body;
}

inline std::string chunk(const std::string &data, const std::string &status = "0000")
{
    char len[9];
    std::snprintf(len, sizeof len, "%8d", static_cast<int>(data.size()));
    return serverRecord("0113", status, len + data);
}

} // namespace korztest
