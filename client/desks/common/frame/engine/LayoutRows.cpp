/*
 * Builds a field list by chained calls, each appending rows tagged with the record's function
 * code. items() marks the fields of a group item, length() records a fixed-part length, and add()
 * puts another list's rows and lengths behind these, order kept.
 */
#include "desks/common/frame/engine/LayoutRows.h"

namespace korz
{

LayoutRows &LayoutRows::fields(const std::string &funCode,
                               std::initializer_list<RecordField> fields)
{
    for (const RecordField &f : fields)
        rows_.push_back({funCode, f, false});
    return *this;
}

LayoutRows &LayoutRows::fields(const std::string &funCode, const std::vector<RecordField> &fields)
{
    for (const RecordField &f : fields)
        rows_.push_back({funCode, f, false});
    return *this;
}

LayoutRows &LayoutRows::items(const std::string &funCode, std::initializer_list<RecordField> fields)
{
    for (const RecordField &f : fields)
        rows_.push_back({funCode, f, true});
    return *this;
}

LayoutRows &LayoutRows::length(const std::string &funCode, int length)
{
    lengths_.push_back({funCode, length});
    return *this;
}

LayoutRows &LayoutRows::add(const LayoutRows &other)
{
    // Appending keeps duplicates: a field listed twice appears twice.
    rows_.insert(rows_.end(), other.rows_.begin(), other.rows_.end());
    lengths_.insert(lengths_.end(), other.lengths_.begin(), other.lengths_.end());
    return *this;
}

} // namespace korz
