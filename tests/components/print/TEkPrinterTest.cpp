/*
 * Tests the recording printer, which lays out text in units of 1200 per inch on per-page canvases
 * while a job is recorded, then replays the finished pages to a PDF when Print is called. Each
 * test gets a recorder from pdfRecorder and calls BeginDoc before drawing. It adds pages with
 * NewPage and ends with EndRecording or Print; canvases exist only while recording and metafiles
 * only after it. The fixture records a two-page job with Chinese text and scripts the save dialog
 * and message boxes, so Print runs unattended and the tests can check what was asked, what was
 * shown and what the PDF holds.
 */
#include "PrintTestSupport.h"

#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "components/print/PreviewModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using korz::MsgKind;
using korz::TEkPrinter;

TEST(EkPrinter, InchesTruncateAtThePrintersResolution)
{
    // Each case pairs a resolution and a length with the expected pixel count: 0.5 inch at 203 dpi
    // is 101.5, truncated to 101, and zero inches stays zero.
    struct Case {
        int dpi;
        float inches;
        int pixels;
    } cases[] = {{600, 0.5f, 300}, {203, 0.5f, 101}, {1200, 9.0f, 10800}, {1200, 0.0f, 0}};
    for (const Case &c : cases) {
        // A fresh recorder for each resolution, opened with BeginDoc before converting, as every
        // drawing call in these tests needs an open job.
        auto rec = korztest::pdfRecorder(c.dpi);
        rec->BeginDoc();
        // Streaming the resolution names the failing case.
        EXPECT_EQ(rec->InchesToPixelsX(c.inches), c.pixels) << c.dpi;
        EXPECT_EQ(rec->InchesToPixelsY(c.inches), c.pixels) << c.dpi;
    }
}

TEST(EkPrinter, BeginDocReadsA4PageAndOffsetFromThePageLayout)
{
    auto rec = korztest::pdfRecorder();
    rec->BeginDoc();
    const QPageLayout layout = rec->printer().pageLayout();
    // The page size is the full A4 sheet in 1200-per-inch units: 210 mm is about 8.27 inches,
    // about 9921 wide and 14031 high, with 8 units of slack for rounding.
    EXPECT_EQ(rec->PageSize(), layout.fullRectPixels(1200).size());
    EXPECT_NEAR(rec->PageSize().width(), 9921, 8); // 210 mm
    EXPECT_NEAR(rec->PageSize().height(), 14031, 8);
    // The offset and printable size come from the layout's paint rectangle, the part of the sheet
    // inside the margins.
    EXPECT_EQ(rec->PrintingOffset(), layout.paintRectPixels(1200).topLeft());
    EXPECT_EQ(rec->PrintableSize(), layout.paintRectPixels(1200).size());
    EXPECT_EQ(rec->PageCount(), 1);
    EXPECT_EQ(rec->CurrentPage(), 1);

    // The new orientation takes effect at the next BeginDoc, which also starts a new job with a
    // single page.
    rec->setOrientation(QPageLayout::Landscape);
    rec->BeginDoc();
    EXPECT_GT(rec->PageSize().width(), rec->PageSize().height());
    EXPECT_EQ(rec->PageCount(), 1) << "a new job drops the old pages";
}

TEST(EkPrinter, TextIsShiftedByThePrintingOffset)
{
    auto rec = korztest::pdfRecorder();
    rec->BeginDoc();
    const QPoint off = rec->PrintingOffset();
    // A nonzero offset is needed, or both drawings below would land at the same place and prove
    // nothing.
    ASSERT_GT(off.x(), 0);
    rec->DrawText(QRect(off, QSize(5000, 0)), QStringLiteral("origin"));
    rec->DrawText(QRect(0, 0, 5000, 0), QStringLiteral("corner"));
    // Runs are stored relative to the printable area: a box at the offset lands at (0, 0), and a
    // box at the sheet's corner lands at minus the offset.
    const auto &runs = rec->PageCanvas(1)->runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].pos, QPoint(0, 0));
    EXPECT_EQ(runs[1].pos, -off);
}

