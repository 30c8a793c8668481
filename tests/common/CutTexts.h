#pragma once
// The texts a window draws cut at its present size: a shown label, button,
// check box, group box, line edit or combo box that got less room than its text needs,
// and a grid cell whose text runs beyond its cell, one line each (UTF-8);
// empty when every text is whole.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace korztest
{

// The width a line edit needs to show its text whole: the text, the edit's
// own margins (2 pixels a side) and its frame.
inline int lineEditNeed(const QLineEdit &e)
{
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.lineWidth =
        e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    const QMargins m = e.textMargins() + e.contentsMargins();
    return e.fontMetrics().horizontalAdvance(e.displayText()) + 4 + m.left() + m.right() +
           2 * opt.lineWidth;
}

// The pixels a text's glyphs visibly cover, drawn from the origin
// (columns of a quarter's coverage or more): what a cell's edge would
// cut, not the text's advance.
inline QRectF textInk(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    const int pad = fm.height();
    QImage image(fm.horizontalAdvance(text) + 2 * pad, 3 * fm.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(pad, pad + fm.ascent()), text);
    }
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) >= 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                break;
            }
    if (right < left)
        return QRectF();
    return QRectF(left - pad, -fm.ascent(), right - left + 1, fm.height());
}

// A widget as it is painted (a grid: its viewport): each text drawn, the box
// its glyphs' ink takes and the clip it was drawn in (a grid's cell, a combo
// box's field), in the widget's pixels.
class DrawnTexts : public QPaintDevice
{
  public:
    struct Text {
        QString text;
        QRectF box;
        QRectF clip;
    };

    explicit DrawnTexts(QWidget &widget) : viewport_(widget), engine_(*this)
    {
        widget.render(this, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    const std::vector<Text> &texts() const { return texts_; }

    QPaintEngine *paintEngine() const override { return &engine_; }

  protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return viewport_.width();
        case PdmHeight:
            return viewport_.height();
        case PdmWidthMM:
            return viewport_.widthMM();
        case PdmHeightMM:
            return viewport_.heightMM();
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
            return viewport_.logicalDpiX();
        case PdmDpiY:
            return viewport_.logicalDpiY();
        case PdmPhysicalDpiX:
            return viewport_.physicalDpiX();
        case PdmPhysicalDpiY:
            return viewport_.physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

  private:
    class Engine : public QPaintEngine
    {
      public:
        explicit Engine(DrawnTexts &owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QPainter *painter = this->painter();
            owner_.texts_.push_back(
                {item.text(), textInk(item.font(), item.text()).translated(p),
                 painter && painter->hasClipping() ? painter->clipBoundingRect() : QRectF()});
        }
        Type type() const override { return User; }

      private:
        DrawnTexts &owner_;
    };

    QWidget &viewport_;
    mutable Engine engine_;
    std::vector<Text> texts_;
};

// The texts a widget draws beyond the clip it draws them in (or shortened
// with an ellipsis), named by the widget. Texts whose clip ends at the
// widget's right edge are skipped where it scrolls sideways: there a grid's
// cell is cut by the edge, and its column scrolls into view.
inline QStringList cutDrawn(QWidget &widget, const QString &name, bool sideways = false)
{
    QStringList cut;
    const DrawnTexts drawn(widget);
    for (const DrawnTexts::Text &t : drawn.texts()) {
        if (t.clip.width() <= 0 || t.box.isEmpty())
            continue; // drawn in a hidden column, or blanks
        if (sideways && t.clip.right() >= widget.width() - 1)
            continue;
        const bool shortened = t.text.contains(QChar(0x2026));
        if (!shortened && t.box.left() >= t.clip.left() - 0.5 &&
            t.box.right() <= t.clip.right() + 0.5)
            continue;
        cut << QStringLiteral("%1 \"%2\" %3 < %4")
                   .arg(name, t.text)
                   .arg(qRound(t.clip.width()))
                   .arg(qRound(t.box.width()));
    }
    return cut;
}

// The cells of a grid whose texts run beyond them, as the grid paints them.
inline QStringList cutCells(QAbstractScrollArea &grid)
{
    return cutDrawn(*grid.viewport(), grid.objectName() + QStringLiteral(" cell"),
                    grid.horizontalScrollBar()->isVisible());
}

inline std::string cutTexts(const QWidget &window)
{
    QStringList cut;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&window))
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->wordWrap() ? QString() : l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        else if (auto *c = qobject_cast<QComboBox *>(w);
                 c && !c->isEditable() && !c->currentText().isEmpty()) {
            // Its current text as the style draws it in its field.
            cut << cutDrawn(*c, c->objectName());
            continue;
        } else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->parentWidget() && e->parentWidget()->inherits("QAbstractSpinBox")
                       ? QString()
                       : e->displayText();
        if (auto *grid = qobject_cast<QAbstractScrollArea *>(w);
            grid && grid->inherits("korz::TMyCustomGrid")) {
            cut << cutCells(*grid);
            continue;
        }
        if (text.isEmpty())
            continue;
        QSize need = w->minimumSizeHint();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            need = QSize(lineEditNeed(*e), 0);
        if (w->width() < need.width() || w->height() < need.height())
            cut << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    }
    return cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace korztest
