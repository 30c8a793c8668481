#pragma once
// One-line, right-aligned numeric edit typed like a cash register: the rules
// live in EditNumModel; this box shows the model and forwards keys, pasted
// text and input-method text to it.
#include "components/controls/EditNumModel.h"

#include <QLineEdit>
#include <functional>

namespace korz
{

class TEditNum : public QLineEdit
{
    Q_OBJECT
  public:
    explicit TEditNum(QWidget *parent = nullptr);

    int Decimals() const { return fModel.Decimals(); }
    void setDecimals(int value);
    // Hides QLineEdit's own limit on purpose: the box keeps its own rule.
    int MaxLength() const { return fModel.MaxLength(); }
    void setMaxLength(int value);
    double TextAsFloat() const;
    void setTextAsFloat(double value);

    const EditNumModel &model() const { return fModel; }

    // Raised before a typed character is applied; setting Key to 0 drops it.
    std::function<void(TEditNum *Sender, QChar &Key)> OnKeyPress;
    std::function<void(TEditNum *Sender, int Key, Qt::KeyboardModifiers Shift)> OnKeyUp;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

  private:
    void pullFromBox();
    void pushToBox();
    void typeChars(const QString &chars);
    void reformatForeignEdit();

    EditNumModel fModel;
    bool fPushing = false;
};

} // namespace korz
