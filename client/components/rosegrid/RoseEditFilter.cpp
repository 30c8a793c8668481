/*
 * Checks keys and pasted texts of a grid editor against per-cell limits without touching a widget.
 * FilterNumericKey builds the text a key would give on a copy, then drops the key or reshapes that
 * text by moving or adding the decimal point or cutting fraction digits. It then places the caret
 * and says whether the entry is full. EnforceMinimum and TextWithinLimits serve the Enter and
 * paste cases, and all three parse through plainNumber.
 */
#include "components/rosegrid/RoseEditFilter.h"

#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"

#include <QLocale>

namespace korz
{

namespace
{

bool plainNumber(const QString &s, double &v)
{
    bool ok = false;
    v = s.trimmed() == s ? s.toDouble(&ok) : 0;
    return ok;
}

} // namespace

QString EnforceMinimum(const TEditLimits &Limits, const QString &Text)
{
    double v = 0;
    if (plainNumber(Text, v) && v >= Limits.MinValue)
        return Text;
    // Below the minimum, the minimum is written with the allowed fraction digits, e.g. MinValue 5
    // with two digits gives "5.00"; with no fraction limit it is written in its shortest form,
    // "5".
    if (Limits.MaxFractionPartLength > 0)
        return QString::asprintf("%.*f", int(Limits.MaxFractionPartLength), Limits.MinValue);
    return QString::number(Limits.MinValue, 'g', QLocale::FloatingPointShortest);
}

bool TextWithinLimits(const TEditLimits &Limits, const QString &Text)
{
    if (Text.isEmpty())
        return true;
    if (!Limits.Numeric())
        return Limits.MaxTextLength == 0 || unsigned(big5Length(Text)) <= Limits.MaxTextLength;
    QString digits = Text;
    if (Limits.AllowMinus && digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    for (QChar ch : digits)
        if (!ch.isDigit() && ch != QLatin1Char('.'))
            return false;
    double v = 0;
    if (!plainNumber(Text, v))
        return false;
    const int dot = digits.indexOf(QLatin1Char('.'));
    const unsigned intLength = unsigned(dot >= 0 ? dot : digits.size());
    const unsigned fracLength = dot >= 0 ? unsigned(digits.size() - dot - 1) : 0;
    // Example with 3 integer and 2 fraction digits: "123.45" passes, "1234" and "1.234" fail; when
    // no fraction digits are allowed, any point fails.
    if (dot >= 0 && Limits.MaxFractionPartLength == 0)
        return false;
    if (Limits.MaxIntegerPartLength > 0 && intLength > Limits.MaxIntegerPartLength)
        return false;
    if (fracLength > Limits.MaxFractionPartLength)
        return false;
    if (Limits.MaxValue > 0 && v > Limits.MaxValue)
        return false;
    return !(Limits.MinValue > 0 && v < Limits.MinValue);
}

bool FilterNumericKey(const TEditLimits &Limits, const TEditFilterGrid &Grid, int Key,
                      TShiftState Shift, bool IsKeyDown, TEditText &Edit, bool &Complete)
{
    Complete = false;
    const bool numeric = Limits.Numeric();
    const unsigned maxInt = Limits.MaxIntegerPartLength;
    const unsigned maxFrac = Limits.MaxFractionPartLength;
    // With no limit of any kind, the key is left to the editor untouched.
    if (!numeric && Limits.MaxValue == 0 && Limits.MinValue == 0 && Limits.MaxTextLength == 0)
        return false;
    if (!IsKeyDown && Key == kEscChar)
        return false;
    // On key-down only Delete is worked on, and on a numeric cell only without modifiers; every
    // other key-down returns true with Edit unchanged.
    if (IsKeyDown) {
        if (VirtualKeyOf(Key) != VK_DELETE)
            return true;
        if (numeric && (Shift & (ssShift | ssAlt | ssCtrl)))
            return true;
    } else if (numeric) {
        if (Key < '0' && Key != kEnterChar && Key != '.' && !(Limits.AllowMinus && Key == '-'))
            return true;
    } else if (Key < 32 && Key != kEnterChar) {
        return true;
    }
    // Enter is passed on (false) after an empty entry is filled with DefaultText or a numeric one
    // is raised to the minimum.
    if (!IsKeyDown && Key == kEnterChar) {
        if (Edit.Text.isEmpty()) {
            Complete = Grid.AutoEditNextCell;
            if (!Limits.DefaultText.isEmpty())
                Edit.Text = Limits.DefaultText;
        } else if (numeric && Limits.MinValue > 0) {
            Edit.Text = EnforceMinimum(Limits, Edit.Text);
        }
        return false;
    }

    QString s = Edit.Text;
    const int oldDot = Edit.Text.indexOf(QLatin1Char('.'));
    const int selStart = qBound(0, Edit.SelStart, int(s.size()));
    const int selLength = qBound(0, Edit.SelLength, int(s.size()) - selStart);
    int caret = selStart;
    if (IsKeyDown) { // Delete
        if (selLength == 0) {
            if (selStart < s.size())
                s.remove(selStart, 1);
        } else {
            s.remove(selStart, selLength);
        }
    } else {
        const QChar ch(Key);
        s.remove(selStart, selLength);
        if (selLength == 0) {
            // The length counts the point, e.g. 3 integer and 2 fraction digits allow 6
            // characters, and a key that would add a seventh is dropped.
            const unsigned limit = maxFrac > 0 ? maxInt + maxFrac + 1 : maxInt;
            if (numeric && unsigned(s.size()) >= limit)
                return true;
        }
        if (numeric && ch == QLatin1Char('.') && maxFrac == 0)
            return true;
        s.insert(selStart, ch);
        // A lone minus is not a number yet: the key goes through unchecked.
        if (numeric && Limits.AllowMinus && s == QLatin1String("-"))
            return false;
        // A multi-byte character may not fit although one more byte would.
        if (!numeric && Limits.MaxTextLength > 0 && unsigned(big5Length(s)) > Limits.MaxTextLength)
            return true;
        caret = selStart + 1;
    }

    bool full = false;
    if (numeric && !s.isEmpty()) {
        double v = 0;
        if (!plainNumber(s, v))
            return true;
        if (Limits.MaxValue > 0 && v > Limits.MaxValue) {
            if (maxFrac == 0)
                return true;
            // Move the point left until the value fits (positions 1-based).
            const int dot = s.indexOf(QLatin1Char('.'));
            // Example, MaxValue 50 with 2 integer digits and 1 fraction digit: typing 5 after "5"
            // gives "55", which is too large, so p starts at 2 and the first try, "5.5", fits.
            // When no position fits, the point ends up after the first character.
            int p = dot >= 0 ? dot + 1 : int(maxInt) + 1;
            if (dot >= 0)
                s.remove(dot, 1);
            p -= 1;
            if (p < 2)
                return true;
            QString tried;
            for (int k = p; k >= 2; --k) {
                tried = s;
                tried.insert(k - 1, QLatin1Char('.'));
                double t = 0;
                if (plainNumber(tried, t) && t <= Limits.MaxValue)
                    break;
            }
            s = tried;
        }
    }
    if (numeric) {
        const int dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const int frac = s.size() - dot - 1;
            if (frac > int(maxFrac))
                s.truncate(dot + 1 + int(maxFrac));
            full = s.size() - dot - 1 == int(maxFrac);
        } else if (maxInt > 0) {
            // One digit past the integer length puts a point before that digit, e.g. with 3 and 2
            // digits "1234" becomes "123.4" and the caret goes to the end.
            if (maxFrac == 0) {
                full = unsigned(s.size()) == maxInt;
            } else if (unsigned(s.size()) == maxInt + 1) {
                s.insert(s.size() - 1, QLatin1Char('.'));
                caret = s.size();
            }
        }
        if (s == Edit.Text)
            caret = selStart + selLength;
    } else {
        full = unsigned(big5Length(s)) == Limits.MaxTextLength;
    }
    const int newDot = s.indexOf(QLatin1Char('.'));
    // The caret steps over a point that appeared at or before it, or that stayed where the caret
    // is, unless the key typed was the point itself; in the "5.5" example the caret goes from 2 to
    // 3.
    if (newDot >= 0 && !(!IsKeyDown && Key == '.')) {
        const int p = newDot + 1;
        if ((oldDot < 0 && p <= caret) || (newDot == oldDot && p == caret))
            caret += 1;
    }
    caret = qBound(0, caret, int(s.size()));
    // The entry is complete only when both grid settings are on and the text is full; a completed
    // numeric text is raised to the minimum before it is stored.
    Complete = Grid.AutoEditNextCell && Grid.AutoCROnMaxLength && full;
    if (Complete && numeric && Limits.MinValue > 0)
        s = EnforceMinimum(Limits, s);
    Edit.Text = s;
    Edit.SelStart = qMin(caret, int(s.size()));
    Edit.SelLength = 0;
    return true;
}

} // namespace korz
