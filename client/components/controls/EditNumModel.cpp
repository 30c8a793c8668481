/*
 * Keeps a number as masked text and applies keys the way a cash register does. The caret is
 * handled as its distance p from the end of the text, so after a key edits fText and Formatted
 * rebuilds the separators and padding, the caret goes back to the same distance from the end.
 * CleanText strips the separators and puts the decimal separator back so that exactly fDecimals
 * digits follow it. Formatted then groups the whole digits by threes and pads the decimals.
 */
#include "components/controls/EditNumModel.h"

#include <algorithm>

namespace korz
{

namespace
{

// A maximum length must stay below this.
constexpr int kMaxLengthLimit = 20;

// Full-width signs of a Chinese input method count as their ASCII forms.
bool isPointKey(QChar c)
{
    // Both comma and period count as the point key, whatever fDecimal is.
    return c == QLatin1Char(',') || c == QLatin1Char('.') || c == QChar(0xFF0C) ||
           c == QChar(0xFF0E);
}

// The digit a key stands for (full-width digits included), or a null char.
QChar digitOf(QChar c)
{
    if (c.category() != QChar::Number_DecimalDigit)
        return QChar();
    const int v = c.digitValue();
    // Maps a decimal digit of any script to its ASCII digit.
    return v >= 0 && v <= 9 ? QChar(u'0' + v) : QChar();
}

} // namespace

EditNumModel::EditNumModel(QChar groupSeparator, QChar decimalSeparator)
    : fGroup(groupSeparator), fDecimal(decimalSeparator)
{
}

void EditNumModel::setDecimals(int value)
{
    // 0 is taken too, so that the mask and the count of decimals never disagree.
    if (value >= 0 && value < fMaxLength - 1)
        fDecimals = value;
    applyMask();
    setMaxLength(fMaxLength);
    Reformat();
}

void EditNumModel::applyMask()
{
    fMask = QStringLiteral("#,##0");
    if (fDecimals > 0)
        fMask += QLatin1Char('.') + QString(fDecimals, QLatin1Char('0'));
}

void EditNumModel::setMaxLength(int value)
{
    // A value is taken only below 20 and above decimals + 1. The normalising step runs either way.
    if (value < kMaxLengthLimit && fDecimals + 1 < value)
        fMaxLength = value;
    normaliseMaxLength();
}

void EditNumModel::normaliseMaxLength()
{
    // When the room left for whole digits is a multiple of four, one is dropped. With 16 and 3
    // decimals, 16 - 3 - 1 = 12, so the maximum becomes 15.
    if ((fMaxLength - fDecimals - 1) % 4 == 0)
        fMaxLength -= 1;
}

void EditNumModel::setText(const QString &text)
{
    fText = text;
    fSelStart = 0;
    fSelLength = 0;
}

void EditNumModel::setSelection(int start, int length)
{
    const int len = fText.length();
    fSelStart = std::clamp(start, 0, len);
    fSelLength = std::clamp(length, 0, len - fSelStart);
}

QString EditNumModel::CleanText(const QString &text) const
{
    QString rest;
    rest.reserve(text.size());
    for (QChar c : text) {
        // Removes every group and decimal separator, so "1,234.50" becomes "123450".
        if (c != fGroup && c != fDecimal)
            rest += c;
    }
    const bool negative = rest.startsWith(QLatin1Char('-'));
    QString digits = negative ? rest.mid(1) : rest;
    const bool valid = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // An empty rest, or anything besides an optional leading minus and ASCII digits, gives "0".
    if (!valid)
        return QStringLiteral("0");
    // Examples with 2 decimals: "123450" becomes "1234.50", and "5" is padded to "005" and becomes
    // "0.05". With 0 decimals the separator is appended, as in "5.".
    if (fDecimals == 0) {
        digits += fDecimal;
    } else {
        if (digits.length() < fDecimals + 1)
            digits = QString(fDecimals + 1 - digits.length(), QLatin1Char('0')) + digits;
        digits.insert(digits.length() - fDecimals, fDecimal);
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// Formats digit by digit, so that long values keep every digit.
QString EditNumModel::Formatted(const QString &text) const
{
    const QString clean = CleanText(text);
    const bool negative = clean.startsWith(QLatin1Char('-'));
    const QString body = negative ? clean.mid(1) : clean;
    const int point = body.indexOf(fDecimal);
    QString whole = point < 0 ? body : body.left(point);
    QString fraction = point < 0 ? QString() : body.mid(point + 1);

    int lead = 0;
    // Strips leading zeros but keeps one digit: "0012" becomes "12", and "000" becomes "0".
    while (lead < whole.length() - 1 && whole[lead] == QLatin1Char('0'))
        ++lead;
    whole = whole.mid(lead);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    fraction = fraction.left(fDecimals).leftJustified(fDecimals, QLatin1Char('0'));

    QString grouped;
    for (int i = 0; i < whole.length(); ++i) {
        // A separator goes before each position where a multiple of three digits remains:
        // "1234567" becomes "1,234,567".
        if (i > 0 && (whole.length() - i) % 3 == 0)
            grouped += fGroup;
        grouped += whole[i];
    }
    // A zero value drops its minus, so "-0.00" shows as "0.00".
    const bool zero =
        whole == QLatin1String("0") && std::all_of(fraction.begin(), fraction.end(),
                                                   [](QChar c) { return c == QLatin1Char('0'); });
    QString result = negative && !zero ? QLatin1Char('-') + grouped : grouped;
    if (fDecimals > 0)
        result += fDecimal + fraction;
    return result;
}

void EditNumModel::Reformat()
{
    fText = Formatted(fText);
    // The old selection is only re-clamped to the new length, not moved.
    setSelection(fSelStart, fSelLength);
}

double EditNumModel::TextAsFloat() const
{
    QString clean = CleanText(fText);
    clean.replace(fDecimal, QLatin1Char('.'));
    if (clean.endsWith(QLatin1Char('.')))
        clean.chop(1);
    bool ok = false;
    const double value = clean.toDouble(&ok);
    return ok ? value : 0.0;
}

void EditNumModel::setTextAsFloat(double value)
{
    QString text = QString::number(value, 'f', fDecimals);
    text.replace(QLatin1Char('.'), fDecimal);
    setText(Formatted(text));
}

void EditNumModel::enter()
{
    // For "1,234.50" with 2 decimals the caret goes to 8 - 2 = 6, just after the point. With no
    // decimals it goes to the end.
    setCaret(std::max(0, int(fText.length()) - fDecimals));
}

void EditNumModel::keyDelete()
{
    setText(QString());
}

void EditNumModel::removeSelection()
{
    if (fSelLength > 0)
        fText.remove(fSelStart, fSelLength);
    fSelLength = 0;
}

bool EditNumModel::keyPress(QChar key)
{
    const QString before = fText;
    const int caretBefore = caret();
    const QChar digit = digitOf(key);
    const bool backspace = key == QLatin1Char('\b');
    // Only keys that edit take the selection away, and only where it is;
    // Backspace then deletes nothing more.
    const bool hadSelection = fSelLength > 0;
    if (!digit.isNull() || backspace)
        removeSelection();
    // A digit typed over the whole text starts a new number, as in a box just
    // entered (else it found no integer part to go into and was lost).
    if (hadSelection && !digit.isNull() && fText.isEmpty()) {
        fText = Formatted(fText);
        enter();
    }

    const int len = fText.length();
    // p is the distance from the caret to the end of the text.
    int p = len - (fSelStart + fSelLength);
    const int d = fDecimals;
    // Example: "12.34" with the caret at the end and 2 decimals. The '4' goes, a '0' comes in,
    // giving "12.30", and the caret stops before that 0.
    if (backspace && !hadSelection) {
        const int pos = len - p;
        if (pos > 0) {
            fText.remove(pos - 1, 1);
            if (p < d) {
                // The decimals stay d long: a 0 comes in at the caret.
                fText.insert(pos - 1, QLatin1Char('0'));
                p += 1;
            }
        }
    } else if (isPointKey(key)) {
        // The point key only moves the caret to just after the point.
        p = d;
    } else if (!digit.isNull()) {
        // In the integer part a digit is inserted if the length allows. In "0.00" with the caret
        // after the 0, typing 5 gives "05.00", which is shown as "5.00".
        if (p >= d) {
            if (len < fMaxLength)
                fText.insert(len - p, digit);
        } else if (p >= 1) {
            fText[len - p] = digit;
            p -= 1;
        }
    }
    fText = Formatted(fText);
    setCaret(int(fText.length()) - p);
    return fText != before || caret() != caretBefore;
}

void EditNumModel::typeText(const QString &chars)
{
    for (QChar c : chars)
        keyPress(c);
}

void EditNumModel::deleteSelection()
{
    removeSelection();
    // The distance from the end is taken before reformatting, so the caret keeps its place against
    // the number's end.
    const int p = int(fText.length()) - fSelStart;
    fText = Formatted(fText);
    setCaret(int(fText.length()) - p);
}

} // namespace korz
