#include "platform/MessageBox.h"
#include "ScriptedMessageBoxes.h"
#include "platform/ModalWait.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace korz;

TEST(MessageBox, ScriptAnswersInOrderAndRecordsEveryBox)
{
    ScriptedMessageBoxes boxes;
    boxes.answer(mrYes).answer(mrNo);
    EXPECT_EQ(MessageBox(MsgKind::Warning, QString::fromUtf8("確定結束？")), mrYes);
    EXPECT_EQ(MessageBox(MsgKind::Confirmation, "second", mbYes | mbNo | mbCancel), mrNo);
    EXPECT_EQ(MessageBox(MsgKind::Error, QString::fromUtf8("無法建立檔案路徑！")), mrOk);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_EQ(boxes.shown()[0].request.buttons, MsgButtons(mbYes | mbNo));
    EXPECT_EQ(boxes.shown()[1].request.buttons, MsgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(boxes.shown()[2].request.buttons, MsgButtons(mbOK));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無法建立檔案路徑！"));
    EXPECT_EQ(boxes.unscripted(), 1);
    EXPECT_EQ(boxes.pending(), 0);
}

TEST(MessageBox, UnscriptedBoxesAreDismissedSafely)
{
    struct Case {
        MsgButtons buttons;
        int answer;
    } cases[] = {
        {mbOK, mrOk},
        {mbYes | mbNo, mrNo}, // a question nobody answered never goes on
        {mbYes | mbNo | mbCancel, mrCancel},
        {mbCancel, mrCancel},
        {0, mrOk}, // no buttons: an OK box
    };
    ScriptedMessageBoxes boxes;
    for (const Case &c : cases)
        EXPECT_EQ(MessageBox(MsgKind::Information, "x", c.buttons), c.answer) << c.buttons;
    EXPECT_EQ(boxes.unscripted(), 5);
}

TEST(MessageBox, NestedScriptsRestoreTheOuterOne)
{
    ScriptedMessageBoxes outer;
    outer.answer(mrYes);
    {
        ScriptedMessageBoxes inner;
        inner.answer(mrNo);
        EXPECT_EQ(MessageBox(MsgKind::Warning, "inner"), mrNo);
    }
    EXPECT_EQ(MessageBox(MsgKind::Warning, "outer"), mrYes);
    EXPECT_EQ(outer.count(), 1);
}

TEST(MessageBox, NoScriptOnTheOffscreenPlatformNeverBlocks)
{
    EXPECT_EQ(MessageBox(MsgKind::Warning, "nobody is there"), mrNo);
}

// Records go on while a box is open and may free windows, also under a box
// opened meanwhile. The box's own event loop carries out the deletions asked
// for there; a window freed then stays for the code after the box, and goes
// once that code is done. Without a box it goes as deleteLater() has it.
TEST(MessageBox, AWindowFreedWhileABoxIsOpenOutlivesTheBox)
{
    const auto boxLoop = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    ScriptedMessageBoxes boxes;
    QPointer<QObject> window = new QObject, under = new QObject;
    boxes.onShow([&](const MessageBoxRequest &r) {
        if (r.text == "question") {
            MessageBox(MsgKind::Information, "notice");
            ModalWait::freeLater(window);
        } else {
            ModalWait::freeLater(under);
        }
        boxLoop();
        EXPECT_TRUE(window && under) << r.text.toStdString();
    });
    MessageBox(MsgKind::Warning, "question", mbYes | mbNo);
    EXPECT_TRUE(window && under);
    boxLoop();
    EXPECT_FALSE(window || under);

    QPointer<QObject> plain = new QObject;
    ModalWait::freeLater(plain);
    EXPECT_TRUE(plain);
    boxLoop();
    EXPECT_FALSE(plain);
}