TEST(EkPrinter, DrawTextWrapsBreaksLinesAndMeasures)
{
    auto rec = korztest::pdfRecorder();
    rec->BeginDoc();
    // 9 × 1200 / 72 = 150.
    const int pitch = 150; // 9 points at 1200 units per inch
    const QPoint off = rec->PrintingOffset();
    const QRect box(off, QSize(100000, 0));
    // CR alone, CR LF and LF end lines; an empty line still takes its height.
    const QString text = QStringLiteral("a\rb\r\nc\n\rd");
    // The third argument only measures. The text makes five lines because CR LF counts as one
    // break and the lone CR after LF makes an empty fourth line, so the height is 5 × 150 = 750.
    EXPECT_EQ(rec->DrawText(box, text, true), 5 * pitch);
    EXPECT_TRUE(rec->PageCanvas(1)->runs().empty()) << "measuring draws nothing";
    EXPECT_EQ(rec->DrawText(box, text), 5 * pitch);
    // The empty line leaves no run, so the page text joins only four lines, yet the last run still
    // sits at line index 4, 600 units down.
    EXPECT_EQ(rec->PageCanvas(1)->text(), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(rec->PageCanvas(1)->runs().back().pos.y(), 4 * pitch);

    // Word wrap at the rectangle's width; "&" and tabs are plain text.
    rec->NewPage();
    const QRect narrow(off, QSize(75 * 12, 0)); // 12 single-byte columns
    // At 75 units per column, "one two " fits in 12 columns but "three" would not, the tab becomes
    // five spaces, and "x" wraps alone, giving three lines.
    EXPECT_EQ(rec->DrawText(narrow, QStringLiteral("one two three &four\tx")), 3 * pitch);
    EXPECT_EQ(rec->PageCanvas(2)->text(), QStringLiteral("one two \nthree &four     \nx"));
}

TEST(EkPrinter, NoDrawingWithoutAPageOrAfterRecordingEnded)
{
    auto rec = korztest::pdfRecorder();
    // Before BeginDoc there is no page: drawing returns a zero height and NewPage returns 0
    // instead of a page number.
    EXPECT_EQ(rec->DrawText(QRect(0, 0, 100, 0), QStringLiteral("x")), 0) << "no job yet";
    EXPECT_EQ(rec->NewPage(), 0);
    rec->BeginDoc();
    // NewPage returns the 1-based number of the page it opened, and canvases exist only for pages
    // that were recorded.
    EXPECT_EQ(rec->NewPage(), 2);
    EXPECT_NE(rec->PageCanvas(2), nullptr);
    EXPECT_EQ(rec->PageCanvas(3), nullptr);
    // Metafiles appear only after EndRecording, and a second EndRecording changes nothing.
    EXPECT_EQ(rec->PageMetafile(1), nullptr) << "still recording";
    rec->EndRecording();
    rec->EndRecording();
    // After recording ends nothing can be drawn or added and the canvases are gone; metafiles are
    // numbered from 1, so 0 yields null.
    EXPECT_EQ(rec->NewPage(), 0);
    EXPECT_EQ(rec->DrawText(QRect(0, 0, 100, 0), QStringLiteral("x")), 0);
    EXPECT_EQ(rec->PageCanvas(1), nullptr);
    ASSERT_NE(rec->PageMetafile(2), nullptr);
    EXPECT_EQ(rec->PageMetafile(0), nullptr);
    EXPECT_EQ(rec->PageCount(), 2);
}

TEST(EkPrinter, RecordingWithoutPrintingOpensNoJob)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("never.pdf"));
    {
        auto rec = korztest::pdfRecorder();
        rec->printer().setOutputFileName(file);
        rec->BeginDoc();
        rec->DrawText(QRect(0, 0, 5000, 0), QStringLiteral("not printed"));
        rec->EndRecording();
    }
    // The check runs after the recorder has been destroyed, so a file written at teardown would
    // also be caught.
    EXPECT_FALSE(QFile::exists(file));
}

// Records a two-page job whose first page holds two lines split by a lone CR. The scripted boxes
// record what Print shows, and the scripted dialogs give it the file name set by answer and record
// what was asked.
class EkPrinterPdf : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The temporary folder must exist, since every Print below writes into it.
        ASSERT_TRUE(dir.isValid());
        rec = korztest::pdfRecorder();
        rec->BeginDoc();
        const QPoint off = rec->PrintingOffset();
        rec->DrawText(QRect(off, QSize(9000, 0)),
                      QString::fromUtf8("Page one 第一頁\rsecond line"));
        rec->NewPage();
        rec->DrawText(QRect(off, QSize(9000, 0)), QString::fromUtf8("Page two 【第2頁】"));
    }

    QTemporaryDir dir;
    korz::ScriptedMessageBoxes boxes;
    korz::ScriptedFileDialogs dialogs;
    std::unique_ptr<TEkPrinter> rec;
};

TEST_F(EkPrinterPdf, PrintsEveryPageToTheNamedFile)
{
    const QString answer = dir.filePath(QStringLiteral("report")); // the suffix is added
    dialogs.answer(answer);
    rec->Print();
    const QString file = answer + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(file));
    // Exactly one save dialog was shown, and its suggested name begins with KORZ-.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].kind, korz::FileDialogRequest::Kind::Save);
    EXPECT_TRUE(dialogs.asked()[0].name.startsWith(QStringLiteral("KORZ-")));
    // Each recorded page becomes one PDF page, and the text of page two stays off page one.
    EXPECT_EQ(korztest::pdfPageCount(file), 2);
    const QString p1 = korztest::pdfPageText(file, 1);
    EXPECT_TRUE(p1.contains(QString::fromUtf8("Page one 第一頁"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("second line")));
    EXPECT_FALSE(p1.contains(QStringLiteral("Page two")));
    const QString p2 = korztest::pdfPageText(file, 2);
    EXPECT_TRUE(p2.contains(QString::fromUtf8("Page two 【第2頁】"))) << p2.toStdString();
    EXPECT_EQ(boxes.count(), 0) << "without a preview printing reports nothing";
}

