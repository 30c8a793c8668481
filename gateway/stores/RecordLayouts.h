// The record layouts korzgw reads. The record-layout profile (data/ziravor.ini)
// drives the message conversion: one section per message name, colName lists
// the FIX tag of each column and cobOffset its first and last byte, counted
// from 0 at the system identifier in front of the host record. The layouts'
// own tables (data/layouts/*.csv, from which the profile is written) name
// each field: korzgw's exchange reads and writes the fields of a record by
// those names, and the items of a record's group by items.csv.
#ifndef KORZGW_RECORDLAYOUTS_H
#define KORZGW_RECORDLAYOUTS_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

struct Column {
    int tag = 0;
    size_t first = 0;
    size_t length = 0;
    size_t end() const { return first + length; }
};

// Where a field lies: in a host record (from 0 at its function code, the
// system identifier not counted) or in one group item (from 0 at its first
// byte). A width of 0 is no field.
struct FieldSpot {
    std::string name;
    size_t at = 0;
    size_t width = 0;
    size_t end() const { return at + width; }
};

struct NamedField {
    int tag = 0;
    FieldSpot spot;
};

// A record's fields by name (the header's first), or a group item's.
struct FieldLayout {
    std::vector<NamedField> fields; // in the order of their positions
    size_t length = 0;              // one past the last byte
    const NamedField *find(const std::string &name) const;
};

struct RecordLayout {
    std::string msgName;
    std::vector<Column> columns;
    const Column *find(int tag) const;
    // One past the last byte of the columns.
    size_t fixedLength() const;
};

class RecordLayouts
{
  public:
    bool loadFile(const std::string &path, std::string &error);
    bool parse(const std::string &text, std::string &error);

    const RecordLayout *find(const std::string &msgName) const;
    std::vector<std::string> names() const;

    // "L01" for the function code "0201"; empty for an unknown class.
    static std::string msgName(const std::string &funCode);

    // The layouts' tables of a folder: the records' fields (every .csv file
    // but the tag list tags.csv, the group items items.csv and the file lines
    // filelines.csv; rows
    // msgName,field,tag,first,last, the rows of "*" the header of every
    // record), the items of the records' groups (items.csv, the same rows
    // with offsets inside one item) and the file lines (parseLines). False
    // with the file, line and reason of a row it cannot read.
    bool loadFields(const std::string &dir, std::string &error);
    // The same from texts: the records' files (name and text), then
    // items.csv's text.
    using NamedText = std::pair<std::string, std::string>;
    bool parseFields(const std::vector<NamedText> &recordFiles, const std::string &items,
                     std::string &error);
    // The lines of the files korzgw writes (filelines.csv: rows
    // code,field,tag,first,last with offsets from the line's first byte; the
    // rows of "<code>.item" one item of the line). False with the line and
    // reason of a row it cannot read.
    bool parseLines(const std::string &text, std::string &error);
    // A file's line by its code; one item of it; nullptr when none is laid out.
    const FieldLayout *line(const std::string &fileCode) const;
    const FieldLayout *lineItem(const std::string &fileCode) const;
    // A record's fields by message name; nullptr when the tables have none.
    const FieldLayout *record(const std::string &msgName) const;
    // The fields of one item of a record's group; nullptr without a group.
    const FieldLayout *item(const std::string &msgName) const;
    // The header every record begins with.
    const FieldLayout &header() const { return header_; }

    // The password tags: the rows of the layouts' tag list (tags.csv:
    // tag,name,secret,meaning) marked secret "Y". Never written to a log.
    // False with the file, line and reason of a row it cannot read, which
    // might be a password's.
    bool loadSecretTags(const std::string &tagsCsvPath, std::string &error);
    bool parseSecretTags(const std::string &path, const std::string &text, std::string &error);
    bool isSecretTag(int tag) const { return secretTags_.count(tag) != 0; }
    bool hasSecretTags() const { return !secretTags_.empty(); }

  private:
    std::map<std::string, RecordLayout> layouts_;
    std::set<int> secretTags_;
    FieldLayout header_;
    std::map<std::string, FieldLayout> records_;
    std::map<std::string, FieldLayout> items_;
    std::map<std::string, FieldLayout> lines_;
};

} // namespace korzgw

#endif
