#pragma once
// State and rules of the print preview window, free of widgets: the page on
// show, the navigation buttons, the paint box's place and size (zoom), the
// grid switch, the status panels, the progress bar and the status timer.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace korz
{

class PreviewModel : public QObject
{
    Q_OBJECT
  public:
    static constexpr int kStatusPanels = 5;
    // A zoom step never makes the page smaller or larger than this (pixels).
    static constexpr int kMinBoxSide = 60;
    static constexpr int kMaxBoxSide = 12000;
    static constexpr int kTimerTicks = 6;

    // physicalPage: the page's size in printer units, for its aspect ratio.
    PreviewModel(int pageCount, const QSize &physicalPage, QObject *parent = nullptr);

    int pageCount() const { return m_count; }
    int currentPage() const { return m_page; }
    // Shows page n; a page outside 1..count is ignored.
    void showPage(int n);
    void firstPage() { showPage(1); }
    void priorPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage() { showPage(m_count); }
    bool firstEnabled() const { return m_page > 1; }
    bool priorEnabled() const { return m_page > 1; }
    bool nextEnabled() const { return m_page >= 1 && m_page < m_count; }
    bool lastEnabled() const { return m_page >= 1 && m_page < m_count; }

    QString status(int panel) const;
    void setStatus(int panel, const QString &text);
    int progressMin() const { return m_progressMin; }
    int progressMax() const { return m_progressMax; }
    int progress() const { return m_progress; }
    void setProgressRange(int min, int max);
    void setProgress(int value);

    bool showGrid() const { return m_grid; }
    QString gridCaption() const;
    void toggleGrid();

    // The paint box in the scroll box's visible coordinates.
    QRect paintBox() const { return m_box; }
    // The view reports where the user scrolled the paint box to.
    void setPaintBoxPos(const QPoint &pos);
    // "整頁": the whole page in the scroll box's height (or, for a page too wide
    // for that, in the window's width), centred in the window.
    void fullPage(int windowWidth, int scrollBoxHeight);
    // "放大": the page as wide as the window.
    void pageWidth(int toolBarHeight, int clientWidth);
    // Left button zooms in around pos (paint box coordinates), right button
    // zooms out; clientSize is the window's client area.
    void mouseDown(Qt::MouseButton button, const QPoint &pos, const QSize &clientSize);

    bool timerActive() const { return m_timerActive; }
    void startTimer();
    // One tick of the one-second timer: the sixth clears status panel 1.
    void timerTick();

  signals:
    void changed();

  private:
    void centreOn(const QPoint &pos, const QSize &clientSize);

    int m_count;
    QSize m_physical;
    int m_page = 0;
    std::array<QString, kStatusPanels> m_status;
    int m_progressMin = 0;
    int m_progressMax = 100;
    int m_progress = 0;
    bool m_grid = false;
    QRect m_box;
    bool m_timerActive = true;
    int m_ticks = 0;
};

} // namespace korz