TEST_F(EkPrinterPdf, ReportsProgressToThePreviewAndPrintsAgainAsANewJob)
{
    korz::PreviewModel model(rec->PageCount(), rec->PageSize());
    rec->setPreview(&model);
    std::vector<QString> progress; // status panel 2 and the bar, as they change
    // Keeps a change only when panel 2 is set and the pair differs from the last one kept, so
    // repeated change signals collapse into one entry.
    QObject::connect(&model, &korz::PreviewModel::changed, [&] {
        const QString now = model.status(2) + QLatin1Char('@') + QString::number(model.progress());
        if (!model.status(2).isEmpty() && (progress.empty() || progress.back() != now))
            progress.push_back(now);
    });
    model.timerTick();
    dialogs.answer(dir.filePath(QStringLiteral("first.pdf")));
    rec->Print();
    const QString p1 = QString::fromUtf8("正在列印第1頁 / 共2頁@");
    const QString p2 = QString::fromUtf8("正在列印第2頁 / 共2頁@");
    // For each page the status text changes first and the bar second. Page 1 is announced at 0 and
    // counted to 1, and page 2 is announced at 1 and counted to 2. At the end the bar returns to 0
    // while panel 2 still names page 2.
    EXPECT_EQ(progress, (std::vector<QString>{p1 + "0", p1 + "1", p2 + "1", p2 + "2", p2 + "0"}));
    EXPECT_EQ(model.progressMax(), 2);
    EXPECT_EQ(model.progress(), 0);
    EXPECT_EQ(model.status(2), QString());
    // When done, panel 2 is emptied, panel 1 holds the finished message, an information box
    // repeats it, and the status timer runs so that panel 1 is cleared later.
    EXPECT_EQ(model.status(1), QString::fromUtf8("列印完畢"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Information);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("列印完畢"));
    EXPECT_TRUE(model.timerActive());

    // A second Print is a new job: a second save dialog, a second two-page file, a second box, and
    // the first file left as it was.
    dialogs.answer(dir.filePath(QStringLiteral("second.pdf")));
    rec->Print();
    EXPECT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(korztest::pdfPageCount(dir.filePath(QStringLiteral("second.pdf"))), 2);
    EXPECT_EQ(korztest::pdfPageCount(dir.filePath(QStringLiteral("first.pdf"))), 2);
    EXPECT_EQ(boxes.count(), 2);
    // Detaches the model before it goes out of scope, because the fixture's recorder outlives it.
    rec->setPreview(nullptr);
}

TEST_F(EkPrinterPdf, AJobThatCannotStartIsReportedNotFinished)
{
    korz::PreviewModel model(rec->PageCount(), rec->PageSize());
    rec->setPreview(&model);
    // A folder that does not exist keeps the job from starting: one warning box, and panel 1 never
    // gets the finished message.
    dialogs.answer(dir.filePath(QStringLiteral("missing/folder/x.pdf")));
    rec->Print();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Create printer job fail"));
    EXPECT_EQ(model.status(1), QString());

    // Declining to name a file prints nothing and says nothing.
    boxes.clear();
    rec->Print();
    EXPECT_EQ(boxes.count(), 0);
    rec->setPreview(nullptr);
}

// A print to a file is written by name, whatever stands there: a FIFO never
// holds the window, a link is replaced, never written through.
TEST_F(EkPrinterPdf, APrintNeverWaitsNorWritesThroughALink)
{
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    const std::string path = file.toStdString();
    for (const bool linked : {false, true}) {
        // Clears whatever the previous pass left at the path, so the FIFO or link can be created
        // there.
        std::remove(path.c_str());
        // The link's target holds known bytes, so the check afterwards can show the print did not
        // write through the link.
        korztest::writeFileBytes(path + ".real", "kept");
        ASSERT_EQ(linked ? ::symlink((path + ".real").c_str(), path.c_str())
                         : ::mkfifo(path.c_str(), 0644),
                  0);
        dialogs.answer(file);
        {
            // The Print call runs under a watchdog named for the case with a limit of 10; opening
            // the FIFO for writing with no reader would wait.
            korztest::Watchdog watchdog(linked ? "a print at a link" : "a print at a FIFO", 10);
            rec->Print();
        }
        // Either way the path now holds a two-page PDF and the link's target is unchanged.
        EXPECT_EQ(korztest::pdfPageCount(file), 2) << linked;
        EXPECT_EQ(korztest::readFileBytes(path + ".real"), "kept");
    }
    EXPECT_EQ(boxes.count(), 0);
}
