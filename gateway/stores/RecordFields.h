// The fields korzgw's exchange reads and writes, by the names the record
// layouts give them: each part asks for the spots of its records' fields and
// for the records' lengths once, when it is made, and keeps them. A name the
// layouts lack is noted; korzgw does not start until none is (complete()).
#ifndef KORZGW_RECORDFIELDS_H
#define KORZGW_RECORDFIELDS_H

#include "stores/RecordLayouts.h"

#include <string>
#include <vector>

namespace korzgw
{

// A record korzgw reads or builds: its function code and the fixed length
// of its host record (its group items or counterparty codes follow).
struct RecordShape {
    std::string funCode;
    size_t length = 0;
};

// The header every record begins with.
struct HeaderSpots {
    FieldSpot funCode, formID, msgTime, errorCode;
    size_t length = 0;
};

class RecordFields
{
  public:
    explicit RecordFields(const RecordLayouts &layouts);

    // The spot of a field of the record with this function code.
    FieldSpot spot(const std::string &funCode, const std::string &field);
    // The same for a field that only some desks' records carry: of width 0,
    // and not noted as missing, when the record lacks it (the record itself
    // must be there).
    FieldSpot optionalSpot(const std::string &funCode, const std::string &field);
    // The spot of a field of one item of the record's group.
    FieldSpot itemSpot(const std::string &funCode, const std::string &field);
    // The record's function code and fixed length.
    RecordShape shape(const std::string &funCode);
    // The width of one item of the record's group.
    size_t itemWidth(const std::string &funCode);
    const HeaderSpots &header() const { return header_; }

    // A line of a file korzgw writes (its file code, "515"): the spot of a
    // field, the width of its fixed part, and the same of one of its items.
    FieldSpot lineSpot(const std::string &fileCode, const std::string &field);
    size_t lineWidth(const std::string &fileCode);
    FieldSpot lineItemSpot(const std::string &fileCode, const std::string &field);
    size_t lineItemWidth(const std::string &fileCode);

    // False with every name asked for that the layouts lack, as "the record
    // layouts have no FI01.FraContract, FT20.DealTime".
    bool complete(std::string &error) const;

  private:
    const FieldLayout *record(const std::string &funCode);
    const FieldLayout *item(const std::string &funCode);
    // A file's line (or its item, "<code>.item"), noted when the layouts lack it.
    const FieldLayout *line(const std::string &name);
    FieldSpot spotIn(const FieldLayout *layout, const std::string &where, const std::string &field);
    void missing(const std::string &what);

    RecordLayouts layouts_;
    HeaderSpots header_;
    std::vector<std::string> missing_;
};

} // namespace korzgw

#endif
