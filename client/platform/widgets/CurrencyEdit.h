#pragma once
// The amount box of the currency-edit kind: right-aligned, a number with at
// most the given count of decimals typed as in any edit box (the point starts
// the decimals), shown in the fixed format ("0.0" for one decimal) once the
// box is left, and all selected when it is entered by Tab or a click so that
// typing replaces it.
#include <QLineEdit>

namespace korz
{

class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    void setDecimals(int decimals);
    int decimals() const { return decimals_; }
    // The number shown; 0 for a text that is none.
    double value() const;
    void setValue(double value);

  protected:
    void focusOutEvent(QFocusEvent *e) override;

  private:
    void reformat();

    int decimals_ = 2;
};

} // namespace korz
