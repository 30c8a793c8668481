#include "platform/widgets/ScreenMessageBoxes.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

using namespace korz;

// The program's boxes on a platform without a screen are dismissed, never wait.
TEST(ScreenMessageBoxes, OffscreenBoxesAreDismissed)
{
    installScreenMessageBoxes();
    EXPECT_EQ(MessageBox(MsgKind::Warning, "nobody is there"), mrNo);
    EXPECT_EQ(MessageBox(MsgKind::Information, "nobody is there"), mrOk);
    EXPECT_EQ(MessageBox(MsgKind::Error, "x", mbOK | mbCancel), mrCancel);
    setScreenMessageBoxHandler({});
}

// A box belongs to the modal dialog that is up, else to the active window, so
// a window manager stacks it above them: never hidden behind a dialog.
TEST(ScreenMessageBoxes, ABoxBelongsToTheModalDialogElseTheActiveWindow)
{
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    const MessageBoxRequest req{MsgKind::Information, "done", "caption", mbOK};
    EXPECT_EQ(messageBoxOwner(), &window);
    EXPECT_EQ(makeMessageBox(req)->parentWidget(), &window);

    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    EXPECT_EQ(messageBoxOwner(), &dialog);
    const auto box = makeMessageBox(req);
    EXPECT_EQ(box->parentWidget(), &dialog);
    EXPECT_EQ(box->text(), QStringLiteral("done"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("caption"));
    EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(box->button(QMessageBox::Cancel), nullptr);
    dialog.hide();
}
