// Every form in which korzgw stores a value escaped (a cell of a kept table,
// the file name of a stored profile, a field of the day store's journal)
// writes each byte as it always has: the bytes it escapes as "%" and two
// upper-case hex digits, every other byte as it is. What korzgw wrote before
// must read back, so the written bytes themselves are the rows, every byte
// of each form.
#include "stores/CsvTable.h"
#include "stores/DayStore.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace korzgw;

namespace
{

std::string hexOf(unsigned char b)
{
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", b);
    return buf;
}

bool letterOrDigit(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

struct Form {
    const char *what;
    std::string (*write)(const std::string &value);
    // Whether the form writes the byte escaped.
    bool (*escapes)(unsigned char b);
};

const Form kForms[] = {
    {"a kept table's cell", [](const std::string &v) { return CsvTable::escape(v); },
     [](unsigned char b) { return b < 0x20 || b == 0x7F || std::strchr("%,#", b) != nullptr; }},
    {"a stored profile's name", [](const std::string &v) { return FileCatalog::profileName(v); },
     [](unsigned char b) { return !letterOrDigit(b) && b != '_' && b != '-'; }},
    {"a field of the day store's journal",
     [](const std::string &v) { return DayStore::fields({v}); },
     [](unsigned char b) { return b == '%' || b == '\t' || b == '\n' || b == '\r'; }},
};

} // namespace

TEST(StoredForms, EveryFormWritesEachByteAsBefore)
{
    for (const Form &form : kForms) {
        SCOPED_TRACE(form.what);
        for (int b = 0; b < 256; ++b) {
            const unsigned char byte = static_cast<unsigned char>(b);
            const std::string one(1, static_cast<char>(byte));
            EXPECT_EQ(form.write("a" + one + "z"),
                      "a" + (form.escapes(byte) ? hexOf(byte) : one) + "z")
                << "byte " << b;
        }
    }
    // Values as IDs and texts hold them.
    struct Row {
        const Form &form;
        std::string value, stored;
    };
    const Row rows[] = {
        {kForms[0], "a,b#c%", "a%2Cb%23c%25"},
        {kForms[0], "\x7F\x1F\n\xA4\xFD", "%7F%1F%0A\xA4\xFD"},
        {kForms[1], "o.neil", "o%2Eneil"},
        {kForms[1], "\xA4\xFD\xA4\x6A", "%A4%FD%A4j"},
        {kForms[1], "dealer_1-a", "dealer_1-a"},
        {kForms[2], "a\tb%\r\n", "a%09b%25%0D%0A"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.form.write(row.value), row.stored) << row.form.what;
}
