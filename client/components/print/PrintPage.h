#pragma once
// One recorded page of a print job: the text runs drawn on it, in the printer's
// device units relative to the printable area. Replaying the same list on the
// preview and on the printer (scaled to the target) makes the preview show
// exactly what is printed; line breaks are decided once, when recording.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;

namespace korz
{

class PrintPage
{
  public:
    // A line of text whose top-left corner lies at pos.
    struct Run {
        QPoint pos;
        QString text;
        int font = 0; // index into fonts()
    };

    // printableSize: the printable area in device units. Lines are placed at
    // the font's pixel size (the cell height of the fixed-width report).
    explicit PrintPage(const QSize &printableSize);

    void setFont(const QFont &font);
    const QFont &font() const { return m_fonts[m_font]; }

    // Word-wraps text at rect's width (CR, LF or CR LF end a line, tabs go to
    // the next multiple of 8 columns) and records it from rect's top down, not
    // clipped. Returns the height of the text; measureOnly records nothing.
    int drawText(const QRect &rect, const QString &text, bool measureOnly = false);

    // Draws the page scaled so that the printable area fills target.
    void replay(QPainter &painter, const QRectF &target) const;

    const QSize &printableSize() const { return m_size; }
    const std::vector<Run> &runs() const { return m_runs; }
    const std::vector<QFont> &fonts() const { return m_fonts; }
    // The page's lines as text (one per run, top to bottom), for checks.
    QString text() const;

  private:
    QSize m_size;
    std::vector<QFont> m_fonts;
    int m_font = 0;
    std::vector<Run> m_runs;
};

} // namespace korz
