/*
 * A right-aligned line edit whose validator allows only digits with at most decimals_ places. It
 * rewrites its text in fixed format on setDecimals and whenever it loses focus.
 */
#include "platform/widgets/CurrencyEdit.h"

#include "platform/widgets/NumericEditKeys.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace korz
{

CurrencyEdit::CurrencyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setDecimals(decimals_);
    NumericEditKeys::install(this);
}

void CurrencyEdit::setDecimals(int decimals)
{
    decimals_ = decimals < 0 ? 0 : decimals;
    // Digits, and after a point at most the decimals the box keeps.
    const QString pattern = decimals_ == 0 ? QStringLiteral("\\d*")
                                           : QStringLiteral("\\d*(\\.\\d{0,%1})?").arg(decimals_);
    // With 2 decimals the pattern is \d*(\.\d{0,2})?, so "12." and "12.34" pass but "12.345" does
    // not.
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    reformat();
}

double CurrencyEdit::value() const
{
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    // Text that does not parse, empty text included, reads as 0, so reformat then shows "0.00".
    return ok ? v : 0.0;
}

void CurrencyEdit::setValue(double value)
{
    setText(QString::number(value, 'f', decimals_));
}

void CurrencyEdit::reformat()
{
    setValue(value());
}

void CurrencyEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    reformat();
}

} // namespace korz
