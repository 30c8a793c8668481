#include "platform/widgets/ScreenMessageBoxes.h"
#include "platform/MessageBox.h"
#include "platform/widgets/ProgramMessageBox.h"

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

    // Above a stay-on-top dialog too (a trade confirmation): it stays on
    // top itself, whichever window it belongs to.
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    EXPECT_TRUE(makeMessageBox(req)->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(makeMessageBox(req)->isWindow());
}

// A window manager cuts a caption its title bar has no room for: a box is as
// wide as its text makes it, or as its whole caption needs when that is more.
TEST(ScreenMessageBoxes, ABoxIsWideEnoughForItsWholeCaption)
{
    const struct {
        const char *caption, *text;
    } cases[] = {
        {"霽嵐交易中心嶧川交易系統", "ok"},
        {"x", "a text much longer than the caption of its box, so the text sets the width"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        const QString caption = QString::fromUtf8(c.caption);
        const QString text = QString::fromUtf8(c.text);
        QMessageBox plain(QMessageBox::Information, caption, text, QMessageBox::Ok);
        plain.show();
        const auto box = makeMessageBox({MsgKind::Information, text, caption, mbOK});
        box->show();
        // A box laid out again once shown (as on a screen) keeps its width.
        QEvent relayout(QEvent::LayoutRequest);
        QApplication::sendEvent(box.get(), &relayout);
        EXPECT_EQ(box->width(), std::max(plain.width(), ProgramMessageBox::CaptionWidth(
                                                            caption, QApplication::font())));
        EXPECT_EQ(box->height(), plain.height());
    }
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QString title = QString::fromUtf8(cases[0].caption);
    EXPECT_GT(ProgramMessageBox::CaptionWidth(title, QApplication::font()),
              QFontMetrics(bold).horizontalAdvance(title) + 60);
}
