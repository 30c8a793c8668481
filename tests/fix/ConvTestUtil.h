#pragma once
// Helpers of the conversion tests: a converter over one profile, FIX texts as
// a peer sends them, and the fields of a packed message.
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "FixTestSupport.h"
#include "fix/cob2fix.h"
#include "fix/fix2cob.h"
#include "ut/heap.h"
#include "ut/prof.h"

namespace convtest
{

using Fields = std::vector<std::pair<int, std::string>>;

// A FIX message as a peer sends it: MsgType, then the body fields.
inline std::string fixText(const std::string &msgType, const Fields &body)
{
    std::string s = "35=" + msgType + "\x01";
    for (const auto &f : body)
        s += std::to_string(f.first) + "=" + f.second + "\x01";
    return fixFrame(s);
}

// The fields of a message; the value after 95 is read as that many bytes.
inline Fields splitFix(const std::string &msg)
{
    Fields out;
    size_t pos = 0;
    long rawLen = -1;
    while (pos < msg.size()) {
        size_t eq = msg.find('=', pos);
        int tag = atoi(msg.substr(pos, eq - pos).c_str());
        size_t end = tag == 96 && rawLen >= 0 ? eq + 1 + rawLen : msg.find('\x01', eq);
        out.push_back({tag, msg.substr(eq + 1, end - eq - 1)});
        rawLen = tag == 95 ? atol(out.back().second.c_str()) : -1;
        pos = end + 1;
    }
    return out;
}

inline bool isFileMessage(const std::string &name)
{
    return name.size() == 3 && name[0] == 'F' && (name[1] == '0' || name[1] == '1') &&
           name[2] >= '1' && name[2] <= '4';
}

// A session context that only stamps the header of packed messages.
inline fixs_t *testSession()
{
    static fixs_t sess;
    static bool ready = (fixTestSession(&sess), true);
    (void)ready;
    return &sess;
}

class Converter
{
  public:
    explicit Converter(const std::string &profile) : path(profile)
    {
        if (profOpen(&pf, &arena, path.c_str()) != 0)
            pf = nullptr;
        msgCv = {COB_MSG_CHANNEL, pf, nullptr, testSession()};
        fileCv = {COB_FILE_CHANNEL, nullptr, path.c_str(), testSession()};
    }
    ~Converter() { hpFree(arena); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool loaded() const { return pf != nullptr; }

    const bndConvMap_t *entry(const std::string &name) const
    {
        int table = isFileMessage(name) ? BND_FILE_TABLE : BND_MSG_TABLE;
        return getBndConvEntry(table, BND_BY_MSGTYPE, ("U" + name).c_str());
    }
    const cobConv_t *channel(const std::string &name) const
    {
        return isFileMessage(name) ? &fileCv : &msgCv;
    }

    // cob2Fix's result; the message in msg when it is positive.
    int toFix(const std::string &name, const std::string &record, std::string &msg) const
    {
        char out[2048];
        int rc = cob2Fix(channel(name), entry(name), (int)record.size(), record.data(),
                         (int)sizeof(out), out);
        msg = rc > 0 ? std::string(out, rc) : std::string();
        return rc;
    }

    // fix2Cob's result into a buffer of bufSize bytes; buffer holds all of it,
    // with guard bytes behind that must stay untouched.
    int toRecord(const std::string &name, const std::string &msg, int bufSize,
                 std::string &buffer) const
    {
        buffer.assign(bufSize + 16, '#');
        return fix2Cob(entry(name), &buffer[0], channel(name), (int)msg.size(), msg.data(),
                       bufSize);
    }

  private:
    std::string path;
    heap_t *arena = nullptr;
    prof_t *pf = nullptr;
    cobConv_t msgCv;
    cobConv_t fileCv;
};

} // namespace convtest
