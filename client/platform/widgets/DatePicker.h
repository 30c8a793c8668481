#pragma once
// The client's date field, as the platform's date picker: year, month and
// day shown as yyyy/MM/dd with a calendar to drop down, today's date to
// begin with. A click selects the field under it (year, month or day), so
// that digits typed replace it; left to itself a click only places the
// cursor, and digits typed after a full field are refused.
#include <QDateEdit>

namespace korz
{

class DatePicker : public QDateEdit
{
    Q_OBJECT
  public:
    explicit DatePicker(QWidget *parent = nullptr);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace korz
