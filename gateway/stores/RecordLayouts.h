// The record layouts of the record-layout profile (data/ziravor.ini), read by
// korzgw's own code: one section per message name, colName lists the FIX tag
// of each column and cobOffset its first and last byte, counted from 0 at the
// system identifier in front of the host record.
#ifndef KORZGW_RECORDLAYOUTS_H
#define KORZGW_RECORDLAYOUTS_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace korzgw
{

struct Column {
    int tag = 0;
    size_t first = 0;
    size_t length = 0;
    size_t end() const { return first + length; }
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

    // The password tags: the rows of the layouts' tag list (tags.csv:
    // tag,name,secret,meaning) marked secret "Y". Never written to a log.
    bool loadSecretTags(const std::string &tagsCsvPath, std::string &error);
    void parseSecretTags(const std::string &text);
    bool isSecretTag(int tag) const { return secretTags_.count(tag) != 0; }
    bool hasSecretTags() const { return !secretTags_.empty(); }

  private:
    std::map<std::string, RecordLayout> layouts_;
    std::set<int> secretTags_;
};

} // namespace korzgw

#endif
