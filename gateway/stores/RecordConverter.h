// korzgw's conversion between the client's record lines (system identifier
// followed by the host record) and the body fields of FIX application
// messages, driven by the record layouts. It produces the fields the client
// library expects: a field per column with the column's bytes as they stand,
// the repeating groups of the broadcasts the client receives, and it reads
// the counterparty lists that the client's quotes and inquiries carry; the
// items of both are the layouts' (RecordLayouts::item).
#ifndef KORZGW_RECORDCONVERTER_H
#define KORZGW_RECORDCONVERTER_H

#include "stores/RecordLayouts.h"

#include <string>
#include <vector>

namespace korzgw
{

struct FixField {
    int tag;
    std::string value;
};

inline bool operator==(const FixField &a, const FixField &b)
{
    return a.tag == b.tag && a.value == b.value;
}

class RecordConverter
{
  public:
    explicit RecordConverter(RecordLayouts layouts) : layouts_(std::move(layouts)) {}

    // "L01" for the function code "0201"; empty for an unknown class.
    static std::string msgName(const std::string &funCode);

    // A record line into its MsgType and body fields. A line shorter than its
    // layout is taken as if blanks followed.
    bool toFix(const std::string &line, std::string &msgType, std::vector<FixField> &fields,
               std::string &error) const;
    // Body fields (in message order) of a message of this MsgType into a line.
    bool toRecord(const std::string &msgType, const std::vector<FixField> &fields,
                  std::string &line, std::string &error) const;
    // What toRecord makes of a message it refuses, as far as it goes: the
    // layout's columns from the fields that fit them, no counterparties, so
    // that the request's reply can still name it. False without a layout.
    bool fixedPart(const std::string &msgType, const std::vector<FixField> &fields,
                   std::string &line) const;

    // Bytes of one group item of a message the client receives (after its
    // count column); 0 for a message without a group.
    size_t groupItemWidth(const std::string &msgName) const;

    // The line with every password column starred out, for logs; a line
    // without a layout shows its header only.
    std::string maskRecord(const std::string &line) const;
    // A FIX message (SOH-separated) for logs, SOH shown as "|", with values
    // starred out that are or may hold a password: those of a secret tag or
    // of FIX's password tags, a value holding a field whose separator is
    // missing, a value whose bytes reach a password column (beyond its own
    // column too) of its MsgType's record or of the record its function code
    // (80002) names, a field its record does not have, and of a message whose
    // MsgType korzgw has no layout for all but the header fields.
    std::string maskFix(const std::string &message) const;

    const RecordLayouts &layouts() const { return layouts_; }

  private:
    // Whether bytes first to end overlap a password column of the layout.
    bool reachesSecret(const RecordLayout &layout, size_t first, size_t end) const;
    // Whether a field's value stays out of the log (maskFix).
    bool hiddenInLog(const std::string &msgType, const RecordLayout *own, const RecordLayout *named,
                     int tag, const std::string &value) const;

    RecordLayouts layouts_;
};

} // namespace korzgw

#endif
