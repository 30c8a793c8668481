#pragma once
// One of the library's channels behind the client's connection interfaces:
// the handle, the send and receive exports and the release, which happens
// once (disconnect or destruction).
#include <algorithm>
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
        if (!hdl_)
            return -2;
        return Send(hdl_, msgName.c_str(), int(record.size()), record.c_str());
    }
    int recv(int bufSize, std::string &out) override
    {
        out.clear();
        if (!hdl_)
            return -1;
        if (bufSize < 1)
            return -7;
        std::vector<char> buf(size_t(bufSize) + 1, '\0');
        const int n = Recv(hdl_, bufSize, buf.data());
        if (n > 0)
            out.assign(buf.data(), size_t(std::min(n, bufSize)));
        return n;
    }
    int disconnect() override
    {
        if (!hdl_)
            return -2;
        Hdl *h = hdl_;
        hdl_ = nullptr;
        return Release(h);
    }

  private:
    Hdl *hdl_;
};

} // namespace korz
