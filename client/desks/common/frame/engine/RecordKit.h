#pragma once
// The record kit of the desk windows: fixed-width fields of host records by
// position (from 1) and width, both counted in bytes of the Big5 text. A field
// table is data, one row per field, written once per layout. Writing refuses
// a value that does not fit its field instead of cutting it or shifting it
// into the next field; reading never passes the end of a record: a record too
// short for a field is "not this record".
#include "core/text/RecordField.h"
#include "layouts/CoreLayout.h"

#include <string>
#include <vector>

namespace korz
{

// A record of this length or more is never sent (the main window takes every
// message as one record, and the inquiry windows would split it).
constexpr int kRecordLimit = 1024;

// Big5 text cut to at most width bytes at a character boundary, then padded
// with blanks to width: a double-byte character is never split.
std::string fitBig5(const std::string &text, int width);
// The length of the longest prefix of text of at most width bytes that ends
// at a character boundary.
int big5Prefix(const std::string &text, int width);

class RecordWriter
{
  public:
    // A record of `length` blanks.
    explicit RecordWriter(int length);

    // Left-justified, blank-padded; refused when longer than the field.
    bool text(const RecordField &f, const std::string &value);
    // Zero-padded on the left; refused when negative or wider than the field.
    bool digits(const RecordField &f, long long value);
    // A signed quantity: 0..(10^w - 1) zero-padded, a negative one as "-" and
    // w-1 digits; refused when it does not fit.
    bool signedDigits(const RecordField &f, long long value);
    // A rate in "000.0000" form (as wide as the field, four decimals);
    // refused when negative or too large.
    bool rate(const RecordField &f, double value);
    // Bytes appended behind the fixed part (counterparty codes).
    void append(const std::string &bytes) { rec_ += bytes; }
    // An item of one field appended behind the record (f.pos is 1): blank
    // padded, refused when longer than the field.
    bool appendItem(const RecordField &f, const std::string &value);

    // False once a value was refused; refused() names the first such field.
    bool ok() const { return refused_.empty(); }
    const std::string &refused() const { return refused_; }
    const std::string &record() const { return rec_; }

  private:
    bool inside(const RecordField &f);
    bool refuse(const RecordField &f);
    std::string rec_;
    std::string refused_;
};

class RecordReader
{
  public:
    explicit RecordReader(const std::string &rec) : rec_(rec) {}

    // The record holds every byte of the field.
    bool has(const RecordField &f) const;
    // The field's bytes; false when the record is too short for it.
    bool text(const RecordField &f, std::string &out) const;
    // The field as a whole number after trimming blanks (an optional sign);
    // false when too short or no number.
    bool number(const RecordField &f, long long &out) const;
    // The field as a decimal number after trimming; false as number().
    bool decimal(const RecordField &f, double &out) const;
    int length() const { return int(rec_.size()); }

  private:
    const std::string &rec_;
};

// The common header of every host record.
namespace HeaderField = layout::Header;
constexpr int kHeaderLength = layout::Header::kLength;

// The bytes of a field that the record holds, fewer at its end (midText by a
// field); for reads that check the record's length themselves or need none.
std::string midField(const std::string &rec, const RecordField &f);

// "0000" + key: the FormID a window writes into its records.
std::string formIdOfKey(const std::string &key);
// FunCode, FormID, time, "0000".
std::string recordHeader(const std::string &funCode, const std::string &key,
                         const std::string &hhmmss);
// The error text of a reply: its function code and error code in the
// program's message table (the two codes when there is none).
std::string replyErrorText(const std::string &rec);

} // namespace korz
