#pragma once
// The words of the client's line edits are those of the platform's edit
// control: runs of non-blank characters. Qt's words stop at "." and ",", so a
// double-click on "1.77" selected only "77", and a rate typed over it kept
// the "1." in front. One filter on the application widens a double-click's
// selection to the whole run under the pointer for every QLineEdit, wherever
// it is made (grid cell editors, amount boxes, combo and spin boxes); date
// editors keep their sections.
#include <QObject>

namespace korz
{

class EditWordBreak : public QObject
{
    Q_OBJECT
  public:
    // Installs the filter on the running application; later calls do nothing.
    static void install();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit EditWordBreak(QObject *parent);

    // The double-click being handed to its edit, which this filter sees again.
    const QEvent *delivering_ = nullptr;
};

} // namespace korz
