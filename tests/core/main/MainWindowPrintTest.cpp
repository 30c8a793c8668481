#include "PrintTestSupport.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "components/print/TfrmPreview.h"
#include "core/main/PrintListPrinter.h"
#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/FileDialog.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/ScreenFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Runs `answer` on the modal window of type W once it is up. A modal window
// that does not come, or is of another kind, is closed and the test fails, so
// nothing waits for a user.
template <class W> void whenModal(std::function<void(W *)> answer, int tries = 300)
{
    QTimer::singleShot(10, [answer, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *w = qobject_cast<W *>(modal)) {
            answer(w);
            return;
        }
        if (tries > 0 && !modal) {
            whenModal<W>(answer, tries - 1);
            return;
        }
        ADD_FAILURE() << "expected a modal " << W::staticMetaObject.className();
        if (modal)
            modal->close();
    });
}

struct Printed {
    int pages = -1;            // in the preview
    QString pdf;               // the file the preview printed to
    QString caption;           // of the preview
    bool parentIsMain = false; // the preview belongs to the main window
};

// A window leaves its lines in the shared print list and sends cmPrint; the
// user prints from the preview into a PDF file and closes it.
Printed windowPrints(TfrmMain &main, const std::vector<std::string> &lines, const QString &pdf)
{
    Printed out;
    whenModal<TfrmPreview>([&](TfrmPreview *preview) {
        out.pages = preview->model().pageCount();
        out.caption = preview->Caption();
        out.parentIsMain = preview->parentWidget() == &main;
        whenModal<QFileDialog>([&](QFileDialog *d) {
            // It starts at a dated PDF name in the dealer's folder for files.
            EXPECT_TRUE(d->directory().exists()) << d->directory().path().toStdString();
            EXPECT_EQ(d->directory().path().toStdString() + "/", plixAP->GetExportsDir());
            EXPECT_TRUE(d->selectedFiles().value(0).endsWith(QStringLiteral(".pdf")));
            // Typed as a user would: selecting a file races the dialog's
            // folder listing, which puts the suggested name back.
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(pdf);
            static_cast<QDialog *>(d)->accept(); // QFileDialog checks the name first
        });
        preview->btnPrint->click();
        out.pdf = pdf;
        preview->btnClose->click();
    });
    *PrintList = lines;
    SendMessage(main.Handle(), WM_CHILDREQUEST, cmPrint, 0);
    return out;
}

std::vector<std::string> report(size_t thirdLine, int body)
{
    std::vector<std::string> lines{
        big5("成交查詢"), "Dealer 0001", std::string(thirdLine, '='), "", "", "No  Rate"};
    for (int i = 1; i <= body; ++i)
        lines.push_back("Deal " + std::to_string(i));
    return lines;
}

// Width and height of the first page, in points, as pdfinfo reports them.
QSizeF pdfPageSize(const QString &file)
{
    const QString info = korztest::poppler(QStringLiteral("pdfinfo"), {file});
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Page size:")))
            continue;
        const QStringList parts = line.mid(10).simplified().split(QLatin1Char(' '));
        if (parts.size() >= 3)
            return QSizeF(parts[0].toDouble(), parts[2].toDouble());
    }
    return QSizeF();
}

class PdfPrinters
{
  public:
    PdfPrinters()
        : previous_(TEkPrinter::setPrinterFactory([] { return korztest::pdfPrinter(600); }))
    {
    }
    ~PdfPrinters() { TEkPrinter::setPrinterFactory(previous_); }

  private:
    TEkPrinter::PrinterFactory previous_;
};

// The program's file dialogs on the screen, as it installs them at start.
class DialogsOnScreen
{
  public:
    DialogsOnScreen() { installScreenFileDialogs(); }
    ~DialogsOnScreen() { setScreenFileDialogHandler({}); }
};

} // namespace

TEST(MainWindowPrint, PrintListGoesThroughThePreviewToPaper)
{
    korztest::ProgramFolder program;
    korztest::TerminateCounter ends;
    ScriptedMessageBoxes boxes;
    PdfPrinters printers;
    DialogsOnScreen dialogs;
    QTemporaryDir out;

    EXPECT_EQ(PrintList, nullptr);
    auto *main = new TfrmMain(program.folders);
    ASSERT_FALSE(main->StartupEnded());
    main->Show();
    QCoreApplication::sendPostedEvents(); // the message log and the login window
    ASSERT_NE(PrintList, nullptr);
    EXPECT_TRUE(PrintList->empty());
    boxes.clear();

    // Portrait: 71 body lines make two pages, the heading on each.
    const auto portrait = report(90, 71);
    const Printed first = windowPrints(*main, portrait, out.filePath(QStringLiteral("p.pdf")));
    EXPECT_EQ(first.pages, 2);
    EXPECT_EQ(first.caption, QStringLiteral("Preview"));
    EXPECT_TRUE(first.parentIsMain);
    ASSERT_EQ(korztest::pdfPageCount(first.pdf), 2);
    const QString page2 = korztest::pdfPageText(first.pdf, 2);
    EXPECT_TRUE(page2.contains(QString::fromUtf8("成交查詢"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("Deal 71")));
    EXPECT_FALSE(page2.contains(QStringLiteral("Deal 70")));
    EXPECT_TRUE(page2.contains(QString::fromUtf8("【第2頁】")));
    const QSizeF portraitSize = pdfPageSize(first.pdf);
    EXPECT_LT(portraitSize.width(), portraitSize.height());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("列印完畢"));
    EXPECT_EQ(*PrintList, portrait) << "the main window only reads the list";

    // The next report is laid out anew: a long third line prints landscape.
    const auto landscape = report(91, 43);
    const Printed second = windowPrints(*main, landscape, out.filePath(QStringLiteral("l.pdf")));
    EXPECT_EQ(second.pages, 2);
    ASSERT_EQ(korztest::pdfPageCount(second.pdf), 2);
    const QSizeF landscapeSize = pdfPageSize(second.pdf);
    EXPECT_GT(landscapeSize.width(), landscapeSize.height());
    EXPECT_TRUE(korztest::pdfPageText(second.pdf, 2).contains(QStringLiteral("Deal 43")));
    EXPECT_FALSE(korztest::pdfPageText(second.pdf, 1).contains(QStringLiteral("Deal 43")));

    // An empty list shows no preview.
    PrintList->clear();
    bool shown = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard.start(0);
    SendMessage(main->Handle(), WM_CHILDREQUEST, cmPrint, 0);
    EXPECT_FALSE(shown);

    // The list lives as long as the main window.
    boxes.answer(mrYes);
    main->Close();
    EXPECT_EQ(PrintList, nullptr);
    delete main;
}
