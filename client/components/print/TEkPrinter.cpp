/*
 * Records a print job as PrintPage objects, then previews or prints them. BeginDoc reads the
 * printer's full and printable rectangles and opens the first page. NewPage and DrawText record
 * onto the last page until EndRecording. After that, pages are only read: through PageMetafile,
 * drawn scaled by DrawPage, or sent to the printer by Print. The printer comes from the factory
 * set with setPrinterFactory, or from DefaultPrinter while no factory is set. Print reports status
 * and progress to m_preview when one is set.
 */
#include "components/print/TEkPrinter.h"

#include "components/print/PreviewModel.h"
#include "components/print/TfrmPreview.h"
#include "platform/ClientFileWrites.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <new>
#include <stdexcept>

namespace korz
{
namespace
{

// This message is shown both when BeginDoc finds no usable page and when Print cannot begin
// painting.
const char *const kJobFail = "Create printer job fail";

TEkPrinter::PrinterFactory &printerFactory()
{
    // A function-local static that stays empty until setPrinterFactory installs a factory.
    static TEkPrinter::PrinterFactory factory;
    return factory;
}

QFont reportFont(int dpiY)
{
    // 細明體 where it exists; the others are fixed-width Ming faces whose
    // double-byte characters are twice as wide as single-byte ones, so the
    // columns of a report line up as they do in 細明體.
    QFont font;
    font.setFamilies({QString::fromUtf8("細明體"), QStringLiteral("MingLiU"),
                      QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("WenQuanYi Micro Hei Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The size is 9 points at the printer's vertical resolution, at least 1 pixel. For example,
    // 600 dpi gives 9*600/72 = 75 pixels.
    font.setPixelSize(qMax(1, int(std::lround(9.0 * dpiY / 72.0))));
    return font;
}

} // namespace

std::unique_ptr<QPrinter> TEkPrinter::DefaultPrinter()
{
    // Uses the system's default printer, at high resolution, when one is installed.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // No printer installed: lay out for A4 at the PDF printer's resolution.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

TEkPrinter::PrinterFactory TEkPrinter::setPrinterFactory(PrinterFactory factory)
{
    // Swaps the new factory in and returns the previous one, so a caller can put it back later.
    std::swap(printerFactory(), factory);
    return factory;
}

TEkPrinter::TEkPrinter() : TEkPrinter(printerFactory() ? printerFactory()() : DefaultPrinter()) {}

TEkPrinter::TEkPrinter(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    m_printer->setDocName(QString());
}

TEkPrinter::~TEkPrinter() = default;

void TEkPrinter::setOrientation(QPageLayout::Orientation orientation)
{
    m_printer->setPageOrientation(orientation);
}

bool TEkPrinter::printsToPdf() const
{
    return m_printer->outputFormat() == QPrinter::PdfFormat;
}

void TEkPrinter::BeginDoc()
{
    // All recording state is reset first. A failed check below therefore leaves no pages and
    // m_jobReady false, and NewPage and DrawText then do nothing.
    m_pages.clear();
    m_current = 0;
    m_ended = false;
    m_jobReady = false;
    const int res = m_printer->resolution();
    const QPageLayout layout = m_printer->pageLayout();
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = layout.paintRectPixels(res);
    if (!m_printer->isValid() || res <= 0 || full.isEmpty() || paint.isEmpty()) {
        MessageBox(MsgKind::Warning, QString::fromLatin1(kJobFail), mbOK);
        return;
    }
    m_dpiX = m_printer->logicalDpiX();
    m_dpiY = m_printer->logicalDpiY();
    m_pageSize = full.size();
    m_printableSize = paint.size();
    // The printable area's offset within the full page. DrawText subtracts it, so callers draw in
    // full-page units while runs are stored relative to the printable area. For example, with an
    // offset of (100,120), a rect at (300,500) is recorded at (200,380).
    m_offset = paint.topLeft() - full.topLeft();
    m_jobReady = true;
    NewPage();
}

int TEkPrinter::NewPage()
{
    // Returns the new page's 1-based number, or 0 when no job is ready or recording has ended.
    if (!m_jobReady || m_ended)
        return 0;
    try {
        auto page = std::make_unique<PrintPage>(m_printableSize);
        page->setFont(reportFont(m_dpiY));
        m_pages.push_back(std::move(page));
    } catch (const std::bad_alloc &) {
        // Running out of memory for a page is reported as std::runtime_error, not as bad_alloc.
        throw std::runtime_error("Not enough memory for graphic.");
    }
    m_current = int(m_pages.size());
    return m_current;
}

int TEkPrinter::DrawText(const QRect &rect, const QString &text, bool measureOnly)
{
    // m_current is 0 until the first page exists, so text drawn before that is ignored.
    if (m_current == 0 || m_ended)
        return 0;
    return m_pages[m_current - 1]->drawText(rect.translated(-m_offset), text, measureOnly);
}

int TEkPrinter::InchesToPixelsX(float inches) const
{
    // The result is truncated; 1.5 inches at 600 dpi gives 900.
    return int(inches * float(m_dpiX));
}

int TEkPrinter::InchesToPixelsY(float inches) const
{
    return int(inches * float(m_dpiY));
}

void TEkPrinter::EndRecording()
{
    m_ended = true;
}

int TEkPrinter::Preview(QWidget *parent)
{
    // Recording ends before the preview opens, so the form can only read the pages. The return
    // value is always 0.
    EndRecording();
    TfrmPreview form(*this, parent);
    form.ShowModal();
    return 0;
}

PrintPage *TEkPrinter::PageCanvas(int n)
{
    // Pages are writable, by 1-based number, only while recording; PageMetafile serves them only
    // after recording.
    if (m_ended || n < 1 || n > PageCount())
        return nullptr;
    return m_pages[n - 1].get();
}

const PrintPage *TEkPrinter::PageMetafile(int n) const
{
    if (!m_ended || n < 1 || n > PageCount())
        return nullptr;
    return m_pages[n - 1].get();
}

bool TEkPrinter::printPages(QPainter &painter)
{
    const int count = PageCount();
    // The target is the printable area's size placed at the painter's origin.
    const QRect paint = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    const QRectF target(0, 0, paint.width(), paint.height());
    for (int p = 1; p <= count; ++p) {
        // Every page after the first starts with newPage, and a false from it stops the job.
        if (p > 1 && !m_printer->newPage())
            return false;
        if (m_preview) {
            // Panel 2 and the progress bar follow the page that is being sent.
            m_preview->setStatus(2, QString::fromUtf8("正在列印第%1頁 / 共%2頁").arg(p).arg(count));
            m_preview->setProgress(p);
        }
        m_pages[p - 1]->replay(painter, target);
    }
    return true;
}

QString TEkPrinter::suggestedPdfName()
{
    // The suggested PDF name is built from the current date and time.
    return QStringLiteral("KORZ-%1.pdf")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

void TEkPrinter::Print(QObject *owner)
{
    EndRecording();
    // Ending recording comes first, even when there is nothing to print.
    if (m_pages.empty())
        return;
    QString name;
    if (printsToPdf()) {
        name = AskSaveFileName(owner, QStringLiteral("PDF (*.pdf)"), suggestedPdfName());
        // Cancelling the save dialog prints nothing, and ".pdf" is added to a name that has no
        // suffix.
        if (name.isEmpty())
            return;
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".pdf");
    }
    bool begun = false;
    // begun records whether painting started, so a job that never started can be told apart from
    // one that failed part way.
    const auto job = [&] {
        QPainter painter;
        if (!painter.begin(m_printer.get()))
            return false;
        begun = true;
        if (m_preview) {
            m_preview->setStatus(1, QString::fromUtf8("列印中"));
            m_preview->setProgressRange(0, PageCount());
            m_preview->setProgress(0);
        }
        bool printed = false;
        try {
            // An exception while sending pages counts as a failed print and does not escape the
            // job.
            printed = printPages(painter);
        } catch (...) {
            printed = false;
        }
        // The job ends whatever happened, so the printer is never left holding one.
        return painter.end() && printed && m_printer->printerState() != QPrinter::Error &&
               m_printer->printerState() != QPrinter::Aborted;
    };
    // A file is printed as every file the client writes: fresh beside its
    // name, which it takes when the job ended well.
    const bool ok = name.isEmpty()
                        ? job()
                        : ClientFiles::writeAtomicallyByName(
                              ClientFiles::Written::Printout, QFile::encodeName(name).toStdString(),
                              [&](const std::string &temp) {
                                  // The printer writes into the temporary file that
                                  // writeAtomicallyByName supplies.
                                  m_printer->setOutputFileName(QFile::decodeName(temp.c_str()));
                                  return job();
                              });
    // Shows the job-failure message and leaves the preview's panels alone, since the job only sets
    // them after painting has begun.
    if (!begun) {
        MessageBox(MsgKind::Warning, QString::fromLatin1(kJobFail), mbOK);
        return;
    }
    if (m_preview) {
        // Progress is reset and panel 2 cleared; panel 1 shows the finished text only on success.
        m_preview->setProgress(0);
        m_preview->setStatus(2, QString());
        m_preview->setStatus(1, ok ? QString::fromUtf8("列印完畢") : QString());
    }
    if (!ok) {
        MessageBox(MsgKind::Warning, QString::fromUtf8("列印失敗"), mbOK);
        return;
    }
    if (m_preview) {
        // The success message and the status timer only apply with a preview; the timer's sixth
        // tick later clears panel 1.
        MessageBox(MsgKind::Information, QString::fromUtf8("列印完畢"));
        m_preview->startTimer();
    }
}

void TEkPrinter::DrawPage(int n, QPainter &painter, const QSize &box, bool showGrid) const
{
    // Draws page n into box as a framed white sheet, with an optional grid, and then the page's
    // runs.
    if (n < 1 || n > PageCount() || m_pageSize.isEmpty())
        return;
    const int pw = m_pageSize.width();
    const int ph = m_pageSize.height();
    // One factor scales both axes by the page width. For example, a page 4960 wide in a box 496
    // wide gives s = 0.1.
    const float s = float(box.width()) / float(pw);
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, box.width() - 1, box.height() - 1);
    painter.fillRect(QRect(1, 1, box.width() - 2, box.height() - 2), Qt::white);

    const int left = int(m_offset.x() * s);
    const int top = int(m_offset.y() * s);
    const int right = left + int(m_printableSize.width() * s);
    const int bottom = top + int(m_printableSize.height() * s);
    // The grid is a dashed outline of the printable area plus a line every inch across the whole
    // page. For example, at 600 dpi a page 4960 wide gets 8 vertical lines.
    if (showGrid) {
        painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter.drawRect(left, top, right - left, bottom - top);
        if (m_dpiX > 0) {
            for (int m = 1; m <= pw / m_dpiX; ++m) {
                const int x = int(float(m) * float(m_dpiX) * s);
                painter.drawLine(x, 0, x, int(float(ph) * s));
            }
        }
        if (m_dpiY > 0) {
            for (int m = 1; m <= ph / m_dpiY; ++m) {
                const int y = int(float(m) * float(m_dpiY) * s);
                painter.drawLine(0, y, int(float(pw) * s), y);
            }
        }
        painter.setPen(QPen(Qt::black, 0));
    }
    // The runs are replayed into the printable area's scaled rectangle, so they land where the
    // printer would put them.
    m_pages[n - 1]->replay(painter, QRectF(left, top, right - left, bottom - top));
    painter.restore();
}

} // namespace korz
