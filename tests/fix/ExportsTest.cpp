// The shared library exports exactly its export list, and never a
// vsnprintf that would replace the C library's for the whole process; its
// public header declares every export.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Both the public header and the library's own declarations: a function whose
// public declaration differs from the library's does not compile.
#include "dllkorzclir.h"
#include "ut/dtime.h"
#include "ut/ustr.h"

namespace
{

std::set<std::string> exportList()
{
    std::ifstream in(std::string(KORZ_SOURCE_DIR) + "/src/dllkorzclir.map");
    std::set<std::string> names;
    std::string word;
    bool global = false;
    while (in >> word) {
        if (word == "global:")
            global = true;
        else if (word == "local:")
            global = false;
        else if (global && word.back() == ';')
            names.insert(word.substr(0, word.size() - 1));
    }
    return names;
}

TEST(Exports, SharedLibraryExportsExactlyItsList)
{
    std::string cmd =
        std::string("nm -D --defined-only ") + KORZ_BIN_DIR + "/libdllkorzclir.so 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::set<std::string> found;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        char type = 0;
        char name[400];
        // "<address> <type> <name>"
        if (sscanf(line, "%*s %c %399s", &type, name) == 2 &&
            (type == 'T' || type == 'D' || type == 'B' || type == 'W'))
            found.insert(std::string(name).substr(0, std::string(name).find('@')));
    }
    ASSERT_EQ(0, pclose(p));
    std::set<std::string> expected = exportList();
    // The channels' nine, the readiness descriptor, the refused file, the
    // stop of the waits and the 21 helpers.
    EXPECT_EQ(9u + 1u + 1u + 1u + 21u, expected.size());
    // Every exported name is on the list; every name on the list is
    // exported.
    for (const std::string &n : found)
        EXPECT_EQ(1u, expected.count(n)) << n;
    for (const std::string &n : expected)
        EXPECT_EQ(1u, found.count(n)) << n;
    EXPECT_EQ(0u, found.count("vsnprintf"));
}

TEST(Exports, PublicHeaderDeclaresEveryExport)
{
    std::ifstream in(std::string(KORZ_SOURCE_DIR) + "/src/dllkorzclir.h");
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();
    ASSERT_FALSE(header.empty());
    for (const std::string &n : exportList()) {
        // "<type> name(" or "<type> *name(" at the start of a line.
        std::regex decl("(^|\\n)[A-Za-z_][A-Za-z0-9_ ]*[ *]" + n + "\\(");
        EXPECT_TRUE(std::regex_search(header, decl)) << n;
    }
}

} // namespace
