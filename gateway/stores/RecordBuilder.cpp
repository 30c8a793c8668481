/*
 * Fills a blank record of fixed length and keeps the first reason any step refused instead of
 * stopping, so a chain of set and add calls always runs to its end and build() alone decides. Each
 * added item raises expected_ by its width and text_ by its bytes, and build compares the two
 * lengths.
 */
#include "stores/RecordBuilder.h"

namespace korzgw
{

RecordBuilder::RecordBuilder(std::string what, size_t length)
    : what_(std::move(what)), text_(length, ' '), expected_(length)
{
}

RecordBuilder::RecordBuilder(const HeaderSpots &header, const RecordShape &shape,
                             const std::string &formID, const std::string &msgTime,
                             const std::string &errorCode)
    : RecordBuilder(shape.funCode, shape.length)
{
    // setBody replaces everything from here to the end of the text.
    bodyAt_ = header.length;
    // Construction goes on after this; each header field below is checked again against the
    // record's length.
    if (shape.length < header.length)
        refuse("its layout is shorter than the header");
    set(header.funCode, shape.funCode);
    set(header.formID, formID);
    set(header.msgTime, msgTime);
    set(header.errorCode, errorCode);
}

RecordBuilder RecordBuilder::item(size_t width)
{
    return RecordBuilder("an item", width);
}

RecordBuilder RecordBuilder::line(const std::string &fileCode, size_t width)
{
    return RecordBuilder("a line of file " + fileCode, width);
}

void RecordBuilder::refuse(const std::string &why)
{
    // Only the first reason is kept, so a later failure in a chain does not hide the cause.
    if (refused_.empty())
        refused_ = why;
}

RecordBuilder &RecordBuilder::set(const FieldSpot &spot, const std::string &value)
{
    // A field is checked against both lengths, because added items may already have made the text
    // longer than the fixed part.
    if (spot.width == 0 || spot.end() > expected_ || spot.end() > text_.size())
        refuse(spot.name + " lies outside it");
    else if (value.size() > spot.width)
        // The value itself stays out of the reason: it may be anybody's.
        refuse(spot.name + " of " + std::to_string(value.size()) + " bytes is wider than its " +
               std::to_string(spot.width));
    else
        text_.replace(spot.at, spot.width, value + std::string(spot.width - value.size(), ' '));
    return *this;
}

RecordBuilder &RecordBuilder::setBody(const std::string &body)
{
    // This also overwrites items added before; only build checks the new length against expected_.
    text_.replace(bodyAt_, std::string::npos, body);
    return *this;
}

RecordBuilder &RecordBuilder::add(const RecordBuilder &item)
{
    std::string text, why;
    // A refused item adds no text but still counts its width, and its own reason is kept.
    if (!item.build(text, why))
        refuse(why);
    text_ += text;
    expected_ += item.expected_;
    return *this;
}

bool RecordBuilder::build(std::string &record, std::string &error) const
{
    // A refusal comes before a length mismatch. A 100-byte record with a refused 20-byte item
    // reports the item's reason, not 100 bytes against 120.
    if (refused_.empty() && text_.size() != expected_)
        error = what_ + ": " + std::to_string(text_.size()) + " bytes where its layout has " +
                std::to_string(expected_);
    else if (!refused_.empty())
        error = what_ + ": " + refused_;
    else {
        record = text_;
        return true;
    }
    return false;
}

} // namespace korzgw
