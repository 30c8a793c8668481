#pragma once
// A fixed-width field of a host record, of one item of a record's group or of
// a file's line: its layout name, its first byte (from 1) and its width, both
// in bytes of the Big5 text. The layouts of data/layouts give every field the
// client reads or writes (core/text/RecordLayout.h, the generated
// layouts/*Layout.h).

namespace korz
{

struct RecordField {
    const char *name;
    int pos;   // first byte, from 1
    int width; // bytes
    constexpr int end() const { return pos + width - 1; }
};

} // namespace korz
