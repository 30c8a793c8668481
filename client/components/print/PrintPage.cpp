/*
 * Records text on one page as runs, each with a position, its text and an index into the page's
 * font list, and plays the runs back scaled onto any painter. drawText splits the text into lines,
 * expands tabs, word-wraps each line with QTextLayout at the rect's width and moves down a fixed
 * pitch per line. Because of that, the height it returns and the positions replay draws at agree
 * exactly. setFont reuses an equal font that is already in the list, so the font indexes of
 * recorded runs stay valid.
 */
#include "components/print/PrintPage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace korz
{
namespace
{

// Report lines are laid out in byte columns: a double-byte character takes two.
QString expandTabs(const QString &line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    int col = 0;
    for (QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // A tab goes to the next multiple of 8 columns. From column 3 it adds 5 spaces, and
            // from column 8 it adds a full 8.
            const int n = 8 - col % 8;
            out += QString(n, QLatin1Char(' '));
            col += n;
        } else {
            out += c;
            // A non-ASCII character counts as two columns, so a tab after a double-byte character
            // and one ASCII letter (column 3) adds 5 spaces.
            col += c.unicode() < 0x80 ? 1 : 2;
        }
    }
    return out;
}

// CR, LF and CR LF each end a line; a break at the very end opens no new line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR directly followed by LF counts as one break. "a\r\nb" gives ["a","b"], "a\n"
            // gives ["a"], and both "" and "\n" give [""].
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            lines << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty() || lines.isEmpty())
        lines << cur;
    return lines;
}

int lineHeight(const QFont &font)
{
    // The cell height of the fixed-width report font, whatever face stands in
    // for it, so a page holds the same number of lines on every system.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // A font sized in points falls back to its metrics height, rounded.
    return qRound(QFontMetricsF(font).height());
}

} // namespace

// The list starts with a default font, so font() has an entry at index 0 before any setFont.
PrintPage::PrintPage(const QSize &printableSize) : m_size(printableSize), m_fonts{QFont()} {}

void PrintPage::setFont(const QFont &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        // Fonts are matched with QFont equality; the first equal entry becomes current.
        if (m_fonts[i] == font) {
            m_font = int(i);
            return;
        }
    }
    m_fonts.push_back(font);
    m_font = int(m_fonts.size()) - 1;
}

int PrintPage::drawText(const QRect &rect, const QString &text, bool measureOnly)
{
    const QFont &f = font();
    const int pitch = lineHeight(f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    int y = rect.top();
    for (const QString &raw : splitLines(text)) {
        const QString para = expandTabs(raw);
        QStringList wrapped;
        // An empty line is not laid out, but it still gets one blank line below, so blank lines in
        // the text keep their height.
        if (!para.isEmpty()) {
            QTextLayout layout(para, f);
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                // Every created line gets the rect's width, at least 0, before its text range is
                // read.
                line.setLineWidth(qMax(0, rect.width()));
                wrapped << para.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        if (wrapped.isEmpty())
            wrapped << QString();
        for (const QString &line : wrapped) {
            // Lines that are empty or hold only whitespace are not recorded, but they still move y
            // down. measureOnly moves y in the same way, so a measured height equals the drawn
            // height.
            if (!measureOnly && !line.trimmed().isEmpty())
                m_runs.push_back(Run{QPoint(rect.left(), y), line, m_font});
            y += pitch;
        }
    }
    // The height is lines times pitch. For example, two wrapped lines at a pitch of 37 return 74.
    return y - rect.top();
}

void PrintPage::replay(QPainter &painter, const QRectF &target) const
{
    // An empty printable size draws nothing, which keeps the scale below from dividing by zero.
    if (m_size.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // Maps printable-area units onto target, so the same runs fill a small preview box or the full
    // printer page.
    painter.scale(target.width() / m_size.width(), target.height() / m_size.height());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    for (const Run &run : m_runs) {
        const QFont &f = m_fonts[run.font];
        painter.setFont(f);
        const QFontMetricsF fm(f);
        const qreal total = fm.ascent() + fm.descent();
        // The baseline is the font's ascent scaled to the fixed line height. For example, a pitch
        // of 38 with ascent 30 and descent 10 puts it 28.5 below the run's top.
        const qreal ascent = total > 0 ? lineHeight(f) * fm.ascent() / total : fm.ascent();
        painter.drawText(QPointF(run.pos.x(), run.pos.y() + ascent), run.text);
    }
    painter.restore();
}

QString PrintPage::text() const
{
    // Only recorded runs appear in the result, so whitespace-only lines are missing from it.
    QStringList lines;
    for (const Run &run : m_runs)
        lines << run.text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace korz
