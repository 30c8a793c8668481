/*
 * Helpers shared by both conversion directions: opening a record layout from the profile the
 * channel supplies, reading the count held in a count column, and masking password values in log
 * lines. getCobVarColDef reads column text through col->pos, so its layout must already be bound
 * to a record by cobParseOneMsg.
 */
#include "fix/cobconv.h"

#include <ctype.h>

#include "fix/passwordtags.h"
#include "ut/log.h"
#include "ut/ustr.h"

int cobOpenLayout(const cobConv_t *cv, const char *msgName, cobLayout_t *layout)
{
    // The file channel hands over the file as it stands when it has it read.
    if (cv->channel == COB_FILE_CHANNEL && !cv->prof)
        return openCobParser(cv->profPath, msgName, layout);
    // Every other case, including a file channel whose profile is already loaded, takes the loaded
    // form.
    return openCobParser(cv->prof, msgName, layout);
}

int getCobVarColDef(const char *colName, const cobLayout_t *layout, int channel, int *count,
                    char **after)
{
    char text[FLD_CONV_BUF_SIZE];
    const cobColDef_t *col = NULL;
    if (cobGetTheField(layout, colName, sizeof(text), text, &col) != 0) {
        dlogErr("getCobVarColDef, cobGetTheField(%s) error\n", colName);
        return -1;
    }
    *after = col->pos + (col->length > 0 ? col->length : 0);
    // *after is set before the count is parsed, so it holds the column's end even when the text is
    // not a number. Leading blanks are skipped only to detect an all-blank text.
    const char *p = text;
    while (*p == ' ')
        p++;
    if (*p == '\0') {
        *count = 0;
        return 0;
    }
    // uAtoi is given the original text, leading blanks included.
    int rc = uAtoi(text, count);
    if (rc != 0) {
        dlogErr("getCobVarColDef, uAtoi(%s) error\n", text);
        // The message channel turns every parse failure into -2, while the file channel passes
        // uAtoi's own code through.
        return channel == COB_MSG_CHANNEL ? -2 : rc;
    }
    return 0;
}

const char *cobLogValue(int tag, const char *value)
{
    return isPasswordTag(tag) ? "********" : value;
}
