#pragma once
// One of the library's channels behind the client's connection interfaces:
// the handle, the send and receive exports and the release, which happens
// once (disconnect or destruction), possibly on another thread than a send or
// receive in progress.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace korz
{

template <class Base, class Hdl, int (*Send)(Hdl *, const char *, int, const char *),
          int (*Recv)(Hdl *, int, char *), int (*Release)(Hdl *)>
class LibraryChannel : public Base
{
  public:
    explicit LibraryChannel(Hdl *hdl) : hdl_(hdl) {}
    ~LibraryChannel() override { disconnect(); }

    int send(const std::string &msgName, const std::string &record) override
    {
        Hdl *h = hdl_.load();
        if (!h)
            return -2;
        return Send(h, msgName.c_str(), int(record.size()), record.c_str());
    }
    int recv(int bufSize, std::string &out) override
    {
        out.clear();
        Hdl *h = hdl_.load();
        if (!h)
            return -1;
        if (bufSize < 1)
            return -7;
        std::vector<char> buf(size_t(bufSize) + 1, '\0');
        const int n = Recv(h, bufSize, buf.data());
        if (n > 0)
            out.assign(buf.data(), size_t(std::min(n, bufSize)));
        return n;
    }
    int disconnect() override
    {
        Hdl *h = hdl_.exchange(nullptr);
        if (!h)
            return -2;
        return Release(h);
    }

  protected:
    Hdl *handle() const { return hdl_.load(); }

  private:
    std::atomic<Hdl *> hdl_;
};

} // namespace korz
