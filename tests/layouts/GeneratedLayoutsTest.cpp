// The layouts the build generated from data/layouts (layouts/LayoutTable.h,
// the named constants of layouts/*Layout.h) against the layout files as the
// tests read them on their own: every field where its file has it, none the
// files lack; and the lookups by function code and file code, which name
// the record and the field a profile asks for in vain.
#include <gtest/gtest.h>

#include "LayoutFiles.h"
#include "core/text/RecordLayout.h"
#include "layouts/CoreLayout.h"
#include "layouts/FilelinesLayout.h"
#include "layouts/FraLayout.h"
#include "layouts/ItemsLayout.h"
#include "layouts/LayoutTable.h"

#include <set>
#include <stdexcept>
#include <string>

namespace
{

using korz::RecordField;
namespace layout = korz::layout;

// Loads the layout files once, on first call, into a function-local static, so every test in this
// file reads the same Layouts, including any problems found while loading them.
const layout_files::Layouts &files()
{
    static const layout_files::Layouts l =
        layout_files::load(std::string(KORZ_SOURCE_DIR) + "/data/layouts");
    return l;
}

// Renders a field as "msg name at pos width" so generated and file fields can be compared as plain
// strings in sets; for example, msg "FQ01" with field {"Rate", 5, 8} gives "FQ01 Rate at 5 width
// 8".
std::string text(const std::string &msg, const RecordField &f)
{
    return msg + " " + f.name + " at " + std::to_string(f.pos) + " width " +
           std::to_string(f.width);
}

// The generated rows and the files' rows, each as "msg name at pos width":
// record offsets count from the SystemID (position p is offset p+1), items'
// and lines' from their first byte.
TEST(GeneratedLayouts, HoldEveryFieldOfTheLayoutFilesWhereTheFilesHaveIt)
{
    const layout_files::Layouts &l = files();
    // The streamed front() is evaluated only when the assertion fails, so it is never called on an
    // empty list.
    ASSERT_TRUE(l.problems.empty()) << l.problems.front();
    // Turns a file's inclusive first..last span into pos and width; for example, a record field
    // with first 25, last 29 and shift -1 becomes pos 24, width 29-25+1 = 5.
    auto spot = [](const std::string &msg, const layout_files::Field &f, int shift) {
        return text(msg, {f.name.c_str(), f.first + shift, f.last - f.first + 1});
    };
    std::set<std::string> fromFiles, generated;
    // Header fields are keyed under "*" because they belong to every record rather than to one
    // message.
    for (const layout_files::Field &f : l.header)
        if (f.name != "SystemID") // in front of the host record
            fromFiles.insert(spot("*", f, -1));
    for (const auto &[msg, fields] : l.fixed)
        for (const layout_files::Field &f : fields)
            fromFiles.insert(spot(msg, f, -1));
    // The "item " prefix keeps an item field apart from a record field that has the same message
    // and field name.
    for (const auto &[msg, fields] : l.items)
        for (const layout_files::Field &f : fields)
            fromFiles.insert(spot("item " + msg, f, 1));
    // Lines get their own "line " prefix for the same reason, keyed by file code.
    for (const auto &[code, fields] : l.lines)
        for (const layout_files::Field &f : fields)
            fromFiles.insert(spot("line " + code, f, 1));
    // Generated rows are rendered with the same prefixes so that the two sets differ only where a
    // field's name, position or width differs.
    for (const layout::TableRow &r : layout::kRecordRows)
        generated.insert(text(r.msgName, r.field));
    for (const layout::TableRow &r : layout::kItemRows)
        generated.insert(text(std::string("item ") + r.msgName, r.field));
    for (const layout::TableRow &r : layout::kLineRows)
        generated.insert(text(std::string("line ") + r.msgName, r.field));
    // Both directions are collected before asserting, so one run lists every missing and every
    // extra field instead of stopping at the first.
    std::string missing, extra;
    for (const std::string &s : fromFiles)
        if (!generated.count(s))
            missing += s + "\n";
    for (const std::string &s : generated)
        if (!fromFiles.count(s))
            extra += s + "\n";
    EXPECT_TRUE(missing.empty()) << "not generated:\n" << missing;
    EXPECT_TRUE(extra.empty()) << "not in the files:\n" << extra;

    // Each fixed record in the files must appear exactly once in kRecordNames, and the equal sizes
    // rule out generated names that have no file.
    std::set<std::string> names(std::begin(layout::kRecordNames), std::end(layout::kRecordNames));
    for (const auto &entry : l.fixed)
        EXPECT_EQ(names.count(entry.first), 1u) << entry.first;
    EXPECT_EQ(names.size(), l.fixed.size());
}

// The named constants and the lengths, a record, an item and a line each,
// against the files.
TEST(GeneratedLayouts, NameTheirConstantsAndLengthsAsTheFilesDo)
{
    const layout_files::Layouts &l = files();
    // Pairs one generated constant with the file's field for it and the shift its kind uses; file
    // is null when the lookup finds nothing.
    struct Case {
        const char *what;
        RecordField field;
        const layout_files::Field *file;
        int shift;
    };
    const Case cases[] = {
        {"header", layout::Header::ErrorCode, l.find("FQ01", "ErrorCode"), -1},
        {"record", layout::FQ01::RateIndex, l.find("FQ01", "RateIndex"), -1},
        {"deal", layout::FT20::DealTime, l.find("FT20", "DealTime"), -1},
        {"item", layout::C13Item::Rate, l.findItem("C13", "Rate"), 1},
        {"line", layout::Line518::MinuteCount, l.findLine("518", "MinuteCount"), 1},
        {"line item", layout::Line518Item::MinuteVolume, l.findLine("518.item", "MinuteVolume"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside the loop returns from the whole test, so one missing file field also
        // skips the cases after it.
        ASSERT_NE(c.file, nullptr);
        EXPECT_EQ(c.field.name, c.file->name);
        EXPECT_EQ(c.field.pos, c.file->first + c.shift);
        EXPECT_EQ(c.field.width, c.file->last - c.file->first + 1);
    }
    // Two lengths are checked against the files; the header, item and line lengths are checked
    // against fixed numbers.
    EXPECT_EQ(layout::FQ01::kLength, l.length("FQ01"));
    EXPECT_EQ(layout::C14::kLength, l.length("C14"));
    EXPECT_EQ(layout::Header::kLength, 22);
    EXPECT_EQ(layout::C13Item::kLength, 20);
    EXPECT_EQ(layout::Line512::kLength, 46);
}

TEST(RecordLayoutLookup, FindsAFieldByItsRecordsCodeAndName)
{
    struct Case {
        RecordField found, expected;
    };
    // Lookups go by function code rather than record name: "1001" gives FQ01's fields, "0514" a
    // header field, and "2001" SeqNo at 24 width 5.
    const Case cases[] = {
        {layout::field("1001", "Rate"), layout::FQ01::Rate},
        {layout::field("2001", "SeqNo"), {"SeqNo", 24, 5}},
        {layout::field("1002", "Rate"), layout::FQ02::Rate},
        {layout::field("0514", "FunCode"), layout::Header::FunCode},
        {layout::itemField("0513", "Rate"), layout::C13Item::Rate},
        {layout::lineField("512", "SellQuote"), layout::Line512::SellQuote},
        {layout::lineField("518.item", "MinuteRate"), layout::Line518Item::MinuteRate},
    };
    for (const Case &c : cases) {
        // Comparing the rendered text shows name, position and width on failure and needs no
        // equality operator on RecordField.
        EXPECT_EQ(text("", c.found), text("", c.expected));
    }
    EXPECT_EQ(layout::length("1001"), 58);
    EXPECT_EQ(layout::length("0514"), 22);
    EXPECT_EQ(layout::itemLength("0513"), 20);
    EXPECT_EQ(layout::lineLength("512"), 46);
    // hasField answers without throwing, unlike field, which refuses an unknown name with a
    // logic_error.
    EXPECT_TRUE(layout::hasField("1001", "FraContract"));
    EXPECT_FALSE(layout::hasField("2001", "FraContract"));
}

TEST(RecordLayoutLookup, ANameTheLayoutLacksIsRefusedWithTheRecordAndTheName)
{
    struct Case {
        const char *what;
        // Points at field, itemField or lineField, which share this signature, so one loop covers
        // all three kinds of lookup.
        RecordField (*look)(const std::string &, const std::string &);
        const char *code, *name;
        const char *said; // a part of the error
    };
    const Case cases[] = {
        {"old name", layout::field, "1001", "sequence number",
         "1001 (FQ01) has no field sequence number"},
        {"other desk", layout::field, "2001", "FraContract",
         "2001 (IQ01) has no field FraContract"},
        {"no layout", layout::field, "1099", "SeqNo", "1099"},
        {"no class", layout::field, "9901", "SeqNo", "9901"},
        {"no item", layout::itemField, "0514", "Rate", "0514"},
        {"item name", layout::itemField, "0513", "Side", "has no field Side"},
        {"line", layout::lineField, "515", "BuyQuote", "file 515 has no field BuyQuote"},
    };
    for (const Case &c : cases) {
        // A try/catch is used instead of EXPECT_THROW so the message can be searched for the
        // record and the name; ADD_FAILURE is reached only when nothing is thrown.
        try {
            c.look(c.code, c.name);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::logic_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // Lengths of unknown codes are refused with the same exception type as field lookups.
    EXPECT_THROW(layout::length("1099"), std::logic_error);
    EXPECT_THROW(layout::lineLength("999"), std::logic_error);
}

} // namespace
