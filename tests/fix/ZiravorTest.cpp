// The record-layout profile data/ziravor.ini against its source, the layouts
// in data/layouts/*.csv, and against the rules of the conversions.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConvTestUtil.h"
#include "fix/bndconv.h"
#include "fix/cobgroups.h"
#include "fix/cobparser.h"
#include "fix/passwordtags.h"
#include "ut/heap.h"
#include "ut/prof.h"

namespace
{

// KORZ_SOURCE_DIR comes from the build, so the tests read the data files in the source tree
// whatever the working folder is.
const std::string layoutDir = std::string(KORZ_SOURCE_DIR) + "/data/layouts/";
const std::string profilePath = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";

// A layout column: the field name, the tag as text and the first and last byte of the record, both
// inclusive (SystemID spans 0 to 1).
struct Column {
    std::string field;
    std::string tag;
    int first;
    int last;
};

// Skips empty lines and lines starting with '#'. Cells are split on every comma with no quoting,
// and a trailing empty cell is lost: "a,b," gives two cells. A file that cannot be read gives no
// rows.
std::vector<std::vector<std::string>> csvRows(const std::string &path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// tag -> {name, secret}
std::map<std::string, std::pair<std::string, bool>> loadTags()
{
    std::map<std::string, std::pair<std::string, bool>> tags;
    for (const auto &row : csvRows(layoutDir + "tags.csv"))
        tags[row.at(0)] = {row.at(1), row.at(2) == "Y"};
    return tags;
}

// Sections of every layout file, header columns first, in file order.
std::vector<std::pair<std::string, std::vector<Column>>> loadLayouts()
{
    std::vector<std::string> files;
    DIR *dir = opendir(layoutDir.c_str());
    // A folder that cannot be opened yields no files, which the first Ziravor test catches with
    // ASSERT_FALSE. Sorting fixes the order that readdir leaves open.
    while (dirent *e = dir ? readdir(dir) : nullptr) {
        std::string name = e->d_name;
        // The tag list, the group items and the file lines are no sections.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".csv" && name != "tags.csv" &&
            name != "items.csv" && name != "filelines.csv")
            files.push_back(name);
    }
    if (dir)
        closedir(dir);
    std::sort(files.begin(), files.end());
    // The header rows ("*", in core.csv) open every section, also those of
    // files sorted before it.
    std::vector<Column> header;
    // A first pass over all the files collects the five-cell "*" rows, so the header is complete
    // even for files read before core.csv.
    for (const std::string &file : files)
        for (const auto &row : csvRows(layoutDir + file))
            if (row.size() == 5 && row[0] == "*")
                header.push_back(
                    {row.at(1), row.at(2), std::stoi(row.at(3)), std::stoi(row.at(4))});
    std::vector<std::pair<std::string, std::vector<Column>>> sections;
    for (const std::string &file : files) {
        for (const auto &row : csvRows(layoutDir + file)) {
            // A one-cell row opens a section holding only the header. Later rows whose first cell
            // is that name add to it, and a row with another name starts a new section.
            if (row.size() == 1) {
                sections.push_back({row[0], header});
                continue;
            }
            Column col{row.at(1), row.at(2), std::stoi(row.at(3)), std::stoi(row.at(4))};
            if (row[0] == "*") {
                continue;
            } else if (sections.empty() || sections.back().first != row[0]) {
                sections.push_back({row[0], header});
                sections.back().second.push_back(col);
            } else {
                sections.back().second.push_back(col);
            }
        }
    }
    return sections;
}

class Ziravor : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(0, profOpen(&pf, &arena, profilePath.c_str())); }
    void TearDown() override { hpFree(arena); }
    heap_t *arena = nullptr;
    prof_t *pf = nullptr;
};

TEST_F(Ziravor, EverySectionIsItsLayoutAndNothingElse)
{
    auto layouts = loadLayouts();
    ASSERT_FALSE(layouts.empty());
    std::set<std::string> names;
    for (const auto &[name, cols] : layouts) {
        EXPECT_TRUE(names.insert(name).second) << name << " is laid out twice";
        cobLayout_t layout;
        // The profile's section must list exactly the header plus the layout's own columns, in the
        // same order and at the same positions.
        ASSERT_EQ(0, openCobParser(pf, name.c_str(), &layout)) << name;
        ASSERT_EQ((int)cols.size(), layout.count) << name;
        for (int i = 0; i < layout.count; i++) {
            EXPECT_EQ(cols[i].tag, layout.col[i].name) << name << " " << cols[i].field;
            EXPECT_EQ(cols[i].first, layout.col[i].start) << name << " " << cols[i].field;
            EXPECT_EQ(cols[i].last, layout.col[i].end) << name << " " << cols[i].field;
        }
    }
    std::ifstream in(profilePath);
    std::string line;
    int sections = 0;
    while (std::getline(in, line)) {
        // Every profile line must be shorter than PROF_LINE_LEN; the message shows its first 40
        // characters.
        EXPECT_LT(line.size(), (size_t)PROF_LINE_LEN) << line.substr(0, 40);
        if (!line.empty() && line[0] == '[') {
            sections++;
            // The name runs from after '[' to the first ']'.
            std::string name = line.substr(1, line.find(']') - 1);
            EXPECT_TRUE(names.count(name)) << name << " has no layout";
        }
    }
    // Every profile section must be a known layout and the counts must match, so a layout missing
    // from the profile fails here unless some profile section is repeated.
    EXPECT_EQ((int)names.size(), sections);
}

