#pragma once
// What a window's field tables say about the records, as one list: each
// field with the function code of the record it lies in, the fields inside
// one group item, and the record lengths a table states. Every table lists
// itself this way, so that one check holds all of them against the record
// layouts (data/layouts) and a field moved in one place only is found.
#include "desks/common/frame/engine/RecordKit.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace korz
{

struct LayoutRow {
    std::string funCode; // "1001"
    RecordField field;   // position from 1 in the record, or in one item
    bool item = false;   // a field of one group item behind the fixed part
};

struct LayoutLength {
    std::string funCode;
    int length; // the fixed part, without group items
};

class LayoutRows
{
  public:
    LayoutRows &fields(const std::string &funCode, std::initializer_list<RecordField> fields);
    LayoutRows &fields(const std::string &funCode, const std::vector<RecordField> &fields);
    LayoutRows &items(const std::string &funCode, std::initializer_list<RecordField> fields);
    LayoutRows &length(const std::string &funCode, int length);
    LayoutRows &add(const LayoutRows &other);

    const std::vector<LayoutRow> &rows() const { return rows_; }
    const std::vector<LayoutLength> &lengths() const { return lengths_; }

  private:
    std::vector<LayoutRow> rows_;
    std::vector<LayoutLength> lengths_;
};

} // namespace korz
