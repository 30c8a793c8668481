// A message prebuilt once and framed per session is, byte for byte, what
// QuickFIX makes of the same header and body: the sessions' stores and their
// resends read korzgw's broadcasts like QuickFIX's own messages.
#include "transport/PrebuiltMessage.h"

#include <gtest/gtest.h>
#include <quickfix/Message.h>

using namespace korzgw;

namespace
{

// QuickFIX's message with the body in the given order.
class PrebuiltOrderedMessage : public FIX::Message
{
  public:
    void append(int tag, const std::string &value) { appendField(FIX::StringField(tag, value)); }
};

std::string quickFixFrame(const std::string &type, const std::vector<FixField> &body,
                          const std::string &target, int seq, const std::string &time)
{
    PrebuiltOrderedMessage m;
    FIX::Header &h = m.getHeader();
    h.setField(FIX::BeginString("FIX.4.3"));
    h.setField(FIX::MsgType(type));
    h.setField(FIX::SenderCompID("korzMsgSvr"));
    h.setField(FIX::TargetCompID(target));
    h.setField(FIX::MsgSeqNum(seq));
    h.setField(FIX::StringField(52, time));
    for (const FixField &f : body)
        m.append(f.tag, f.value);
    return m.toString();
}

TEST(PrebuiltMessageTest, EachSessionsFrameIsQuickFixsOwn)
{
    struct Case {
        const char *what;
        std::string type;
        std::vector<FixField> body;
    };
    const std::vector<Case> cases = {
        {"a header-only notice", "UG97", {{80001, "02"}, {80002, "0597"}, {80005, "0000"}}},
        // A group's items repeat their tags and keep their order; blanks and
        // Big5 bytes are the record's own.
        {"a book with its items",
         "UFB13",
         {{80001, "02"},
          {80002, "0513"},
          {80003, "00000000"},
          {382, "002"},
          {375, "0003"},
          {223, "001.6500"},
          {375, "XXXX"},
          {223, "001.6400"},
          {58, "  \xa4\xa4\xa4\xe5  "}}},
        {"no body", "UG98", {}},
    };
    for (const Case &c : cases) {
        const PrebuiltMessage message(c.type, c.body);
        for (const auto &session : {std::make_pair(std::string("KORZT011"), 1),
                                    std::make_pair(std::string("KORZT0211"), 12345)}) {
            EXPECT_EQ(
                message.frame("FIX.4.3", "korzMsgSvr", session.first, session.second,
                              "20260305-01:02:03"),
                quickFixFrame(c.type, c.body, session.first, session.second, "20260305-01:02:03"))
                << c.what << " to " << session.first;
        }
    }
}

} // namespace
