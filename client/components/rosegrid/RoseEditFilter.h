#pragma once
// The key filters of the coloured grid's in-place editor, widget-free: they
// work on the editor's text and selection and say whether the key was handled.
// Lengths of plain texts count Big5 bytes, as the records hold them.
#include "components/grid/GridTypes.h"
#include "platform/VirtualKeys.h"

#include <QString>

namespace korz
{

// Per-cell entry limits; 0 or empty means no limit.
struct TEditLimits {
    double MaxValue = 0;
    double MinValue = 0;
    unsigned MaxIntegerPartLength = 0;
    unsigned MaxFractionPartLength = 0;
    unsigned MaxTextLength = 0;
    QString DefaultText;
    // A minus sign may be typed like a digit (the second build of the grid).
    bool AllowMinus = false;
    bool Numeric() const { return MaxIntegerPartLength > 0 || MaxFractionPartLength > 0; }
};

// Character codes of the editing keys as a key press carries them.
constexpr int kEnterChar = kCharReturn;
constexpr int kEscChar = kCharEscape;

// Text and selection of an edit line; the caret is SelStart when SelLength is 0.
struct TEditText {
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
};

// Grid settings the filter reads.
struct TEditFilterGrid {
    bool AutoEditNextCell = false;
    bool AutoCROnMaxLength = false;
};

// Filters a key press (Key a character code, IsKeyDown false) or a key-down
// (Key a Qt key code, IsKeyDown true) of a plain cell. True: the key is used
// up (Edit may have changed); Complete: the entry is full and ends as Enter.
bool FilterNumericKey(const TEditLimits &Limits, const TEditFilterGrid &Grid, int Key,
                      TShiftState Shift, bool IsKeyDown, TEditText &Edit, bool &Complete);

// Enforces the minimum on a numeric text: below it (or not a number) the text
// becomes the minimum, with the fraction digits of the limits.
QString EnforceMinimum(const TEditLimits &Limits, const QString &Text);
// Whether a whole text (pasted, not typed) keeps the limits: a number within
// the lengths and the range, or a plain text within the length.
bool TextWithinLimits(const TEditLimits &Limits, const QString &Text);

} // namespace korz
