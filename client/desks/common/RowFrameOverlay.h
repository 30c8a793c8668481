#pragma once
// A red frame of two rectangles, the inner one a pixel inside the outer, drawn
// over the cells of one row of a grid (its visible columns). It lies over the
// grid's viewport and redraws with it, so the frame follows every paint; the
// row comes from the owner at each paint (0 or a row without data: none).
#include <QWidget>

#include <functional>

namespace korz
{

class TMyCustomGrid;

class RowFrameOverlay : public QWidget
{
    Q_OBJECT
  public:
    RowFrameOverlay(TMyCustomGrid *grid, std::function<int()> row);

    // The frame's outer rectangle in the viewport; empty when none is drawn.
    QRect frameRect() const;

  protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    TMyCustomGrid *grid_;
    std::function<int()> row_;
};

} // namespace korz
