// What a desk reads of the main window's menu table: each window class finds
// its own row, and a class no menu item opens is refused by name.
#include "desks/common/frame/DeskWindowClass.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace korz;

TEST(DeskMenuRows, EveryClassFindsItsOwnRowAndTag)
{
    for (const ChildWindowEntry &row : childWindowTable()) {
        SCOPED_TRACE(row.className);
        EXPECT_EQ(findDeskMenuRow(row.className), &row);
        EXPECT_EQ(deskWindowTag(row.className), row.tag);
    }
}

TEST(DeskMenuRows, AClassWithoutAMenuItemIsRefusedByName)
{
    // Menu item names are not class names.
    for (const char *name : {"TFraConTrdFrm", "mnuFraQuote", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(findDeskMenuRow(name), nullptr);
        try {
            deskWindowTag(name);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error &e) {
            EXPECT_NE(std::string(e.what()).find(std::string("class ") + name), std::string::npos)
                << e.what();
        }
    }
}