TEST_F(Ziravor, ColumnsAreNamedTagsInsideTheRecordWithoutOverlaps)
{
    auto tags = loadTags();
    for (const auto &[name, cols] : loadLayouts()) {
        // File messages are looked up in the file table and all others in the message table. The
        // name must occur there as a msgName.
        int table = convtest::isFileMessage(name) ? BND_FILE_TABLE : BND_MSG_TABLE;
        int count = 0;
        const bndConvMap_t *tab = bndConvTable(table, &count);
        EXPECT_TRUE(std::any_of(
            tab, tab + count, [&name = name](const bndConvMap_t &e) { return name == e.msgName; }))
            << name << " is not a message name of its channel";

        std::vector<std::pair<int, int>> spans;
        std::set<std::string> seen;
        for (const Column &c : cols) {
            ASSERT_TRUE(tags.count(c.tag)) << name << ": tag " << c.tag << " is not in tags.csv";
            EXPECT_EQ(tags[c.tag].first, c.field) << name << ": tag " << c.tag;
            EXPECT_TRUE(seen.insert(c.tag).second) << name << ": tag " << c.tag << " twice";
            EXPECT_LE(0, c.first);
            EXPECT_LE(c.first, c.last) << name << " " << c.field;
            spans.push_back({c.first, c.last});
        }
        // Once sorted by first byte, each span must end before the next begins, because ends are
        // inclusive: 0–1 then 2–5 passes, while 0–2 then 2–5 fails.
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); i++)
            EXPECT_LT(spans[i - 1].second, spans[i].first) << name << " has overlapping columns";

        // The header of every record, so received records can be routed.
        static const Column header[] = {{"SystemID", "80001", 0, 1},
                                        {"FunCode", "80002", 2, 5},
                                        {"FormID", "80003", 6, 13},
                                        {"MsgTime", "80004", 14, 19},
                                        {"ErrorCode", "80005", 20, 23}};
        // Each of the five header fields must be present at exactly these bytes.
        for (const Column &h : header) {
            EXPECT_TRUE(std::any_of(cols.begin(), cols.end(),
                                    [&](const Column &c) {
                                        return c.tag == h.tag && c.first == h.first &&
                                               c.last == h.last;
                                    }))
                << name << " lacks " << h.field;
        }
    }
}

// A count column stands last and rightmost, so that its items or raw data
// follow it in the record and in the FIX message; the items' own tags are no
// columns, or the last item would also land in the fixed part.
TEST_F(Ziravor, CountColumnsFollowTheGroupRules)
{
    // The count column comes from the group definitions, from iterated messages (382 with items
    // 375), or for F03 and F13 (95 with items 96). Any other layout has none.
    for (const auto &[name, cols] : loadLayouts()) {
        std::string countCol;
        std::set<std::string> itemTags;
        if (const fixGrpDef_t *grp = fixGrpDefOf(name.c_str())) {
            countCol = grp->countCol;
            for (int i = 0; i < grp->nFld; i++)
                itemTags.insert(std::to_string(grp->fld[i].tag));
        } else if (isCobIterMsg(name.c_str())) {
            countCol = "382";
            itemTags.insert("375");
        } else if (name == "F03" || name == "F13") {
            countCol = "95";
            itemTags.insert("96");
        }
        int rightmost = 0;
        for (const Column &c : cols) {
            rightmost = std::max(rightmost, c.last);
            EXPECT_FALSE(itemTags.count(c.tag)) << name << ": item tag " << c.tag << " as column";
            // Any of the four count tags used as a column must be this layout's own count column.
            // A layout without a group must therefore not carry them.
            if (c.tag == "382" || c.tag == "95" || c.tag == "296" || c.tag == "80090") {
                EXPECT_EQ(countCol, c.tag) << name << ": count column without its items";
            }
        }
        if (countCol.empty())
            continue;
        // The count column must be last in list order and also end at the highest byte of any
        // column.
        ASSERT_EQ(countCol, cols.back().tag) << name << ": count column not last";
        EXPECT_EQ(rightmost, cols.back().last) << name << ": count column not rightmost";
    }
}

// Tags below 80000 are the standard ones that the conversions name; every
// other field has a custom tag.
TEST(ZiravorTags, StandardTagsAreTheConversionsOwnAndPasswordsAreMarked)
{
    // Starts from the count and item tags named in the group-rules test, then adds every item tag
    // of the group definitions.
    std::set<int> named = {95, 96, 382, 375, 296};
    int count = 0;
    const fixGrpDef_t *defs = fixGrpDefs(&count);
    for (int g = 0; g < count; g++) {
        for (int i = 0; i < defs[g].nFld; i++)
            named.insert(defs[g].fld[i].tag);
    }
    std::set<int> secret;
    for (const auto &[tag, info] : loadTags()) {
        int number = std::stoi(tag);
        if (info.second)
            secret.insert(number);
        EXPECT_TRUE(number >= 80000 || named.count(number)) << tag << " " << info.first;
    }
    // The tags marked "Y" in tags.csv must equal the passwordTags array exactly, and isPasswordTag
    // must accept each of them; 80006 stands for a tag it must refuse.
    EXPECT_EQ(secret, std::set<int>(passwordTags, passwordTags + passwordTagCount));
    for (int tag : secret)
        EXPECT_TRUE(isPasswordTag(tag));
    EXPECT_FALSE(isPasswordTag(80006));
}

} // namespace
