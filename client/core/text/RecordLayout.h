#pragma once
// The record layouts of data/layouts, as the build wrote them into
// layouts/LayoutTable.h: a field by the function code of its record (or the
// code of its file) and its layout name. Code that knows its record at
// compile time names the generated constant instead (layouts/FraLayout.h:
// layout::FQ01::Rate), so that a wrong name fails the build; shared code that
// learns its codes from a desk's digit looks the field up here. A name the
// layout lacks is a fault of the program, found where the desk's profile is
// built: std::logic_error naming the record and the field.
#include "core/text/RecordField.h"

#include <string>

namespace korz::layout
{

// A field of a host record, from 1 in the record (header fields included).
RecordField field(const std::string &funCode, const std::string &name);
// A field of one item of a record's group, from 1 in the item.
RecordField itemField(const std::string &funCode, const std::string &name);
// A field of a file's line ("512"), or of one item of it ("512.item"), from 1
// in the line or the item.
RecordField lineField(const std::string &fileCode, const std::string &name);
// The fixed part of a record with its header, of one item of its group, and
// of a file's line or one item of it, in bytes.
int length(const std::string &funCode);
int itemLength(const std::string &funCode);
int lineLength(const std::string &fileCode);
// The record's layout has the field (a desk's record may lack what another's has).
bool hasField(const std::string &funCode, const std::string &name);

} // namespace korz::layout
