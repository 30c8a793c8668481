// Every file dialog of the client starts in the dealer's folder for files,
// never in his user folder, whose files travel as the profile archive at
// every logout and login: the 存檔列印 of the four desks' boards and of the
// bond market display, the quota window's 匯出 and 匯入, the print to a PDF
// file that every window's 列印 reaches through the preview, and the message
// log's 儲存資料. A company manager uses them against korzgw.
#include "MainWindowLogin.h"
#include "PrintTestSupport.h"
#include "ScriptedFileDialogs.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmBondMarket.h"
#include "admin/TfrmQuota.h"
#include "components/controls/ColorButton.h"
#include "components/print/TEkPrinter.h"
#include "components/print/TfrmPreview.h"
#include "core/objects/TplixAP.h"
#include "core/windows/TSystemLog.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TfrmForMarket.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptMarket.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TfrmIrsMarket.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

class FileDialogFolders : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        MainWindowAtGateway::SetUp();
    }
    void registerDeskWindows() override
    {
        registerFraWindows();
        registerIrsWindows();
        registerBondForwardWindows();
        registerBondOptionWindows();
    }
    // A board's 存檔列印, clicked once its board has come.
    template <class Board> void saveBoard(const char *item)
    {
        Board *board = openFromMenu<Board>(item);
        ASSERT_NE(board, nullptr) << item << "\n" << logText();
        ASSERT_TRUE(waitFor([board] { return board->btnSave->isEnabled(); })) << logText();
        QTest::mouseClick(board->btnSave, Qt::LeftButton);
    }
    // The quota list printed from the preview to a PDF file; the preview
    // then closes.
    void printQuota()
    {
        TfrmQuota *w = quotaShown();
        ASSERT_NE(w, nullptr) << logText();
        bool previewed = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *preview = qobject_cast<TfrmPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            poll.stop();
            previewed = true;
            preview->btnPrint->click();
            preview->btnClose->click();
        });
        poll.start();
        QTest::mouseClick(w->sbPrint, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return previewed; })) << logText();
    }
};

} // namespace

TEST_F(FileDialogFolders, EveryFileDialogStartsInTheDealersFolderForFiles)
{
    const TEkPrinter::PrinterFactory printers =
        TEkPrinter::setPrinterFactory([] { return korztest::pdfPrinter(300); });
    ScriptedFileDialogs dialogs; // each cancelled: nothing written, nothing opened
    logIn("0001", "manager1", "boss1111");
    using Kind = FileDialogRequest::Kind;
    const struct {
        const char *what;
        std::function<void()> ask;
        Kind kind;
    } cases[] = {
        {"FRA board", [this] { saveBoard<TfrmFraMarket>("mnuFraMarket"); }, Kind::Save},
        {"IRS board", [this] { saveBoard<TfrmIrsMarket>("mnuIRSMarket"); }, Kind::Save},
        {"bond forward board", [this] { saveBoard<TfrmForMarket>("mnuForMarket"); }, Kind::Save},
        {"bond option board", [this] { saveBoard<TfrmOptMarket>("mnuOptMarket"); }, Kind::Save},
        {"bond market display", [this] { saveBoard<TfrmBondMarket>("N5"); }, Kind::Save},
        {"quota 匯出",
         [this] {
             TfrmQuota *w = quotaShown();
             ASSERT_NE(w, nullptr) << logText();
             QTest::mouseClick(w->sbExport, Qt::LeftButton);
         },
         Kind::Save},
        {"quota 匯入",
         [this] {
             TfrmQuota *w = quotaShown();
             ASSERT_NE(w, nullptr) << logText();
             QTest::mouseClick(w->sbImport, Qt::LeftButton);
         },
         Kind::Open},
        {"列印 to a PDF file", [this] { printQuota(); }, Kind::Save},
        {"message log 儲存資料", [] { SystemLog->N1Click(); }, Kind::Save},
    };
    const std::string folder = plixAP->GetExportsDir();
    EXPECT_EQ(folder, plixAP->BaseDir + "Exports/manager1/");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = dialogs.asked().size();
        c.ask();
        ASSERT_EQ(dialogs.asked().size(), before + 1) << logText();
        const FileDialogRequest &asked = dialogs.asked().back();
        EXPECT_EQ(asked.kind, c.kind);
        EXPECT_EQ(asked.folder, folder);
        EXPECT_NE(asked.folder.rfind(plixAP->UserDir, 0), 0u) << "inside the user folder";
        EXPECT_TRUE(QDir(QString::fromStdString(asked.folder)).exists());
    }
    TEkPrinter::setPrinterFactory(printers);
}
