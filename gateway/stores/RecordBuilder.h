// A record korzgw builds field by field, where the record layouts put the
// fields: its header first, then blanks up to its fixed length, then the
// items of its group. A value wider than its field is refused, never cut, and
// a record that does not come out at its layout's length (its items
// counted) is not made: build() says why, and nothing is to be sent.
#ifndef KORZGW_RECORDBUILDER_H
#define KORZGW_RECORDBUILDER_H

#include "stores/RecordFields.h"

#include <string>

namespace korzgw
{

class RecordBuilder
{
  public:
    // A record of the shape, its header filled in.
    RecordBuilder(const HeaderSpots &header, const RecordShape &shape, const std::string &formID,
                  const std::string &msgTime, const std::string &errorCode);
    // One item of a record's group, of the item's width.
    static RecordBuilder item(size_t width);
    // A line of the file with this code, of the line's width (its items follow).
    static RecordBuilder line(const std::string &fileCode, size_t width);

    // The value in the field, blank-padded on the right.
    RecordBuilder &set(const FieldSpot &spot, const std::string &value);
    // Everything after the header at once: a body that is also a line of a
    // file the client fetches (a deal line).
    RecordBuilder &setBody(const std::string &body);
    // An item of the record's group, after what is there.
    RecordBuilder &add(const RecordBuilder &item);

    // The record; false with the reason when a value was refused or the
    // record is not of its length.
    bool build(std::string &record, std::string &error) const;
    const std::string &what() const { return what_; }

  private:
    RecordBuilder(std::string what, size_t length);
    void refuse(const std::string &why);

    std::string what_; // the function code, or "an item"
    std::string text_;
    size_t bodyAt_ = 0;
    size_t expected_ = 0;
    std::string refused_;
};

} // namespace korzgw

#endif
