#pragma once
// A small note over the bottom of a window's work area that says what the
// program waits for. It takes no input and stops nothing: the window stays
// usable under it.
#include <QLabel>

namespace korz
{

class WaitNote : public QLabel
{
    Q_OBJECT
  public:
    // over: the area the note lies on (it owns the note).
    explicit WaitNote(QWidget *over);

    // Shows the text (again), centred at the bottom of the area, in front.
    void ShowText(const QString &text);
    void Clear();
};

} // namespace korz
