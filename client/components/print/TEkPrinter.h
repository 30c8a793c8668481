#pragma once
// The client's page recorder: a caller lays out text in the printer's device
// units (measured from the physical page's corner), the pages are kept as
// PrintPage lists and shown in the preview, from which the user prints.
//
// The print job itself is opened only when the user prints, so closing the
// preview without printing leaves no empty job behind. Without an installed
// printer the pages are laid out for A4 at the PDF printer's resolution and
// printing writes a PDF file the user names.
#include "components/print/PrintPage.h"

#include <QPageLayout>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QPainter;
class QPrinter;
class QWidget;

namespace korz
{

class PreviewModel;

class TEkPrinter
{
  public:
    // Makes the printer of every recorder made without one.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

    // The installed default printer; where none is installed, a PDF printer
    // laid out for A4.
    static std::unique_ptr<QPrinter> DefaultPrinter();
    // Replaces the printer new recorders get (tests print to PDF so that no
    // page reaches a real printer); returns the previous factory. An empty
    // factory restores DefaultPrinter.
    static PrinterFactory setPrinterFactory(PrinterFactory factory);

    TEkPrinter();
    explicit TEkPrinter(std::unique_ptr<QPrinter> printer);
    ~TEkPrinter();
    TEkPrinter(const TEkPrinter &) = delete;
    TEkPrinter &operator=(const TEkPrinter &) = delete;

    QPrinter &printer() { return *m_printer; }
    // Takes effect at the next BeginDoc.
    void setOrientation(QPageLayout::Orientation orientation);
    bool printsToPdf() const;

    // The name the PDF file dialog offers (AskSaveFileName, on every print to
    // a PDF printer; cancelling it cancels the print): a dated one.
    static QString suggestedPdfName();

    // Drops all pages, reads the printer's resolution, printing offset and
    // page sizes, and opens page 1. A printer that cannot serve gives the
    // warning "Create printer job fail" and leaves the recorder without pages.
    void BeginDoc();
    // Result: the new page number; 0 without a job or after recording ended.
    int NewPage();
    // rect in physical-page device units; draws on the current page (or only
    // measures). Result: the text's height in device units, 0 when nothing
    // was drawn.
    int DrawText(const QRect &rect, const QString &text, bool measureOnly = false);
    int InchesToPixelsX(float inches) const;
    int InchesToPixelsY(float inches) const;
    void EndRecording();
    // Shows the pages in the preview, modally. Result: 0.
    int Preview(QWidget *parent = nullptr);
    // Prints every page as one job; with a preview open, reports progress in it.
    // The owner is the window that prints (the preview): closed for good
    // while the PDF file dialog is open, nothing is printed.
    void Print(QObject *owner = nullptr);

    int PageCount() const { return int(m_pages.size()); }
    int CurrentPage() const { return m_current; }
    bool RecordingEnded() const { return m_ended; }
    // The page being recorded into (page n); none outside 1..count or after
    // recording ended.
    PrintPage *PageCanvas(int n);
    // The finished page n; none outside 1..count or while still recording.
    const PrintPage *PageMetafile(int n) const;
    // The physical page, the printable area and its offset from the physical
    // page's corner, in device units, and the resolution, as read at BeginDoc.
    QSize PageSize() const { return m_pageSize; }
    QSize PrintableSize() const { return m_printableSize; }
    QPoint PrintingOffset() const { return m_offset; }
    int LogPixelsX() const { return m_dpiX; }
    int LogPixelsY() const { return m_dpiY; }

    // Draws page n into a preview paint box of the given size.
    void DrawPage(int n, QPainter &painter, const QSize &box, bool showGrid) const;

    // The open preview's model, which Print reports its progress to.
    void setPreview(PreviewModel *model) { m_preview = model; }
    PreviewModel *preview() const { return m_preview; }

  private:
    bool printPages(QPainter &painter);

    std::unique_ptr<QPrinter> m_printer;
    std::vector<std::unique_ptr<PrintPage>> m_pages;
    int m_current = 0;
    bool m_ended = false;
    bool m_jobReady = false;
    PreviewModel *m_preview = nullptr;
    int m_dpiX = 0;
    int m_dpiY = 0;
    QPoint m_offset;
    QSize m_pageSize;
    QSize m_printableSize;
};

} // namespace korz
