// A table korzgw keeps is written and read through one form: every value a
// record may carry (every byte, Big5 and full-width text, a "#" first, the
// separators) comes back from its row as it was written, a row is never
// taken for a comment, and a key written twice is refused by file and line.
#include "stores/CsvTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korzgw;

namespace
{

// The form of a kept table: a key column user, a free column name, and a digits-only column
// amount. escaped is set, so a value's bytes are written with % and two hex digits, as the refused
// cases show.
CsvForm keptForm()
{
    CsvForm form{{keyColumn("user"), {"name"}, {"amount", CsvCell::Digits}}, true};
    form.escaped = true;
    return form;
}

// Every byte value from 0 to 255 once, in order, including NUL, CR, LF, comma, '#' and '%'.
std::string everyByte()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

} // namespace

TEST(CsvTableTest, AKeptTableReadsBackEveryValueItsWriterWrote)
{
    const std::vector<std::string> values = {"#first",
                                             "a,b",
                                             "100%",
                                             "%2C",
                                             "%",
                                             "lin w",
                                             " blank ",
                                             "o'neil",
                                             "\"quoted\"",
                                             "cr\rlf\nend",
                                             "tab\there",
                                             std::string("nul\0in", 6),
                                             "\xA4\xFD\xA4\x6A\xA9\xFA",
                                             "\xB3\x5C\xA5\x5C",
                                             "\xA2\xCF\xA2\xAF\xA1\x40",
                                             "#",
                                             ",",
                                             "\r\n",
                                             everyByte()};
    const CsvForm form = keptForm();
    std::vector<std::vector<std::string>> rows;
    // Each row pairs value i with value n-1-i, so every value is written once as a key and once as
    // a name. With 19 values, row 0 holds "#first", everyByte() and "0". Keys stay distinct
    // because no value repeats.
    for (size_t i = 0; i < values.size(); ++i)
        rows.push_back({values[i], values[values.size() - 1 - i], std::to_string(i)});
    // The day passed to text is the one table.day() reads back after parse.
    const std::string text = CsvTable::text(form, "what the test keeps", rows, "20260105");
    CsvTable table;
    std::string error;
    ASSERT_TRUE(table.parse("kept.csv", text, form, error)) << error;
    EXPECT_EQ(table.day(), "20260105");
    ASSERT_EQ(table.rowCount(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(table.cell(r, "user"), rows[r][0]) << r;
        EXPECT_EQ(table.cell(r, "name"), rows[r][1]) << r;
        EXPECT_EQ(table.cell(r, "amount"), rows[r][2]) << r;
    }
}

TEST(CsvTableTest, WhatNoKeptTableHoldsIsRefusedByFileAndLine)
{
    const CsvForm form = keptForm();
    const std::string head = "20260105\n# kept\nuser,name,amount\n";
    struct Case {
        const char *what;
        std::string rows;
        const char *said;
    } cases[] = {
        {"a key twice", "a%2Cb,x,1\nc,y,2\na%2Cb,z,3\n", "kept.csv line 6 repeats the key"},
        {"a percent without two hex digits", "a%2,x,1\n", "kept.csv line 4 holds"},
        {"a percent whose second digit is no hex", "a%2G,x,1\n", "kept.csv line 4 holds"},
        {"a percent whose first digit is no hex", "a%G2,x,1\n", "kept.csv line 4 holds"},
        {"a percent at the end", "a,x%,1\n", "kept.csv line 4 holds"},
        {"a blank line", "a,x,1\n\n", "kept.csv line 5 is blank"},
        {"an amount that is no number", "a,x,1.x\n", "kept.csv line 4 holds amount"},
    };
    for (const Case &c : cases) {
        CsvTable table;
        std::string error;
        EXPECT_FALSE(table.parse("kept.csv", head + c.rows, form, error)) << c.what;
        // Only the start of the error is compared, so the detail after it may change without
        // failing the test.
        EXPECT_EQ(error.compare(0, std::string(c.said).size(), c.said), 0)
            << c.what << ": " << error;
    }
}
