#pragma once
// A child window the dealer types into meanwhile: one line editor, freed on
// closing.
#include "platform/widgets/Form.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace korztest
{

class TypingChild : public korz::Form
{
  public:
    TypingChild() : Form(Style::MDIChild)
    {
        edit = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(edit);
        resize(240, 120);
    }
    QLineEdit *edit;

  protected:
    void FormClose(CloseAction &a) override { a = CloseAction::Free; }
};

} // namespace korztest
