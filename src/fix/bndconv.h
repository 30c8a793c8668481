#pragma once
// Conversion tables: which FIX message belongs to which function code of the
// client, for the file channel and for the message channel.

// Converts one field value; returns the output's length or a negative number.
typedef int (*fldConvFunc_t)(const char *colName, const char *in, int outSize, char *out);

typedef struct bndConvMap_s {
    char msgName[32]; // "FQ01": also the record's section in the profile
    char MsgType[32]; // "UFQ01"
    char funcId[8];   // "1001"
    fldConvFunc_t cob2FixFldConvFunc;
    fldConvFunc_t fix2CobFldConvFunc;
} bndConvMap_t;

enum { BND_FILE_TABLE = 0, BND_MSG_TABLE = 1 };
enum { BND_BY_FUNCID = 0, BND_BY_MSGTYPE = 1 };

// Output size the conversions hand to a field converter.
#define FLD_CONV_BUF_SIZE 2048

// Copies the input when it is shorter than outSize; -1 (logged) otherwise.
int copyFldConv(const char *colName, const char *in, int outSize, char *out);

// First entry of the table whose funcId or MsgType equals text exactly; null
// when there is none.
const bndConvMap_t *getBndConvEntry(int table, int by, const char *text);

// The table itself, for checks that walk it.
const bndConvMap_t *bndConvTable(int table, int *count);
