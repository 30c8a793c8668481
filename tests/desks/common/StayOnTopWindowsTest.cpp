// A dialog the dealer must answer comes above every window of the program:
// the windows that stay on top (the option calculator covered the board's
// 存檔列印 file dialog at 1024 x 768) give way while any modal dialog or box
// is open, and stay on top again once it has closed. Every such window takes
// its hint through platform/widgets/StayOnTop, which the sources are held to
// (cmake/SourceRules/StayOnTop.rules).
#include "DeskTestSupport.h"
#include "components/nugrid/NuGridPopupListbox.h"
#include "components/rosegrid/TRosePopupListbox.h"
#include "core/login/TfrmFixSetup.h"
#include "core/windows/TfrmLogo.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraConfirmInquiry.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/ScreenFileDialogs.h"
#include "platform/widgets/ScreenMessageBoxes.h"
#include "platform/widgets/StayOnTop.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace korz;
using namespace korztest;

namespace
{

// Every window of the client that stays on top, by the source that makes it
// so (client/...). A grid's pick list is a popup of its window, which a
// modal over the window closes where the program's popups are watched: it is
// held only to give way while it is still open.
struct OnTopWindow {
    const char *source;
    std::function<QWidget *()> make;
    bool popup = false;
};

std::vector<OnTopWindow> onTopWindows(QWidget *owner, const std::string &folder)
{
    return {
        {"desks/bondoption/TfrmOptCalculator.cpp", [] { return new TfrmOptCalculator(); }},
        {"desks/common/TDeskTradeConfirmForm.cpp", [] { return new TFraConTrdFrm(); }},
        {"desks/common/TDeskInquiryConfirmForm.cpp", [] { return new TfrmFraConfirmInquiry(); }},
        {"core/windows/TfrmLogo.cpp", [] { return new TfrmLogo(); }},
        {"core/login/TfrmFixSetup.cpp",
         [folder] { return new TfrmFixSetup(folder + "/KORZClient.ini", folder); }},
        {"components/nugrid/NuGridPopupListbox.cpp",
         [owner] { return new NuGrid::TPopupListbox(owner); }, true},
        {"components/rosegrid/TRosePopupListbox.cpp",
         [owner] { return new TRosePopupListbox(owner); }, true},
    };
}

// The windows the source rule lets call StayOnTop::keep (its places of "a
// window kept on top"), by their path under client/.
std::set<std::string> keepingPlaces()
{
    QFile f(QString(KORZ_SOURCE_DIR) + "/cmake/SourceRules/StayOnTop.rules");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const std::string kind = " a window kept on top:";
    std::set<std::string> places;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const std::string entry = line.toStdString();
        const size_t end = entry.find(kind);
        if (entry.compare(0, 6, "place ") == 0 && end != std::string::npos)
            places.insert(entry.substr(6, end - 6));
    }
    return places;
}

// Every window that the sources keep on top has its row in the table of
// modals: the scanner holds the sources to the rule's places
// (StayOnTopPlace.*, SourceRules.TheSourcesOf_client_KeepTheirRules), and the
// places are the table's.
TEST(StayOnTopWindows, EveryWindowThatStaysOnTopHasItsRow)
{
    std::set<std::string> listed;
    for (const OnTopWindow &w : onTopWindows(nullptr, ""))
        listed.insert(w.source);
    EXPECT_EQ(keepingPlaces(), listed) << "a window that stays on top without a row below";
}

class StayOnTopUnderModals : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setDeskLoggedIn([] { return true; });
        env.opt.ProductCodes = {"A140101"};
        owner.resize(400, 300);
        owner.show();
        // The screen's file dialog, for this test only.
        screenDialogs_ = setScreenFileDialogHandler({});
        installScreenFileDialogs();
        QApplication::setActiveWindow(&owner);
    }
    void TearDown() override
    {
        setScreenFileDialogHandler(screenDialogs_);
        setDeskLoggedIn({});
    }

    LoggedInDealer env;
    MainStandIn main;
    QWidget owner;
    QTemporaryDir folder;
    FileDialogHandler screenDialogs_;
};

// A kind of modal the client opens, run with `inside` called while it is
// open; it is closed right after.
struct ModalKind {
    const char *what;
    std::function<void(QWidget *owner, const std::function<void()> &inside)> run;
};

// Calls `inside` once the modal widget is up, then closes it.
void whenModalOpen(const std::function<void()> &inside)
{
    QTimer::singleShot(0, [inside] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        inside();
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
    });
}

TEST_F(StayOnTopUnderModals, EveryModalComesAboveEveryWindowThatStaysOnTop)
{
    const ModalKind modals[] = {
        {"a message box",
         [](QWidget *, const std::function<void()> &inside) {
             std::unique_ptr<QMessageBox> box = makeMessageBox(
                 {MsgKind::Warning, QStringLiteral("text"), QStringLiteral("caption"), mbOK});
             whenModalOpen(inside);
             box->exec();
         }},
        {"the file dialog",
         [](QWidget *, const std::function<void()> &inside) {
             whenModalOpen(inside);
             AskSaveFileName(nullptr, QStringLiteral("csv (*.csv)"));
         }},
        {"a modal form",
         [](QWidget *, const std::function<void()> &inside) {
             Form form(Form::Style::Normal);
             QTimer::singleShot(0, [&form, inside] {
                 inside();
                 form.setModalResult(mrCancel);
             });
             form.ShowModal();
         }},
        {"a dialog of its own",
         [](QWidget *owner, const std::function<void()> &inside) {
             QDialog dialog(owner);
             whenModalOpen(inside);
             dialog.exec();
         }},
    };
    for (const OnTopWindow &kind : onTopWindows(&owner, folder.path().toStdString()))
        for (const ModalKind &modal : modals) {
            SCOPED_TRACE(std::string(kind.source) + ", " + modal.what);
            QPointer<QWidget> w = kind.make();
            w->show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(StayOnTop::onTop(w));
            bool ran = false;
            modal.run(&owner, [&] {
                ran = true;
                if (kind.popup && !w->isVisible())
                    return;
                EXPECT_FALSE(StayOnTop::onTop(w)) << "over the modal";
                EXPECT_TRUE(w->isVisible()) << "gone while the modal is open";
            });
            EXPECT_TRUE(ran);
            if (!kind.popup || w->isVisible()) {
                EXPECT_TRUE(StayOnTop::onTop(w)) << "not on top again";
                EXPECT_TRUE(w->isVisible());
            }
            if (auto *form = qobject_cast<Form *>(w.data()))
                form->Close();
            delete w.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

} // namespace
