// The two FRA confirmation dialogs on the offscreen platform: the registry
// tag and the notice codes their profiles give, and the layout they share
// (rows, the order of the keys, the default button, the status panels, Enter
// in the password box).
#include "CutTexts.h"
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraConfirmInquiry.h"
#include "platform/widgets/DialogCaption.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// What a dialog shows and answers, whichever of the two it is.
struct ConfirmDialogView {
    TDeskForm *form;
    QLineEdit *password;
    QPushButton *ok;
    QLabel *const *status;
};

struct ConfirmCase {
    const char *dialog;
    std::function<ConfirmDialogView()> open;
    int tag;
    std::vector<std::pair<int, std::string>> openNotices; // shown and activated
    std::string closeCode;
    std::vector<std::string> captions; // the rows' captions, top to bottom (UTF-8)
    std::vector<std::string> tabOrder; // the keys' way through the dialog
    std::vector<int> statusWidths;     // the shares of the status bar
    bool closeButton;                  // the caption bar's one button
};

// The dialog's widgets the Tab key reaches, in its order, from the password
// box: a button by its text, another by its name.
std::vector<std::string> tabOrder(QWidget *first)
{
    std::vector<std::string> order;
    QWidget *w = first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == first->parentWidget()) {
            auto *b = qobject_cast<QAbstractButton *>(w);
            order.push_back((b ? b->text() : w->objectName()).toStdString());
        }
        w = w->nextInFocusChain();
    } while (w != first && order.size() < 20);
    return order;
}

class FraConfirmDialogs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setDeskLoggedIn([] { return true; });
        env.user.Password = "pass1111";
    }
    void TearDown() override
    {
        setDeskLoggedIn({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(FraConfirmDialogs, FrameAndLayout)
{
    const ConfirmCase cases[] = {
        {"trade confirmation",
         [] {
             auto *d = new TFraConTrdFrm();
             return ConfirmDialogView{d, d->txtPassword, d->BtnOK, d->StatusBar1};
         },
         103,
         {{cmFormActivate, "103,0"}},
         "103",
         {"契約形式:", "買賣別:", "交易對象:", "成交利率:", "密碼:", "數量:"},
         {"txtPassword", "儲存密碼", "edtQty", "確定交易[&D]", "取消交易[&C]"},
         {120, 120, 125},
         false},
        {"inquiry-trade confirmation",
         [] {
             auto *d = new TfrmFraConfirmInquiry();
             return ConfirmDialogView{d, d->txtPassword, d->BtnOK, d->StatusBar1};
         },
         108,
         {},
         "104",
         {"契約形式:", "成交利率:", "買賣別:", "交易對象:", "名目本金:", "密碼:"},
         {"txtPassword", "儲存密碼", "確定交易[&D]", "離    開[&X]"},
         {120, 100, 125},
         true},
    };
    for (const ConfirmCase &c : cases) {
        SCOPED_TRACE(c.dialog);
        main.clear();
        boxes.clear();
        const ConfirmDialogView v = c.open();
        QPointer<TDeskForm> form = v.form;
        ASSERT_TRUE(form->registered());
        EXPECT_EQ(form->Tag(), c.tag);
        form->Show();
        form->activateWindow();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();

        std::vector<std::string> captions;
        const std::vector<QLabel *> panels(v.status, v.status + 3);
        for (QLabel *l : form->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text().endsWith(':') &&
                std::find(panels.begin(), panels.end(), l) == panels.end())
                captions.push_back(l->text().toStdString());
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(tabOrder(v.password), c.tabOrder);
        EXPECT_TRUE(v.ok->isDefault());
        std::vector<int> widths;
        for (QHBoxLayout *bar : form->findChildren<QHBoxLayout *>())
            if (bar->indexOf(v.status[0]) >= 0)
                for (int i = 0; i < 3; ++i)
                    widths.push_back(bar->stretch(bar->indexOf(v.status[i])));
        EXPECT_EQ(widths, c.statusWidths);
        // A long dealer name stands whole: the dialog widens for it.
        v.status[0]->setText(QString::fromUtf8("交易對象:中興綜合證券股份有限"));
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*form), "");

        // The window manager's title bar would bring buttons the form lacks:
        // the dialog shows its own, with its caption and only a close button
        // where the form has one.
        EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
        auto *bar = form->findChild<DialogCaption *>();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->text(), form->Caption());
        EXPECT_EQ(bar->y(), DialogCaption::kBorder);
        EXPECT_EQ(bar->closeButton() != nullptr, c.closeButton);
        EXPECT_EQ(bar->findChildren<QAbstractButton *>().size(), c.closeButton ? 1 : 0);

        // Enter in the password box presses OK: a wrong password is refused.
        v.password->setFocus();
        v.password->setText("wrong");
        QTest::keyClick(v.password, Qt::Key_Return);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入正確密碼!!"));

        const std::string handle = std::to_string(form->Handle());
        // The caption bar's close button closes as the window manager's would.
        if (c.closeButton)
            QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        else
            form->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        std::vector<std::pair<int, std::string>> notices;
        for (const WindowMessage &m : main.received)
            if (m.msg == WM_CHILDREQUEST && m.wParam != cmFormDeactivate)
                notices.emplace_back(int(m.wParam), m.text);
        std::vector<std::pair<int, std::string>> expected = c.openNotices;
        expected.emplace_back(cmFormClose, c.closeCode + "," + handle);
        EXPECT_EQ(notices, expected);
    }
}
