#include "platform/widgets/ScreenMessageBoxes.h"
#include "platform/MessageBox.h"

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
