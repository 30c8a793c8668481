/*
 * Holds the print preview's state with no widgets, and emits changed after each change the view
 * has to show. setPaintBoxPos and centreOn move the paint box without emitting; mouseDown emits
 * once after it centres. Page navigation all goes through showPage, which also writes the page
 * status into panel 0. fullPage, pageWidth and mouseDown set the paint box, and the first two keep
 * the physical page's aspect ratio. After startTimer, timerTick counts ticks and the sixth clears
 * panel 1.
 */
#include "components/print/PreviewModel.h"

#include <QtGlobal>

namespace korz
{

PreviewModel::PreviewModel(int pageCount, const QSize &physicalPage, QObject *parent)
    : QObject(parent), m_count(qMax(0, pageCount)), m_physical(physicalPage)
{
    // With no pages this call is ignored and m_page stays 0, so every navigation button reports
    // itself disabled.
    showPage(1);
}

void PreviewModel::showPage(int n)
{
    // Out-of-range pages change nothing and emit nothing.
    if (n < 1 || n > m_count)
        return;
    m_page = n;
    // Panel 0 holds the current page and the page count.
    m_status[0] = QString::fromUtf8("第%1頁 / 共%2頁").arg(n).arg(m_count);
    emit changed();
}

QString PreviewModel::status(int panel) const
{
    if (panel < 0 || panel >= kStatusPanels)
        return QString();
    return m_status[panel];
}

void PreviewModel::setStatus(int panel, const QString &text)
{
    if (panel < 0 || panel >= kStatusPanels)
        return;
    m_status[panel] = text;
    emit changed();
}

void PreviewModel::setProgressRange(int min, int max)
{
    m_progressMin = min;
    // A maximum below the minimum is raised to the minimum, and the current value is clamped into
    // the new range. For example, (10, 5) gives the range 10..10 with progress 10.
    m_progressMax = qMax(min, max);
    m_progress = qBound(m_progressMin, m_progress, m_progressMax);
    emit changed();
}

void PreviewModel::setProgress(int value)
{
    m_progress = qBound(m_progressMin, value, m_progressMax);
    emit changed();
}

QString PreviewModel::gridCaption() const
{
    return QString::fromUtf8(m_grid ? "隱藏格線" : "顯示格線");
}

void PreviewModel::toggleGrid()
{
    m_grid = !m_grid;
    emit changed();
}

void PreviewModel::setPaintBoxPos(const QPoint &pos)
{
    m_box.moveTopLeft(pos);
}

void PreviewModel::fullPage(int windowWidth, int scrollBoxHeight)
{
    // The height leaves 30 pixels of the scroll box free, and the width follows the page's aspect
    // ratio. The products are 64-bit so printer-unit sizes cannot overflow. For example, a
    // 4960x7016 page with a box height of 730 gives h = 700 and w = 494.
    int h = qMax(0, scrollBoxHeight - 30);
    int w = m_physical.height() > 0 ? int(qint64(m_physical.width()) * h / m_physical.height()) : 0;
    // A landscape page fitted to the height would be wider than the window;
    // then the width decides, so the whole page is still in view.
    const int room = windowWidth - 45;
    // For example, a 7016x4960 page at h = 700 would be 990 wide; in an 800-pixel window the room
    // is 755, so w = 755 and h = 533.
    if (w > room && room > 0 && m_physical.width() > 0) {
        w = room;
        h = int(qint64(m_physical.height()) * w / m_physical.width());
    }
    // Centred horizontally, 15 pixels below the top.
    m_box = QRect(windowWidth / 2 - w / 2, 15, w, h);
    emit changed();
}

void PreviewModel::pageWidth(int toolBarHeight, int clientWidth)
{
    // The page gets the client width less 45, sits 15 pixels from the left and 15 below the tool
    // bar, and its height follows the aspect ratio.
    const int w = qMax(0, clientWidth - 45);
    const int h =
        m_physical.width() > 0 ? int(qint64(m_physical.height()) * w / m_physical.width()) : 0;
    m_box = QRect(15, toolBarHeight + 15, w, h);
    emit changed();
}

void PreviewModel::centreOn(const QPoint &pos, const QSize &clientSize)
{
    // Moves the box so that pos, a point inside the box, lands at the centre of the client area.
    m_box.moveTopLeft(QPoint(clientSize.width() / 2 - pos.x(), clientSize.height() / 2 - pos.y()));
}

void PreviewModel::mouseDown(Qt::MouseButton button, const QPoint &pos, const QSize &clientSize)
{
    // One zoom step is half of 35% of the box's size. For example, a box 400 wide gives d = 140/2
    // = 70, so zooming in makes it 470 wide. Only the top-left corner moves, and the box is
    // centred on pos again afterwards.
    const int d = int(m_box.width() * 0.35) / 2;
    const int e = int(m_box.height() * 0.35) / 2;
    if (button == Qt::LeftButton) {
        centreOn(pos, clientSize);
        // Bounded, so repeated clicks cannot grow the page without end.
        if (m_box.width() + d <= kMaxBoxSide && m_box.height() + e <= kMaxBoxSide)
            m_box.adjust(-d, -e, 0, 0);
    } else if (button == Qt::RightButton) {
        // Bounded, so the page never shrinks to nothing (and could not grow again).
        if (m_box.width() - d >= kMinBoxSide && m_box.height() - e >= kMinBoxSide)
            m_box.adjust(d, e, 0, 0);
        centreOn(pos, clientSize);
    } else {
        return;
    }
    emit changed();
}

void PreviewModel::startTimer()
{
    m_timerActive = true;
    m_ticks = 0;
    emit changed();
}

void PreviewModel::timerTick()
{
    if (!m_timerActive)
        return;
    // Ticks only count while the timer is active. m_timerActive starts out true, so ticks from
    // construction onward count as well.
    if (++m_ticks < kTimerTicks)
        return;
    // The sixth tick clears status panel 1, then stops the timer and resets the count.
    m_status[1].clear();
    m_ticks = 0;
    m_timerActive = false;
    emit changed();
}

} // namespace korz
