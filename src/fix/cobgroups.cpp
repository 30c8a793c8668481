/*
 * Holds two static tables with lookups over them: the message names whose records carry
 * counterparty items, and the repeating-group definitions of incoming messages. isCobIterMsg scans
 * the name list up to its NULL end marker. fixGrpDefOf scans the group table in order and returns
 * the first entry whose name matches. fixGrpItemWidth sums a group's slot widths to give the size
 * of one item. Callers share both tables as constants.
 */
#include "fix/cobgroups.h"

#include <string.h>

// The NULL end marker is where isCobIterMsg stops, so any new name must go before it.
const char *const cobIterMsgNames[] = {"FQ01", "FI01", "IQ01", "II01", "WQ01",
                                       "WI01", "OQ01", "OI01", NULL};

int isCobIterMsg(const char *msgName)
{
    // The scan is a linear strcmp over the list, so msgName must be non-null.
    for (int i = 0; cobIterMsgNames[i] != NULL; i++) {
        if (strcmp(msgName, cobIterMsgNames[i]) == 0)
            return 1;
    }
    return 0;
}

// clang-format off
static const fixGrpDef_t grpDefs[] = {
    {"Y10", "fix2Cob_Y10_AddIter", "80090", 0, 0, 5,
     {{375, 4, -5, -6}, {80311, 3, -5, -6}, {80312, 3, -5, -6}, {80313, 3, -5, -6},
      {80314, 3, -5, -6}}},
    {"FI15", "fix2Cob_FI15_AddIter", "296", 0, 0, 9,
     {{80016, 5, -5, -6}, {375, 4, -9, -10}, {80018, 10, -13, -14}, {131, 5, -17, -18},
      {80300, 2, -5, -6}, {80301, 2, -5, -6}, {38, 4, -5, -6}, {80015, 6, -25, -26},
      {80361, 2, -27, -28}}},
    {"II15", "fix2Cob_II15_AddIter", "296", 0, 0, 9,
     {{80016, 5, -5, -6}, {375, 4, -9, -10}, {80018, 10, -13, -14}, {131, 5, -17, -18},
      {80302, 2, -5, -6}, {80303, 2, -5, -6}, {38, 4, -5, -6}, {80015, 6, -25, -26},
      {80361, 2, -27, -28}}},
    {"WI15", "fix2Cob_WI15_AddIter", "296", 0, 0, 8,
     {{80016, 5, -5, -6}, {375, 4, -9, -10}, {80018, 10, -13, -14}, {131, 5, -17, -18},
      {55, 7, -9, -10}, {80109, 8, -5, -6}, {38, 4, -5, -6}, {80015, 6, -25, -26}}},
    {"OI15", "fix2Cob_OI15_AddIter", "296", 0, 0, 11,
     {{80016, 5, -5, -6}, {375, 4, -9, -10}, {80018, 10, -13, -14}, {131, 5, -17, -18},
      {55, 7, -9, -10}, {80109, 8, -5, -6}, {80306, 6, -5, -6}, {80356, 1, -5, -6},
      {201, 1, -5, -6}, {38, 4, -5, -6}, {80015, 6, -25, -26}}},
    {"C13", "fix2Cob_C13_AddIter", "80090", 0, 0, 4,
     {{117, 5, -5, -6}, {375, 4, -5, -6}, {223, 8, -5, -6}, {80107, 3, -5, -6}}},
    {"C33", "fix2Cob_C33_AddIter", "80090", 0, 0, 4,
     {{117, 5, -5, -6}, {375, 4, -5, -6}, {223, 8, -5, -6}, {80107, 3, -5, -6}}},
    {"C53", "fix2Cob_C53_AddIter", "80090", 0, 0, 4,
     {{117, 5, -5, -6}, {375, 4, -5, -6}, {223, 8, -5, -6}, {80107, 3, -5, -6}}},
    {"C73", "fix2Cob_C73_AddIter", "80090", 0, 0, 4,
     {{117, 5, -5, -6}, {375, 4, -5, -6}, {223, 8, -5, -6}, {80107, 3, -5, -6}}},
    {"C85", "fix2Cob_C85_AddIter", "80090", 0, 1, 1, {{80305, 6, -5, -6}}},
    {"C43", "fix2Cob_C43_AddIter", "80090", 8, 8, 1, {{223, 8, -5, -6}}},
};
// clang-format on

const fixGrpDef_t *fixGrpDefs(int *count)
{
    *count = (int)(sizeof(grpDefs) / sizeof(grpDefs[0]));
    // The count comes from the array size, so adding a table entry needs no other change.
    return grpDefs;
}

const fixGrpDef_t *fixGrpDefOf(const char *msgName)
{
    int count = 0;
    const fixGrpDef_t *defs = fixGrpDefs(&count);
    // The scan follows table order, so if two entries shared a name, the earlier one would win.
    for (int i = 0; i < count; i++) {
        if (strcmp(defs[i].msgName, msgName) == 0)
            return &defs[i];
    }
    return NULL;
}

// For example, C13's four slots of widths 5, 4, 8 and 3 give an item of 20 bytes.
int fixGrpItemWidth(const fixGrpDef_t *grp)
{
    int width = 0;
    // Only the first nFld slots are counted. Slots past nFld are zero-initialized by the aggregate
    // initializer and never read.
    for (int i = 0; i < grp->nFld; i++)
        width += grp->fld[i].width;
    return width;
}
