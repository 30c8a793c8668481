#pragma once
// Messages of the file channel as the client library packs them, and the
// answers korzgw's file server writes, read back field by field.
#include "transport/FileFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace korztest
{

// A client message of the file channel (F01, F03, F11, F14 by function code);
// the client library numbers none of them (MsgSeqNum 0).
inline std::string clientMessage(const std::string &funCode,
                                 const std::string &extra = std::string(),
                                 const std::string *data = nullptr,
                                 const std::string &sender = "KORZT013", int seq = 0)
{
    std::vector<korzgw::FixField> body = {
        {80001, "02"}, {80002, funCode}, {80003, "00000042"}, {80004, "101500"}, {80005, "0000"}};
    if (funCode == "0101")
        body.push_back({80011, extra});
    if (funCode == "0111") {
        body.push_back({80011, extra});
        body.push_back({80029, " "});
    }
    if (data) {
        char len[16];
        std::snprintf(len, sizeof len, "%8.8d", static_cast<int>(data->size()));
        body.push_back({95, len});
        if (!data->empty())
            body.push_back({96, *data});
    }
    return korzgw::packFileMessage("UF" + funCode.substr(2), sender, "korzFileSvr", seq,
                                   "20261214-02:15:00", body);
}

inline std::string chunkMessage(const std::string &data)
{
    return clientMessage("0103", "", &data);
}

struct Answer {
    std::string msgType, funCode, formID, status, data;
    size_t wireSize = 0;
};

inline std::vector<Answer> answers(const std::string &wire)
{
    korzgw::FileFrameReader reader;
    reader.append(wire.data(), wire.size());
    std::vector<Answer> out;
    std::string m;
    while (reader.next(m)) {
        std::vector<korzgw::FixField> fields;
        EXPECT_TRUE(korzgw::parseFileMessage(m, fields));
        EXPECT_TRUE(korzgw::checkSumOk(m));
        Answer a;
        a.wireSize = m.size();
        for (const korzgw::FixField &f : fields) {
            if (f.tag == 35)
                a.msgType = f.value;
            else if (f.tag == 80002)
                a.funCode = f.value;
            else if (f.tag == 80003)
                a.formID = f.value;
            else if (f.tag == 80005)
                a.status = f.value;
            else if (f.tag == 96)
                a.data = f.value;
        }
        out.push_back(a);
    }
    EXPECT_EQ(reader.pending(), 0u);
    return out;
}

// "0102 0000 ..." : function code and status of each answer.
inline std::string summary(const std::vector<Answer> &a)
{
    std::string s;
    for (const Answer &x : a)
        s += (s.empty() ? "" : " ") + x.funCode + "/" + x.status;
    return s;
}

} // namespace korztest
