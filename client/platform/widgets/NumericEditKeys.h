#pragma once
// The one rule of the single-line numeric edits (the desks' amount and month
// boxes, the administration's range and date fields): the keys that edit or
// move rather than type (Ctrl+A, Ctrl+C, Ctrl+V, Backspace, Delete, the
// arrows, Tab and Shift+Tab) are acted on before the field's own filter of typed characters,
// and a field entered by Tab or a click selects its text (also the first
// click into a field that got the focus with its window), so that a number
// typed into it replaces the "0" it showed instead of joining it. Grid cell
// editors keep their own key rules.
#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;

namespace korz
{

class NumericEditKeys : public QObject
{
    Q_OBJECT
  public:
    // A key the field's filter of typed characters leaves to the edit.
    static bool passes(const QKeyEvent *key);
    // A key that selects, copies or moves the caret: it changes no text.
    static bool changesNoText(const QKeyEvent *key);
    // The edit selects its text when entered by Tab or a click.
    static void install(QLineEdit *edit);
    // An entry that selects the text: Tab, Shift+Tab or a click.
    static bool selectsOnEntry(Qt::FocusReason reason);
    // The text a character typed now goes into: the edit's text without its
    // selection, which the character replaces. A filter that counts digits
    // or characters counts these, or a selected full entry could not be
    // typed over.
    static QString typedInto(const QLineEdit *edit);
    // Where in typedInto's text the character goes: a filter that judges the
    // text as a whole takes a digit typed in front of the point for a decimal.
    static int typedAt(const QLineEdit *edit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit NumericEditKeys(QLineEdit *edit);

    QLineEdit *edit_;
    // The first click since the field was entered selects its text once the
    // click, which places the caret, is done.
    bool clickSelects_ = false;
};

} // namespace korz
