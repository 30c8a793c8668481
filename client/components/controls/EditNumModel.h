#pragma once
// The rules of the cash-register numeric entry, without a widget: the text, the
// selection, the count of decimals and the maximum length, and what each key
// does to them. TEditNum shows this model and forwards its input.
#include <QChar>
#include <QString>

namespace korz
{

class EditNumModel
{
  public:
    EditNumModel(QChar groupSeparator = QLatin1Char(','),
                 QChar decimalSeparator = QLatin1Char('.'));

    QChar groupSeparator() const { return fGroup; }
    QChar decimalSeparator() const { return fDecimal; }

    int Decimals() const { return fDecimals; }
    void setDecimals(int value);
    int MaxLength() const { return fMaxLength; }
    void setMaxLength(int value);
    // "#,##0" or "#,##0." followed by one "0" per decimal.
    QString Mask() const { return fMask; }

    const QString &text() const { return fText; }
    // Sets the text as it is (the caret goes to 0, as after setting a memo's text).
    void setText(const QString &text);
    int selStart() const { return fSelStart; }
    int selLength() const { return fSelLength; }
    int caret() const { return fSelStart + fSelLength; }
    void setSelection(int start, int length);
    void setCaret(int pos) { setSelection(pos, 0); }

    double TextAsFloat() const;
    void setTextAsFloat(double value);

    // The text without separators, with the decimal separator put back so that
    // Decimals characters follow it; "0" when the rest is no number.
    QString CleanText(const QString &text) const;
    // The cleaned text's number shown in the mask.
    QString Formatted(const QString &text) const;
    void Reformat();

    // Entering the box: the caret goes before the decimals.
    void enter();
    // The Delete key: empties the text.
    void keyDelete();
    // A typed character (a digit, Backspace as '\b', "," or "."); every other
    // character only reformats the text. Returns false when nothing changed.
    bool keyPress(QChar key);
    // Characters of pasted or input-method text, each through keyPress.
    void typeText(const QString &chars);
    // Cut: the selection goes, the rest is reformatted.
    void deleteSelection();

  private:
    void removeSelection();
    void applyMask();
    void normaliseMaxLength();

    QChar fGroup;
    QChar fDecimal;
    int fDecimals = 0;
    int fMaxLength = 16;
    QString fMask = QStringLiteral("#,##0");
    QString fText;
    int fSelStart = 0;
    int fSelLength = 0;
};

} // namespace korz
