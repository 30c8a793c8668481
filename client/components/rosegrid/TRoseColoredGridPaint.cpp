// TRoseColoredGrid's painting: cell frames and backgrounds with their
// gradients and button faces, merged cells, the cell text with its border,
// and the row frame of a focused row-select grid.
#include "components/rosegrid/TRoseColoredGrid.h"

#include "components/rosegrid/PaintGradient.h"
#include "platform/Big5Text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korz
{

void TRoseColoredGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    TRect rect = ARect;
    int first = 0, last = 0;
    const bool inSpan =
        mergedSpan(ACol, ARow, first, last) && pressedCol_ >= first && pressedCol_ <= last;
    // Only fixed cells drawn as buttons with the pressed look, in default drawing and on the
    // pressed row, appear pressed.
    const bool pressed = fixedButtons_ && (AState & gdFixed) && pressedLook_ && drawDefault() &&
                         pressedRow_ == ARow && (pressedCol_ == ACol || inSpan);
    // The frame can change the rectangle (a merged span, missing grid lines), and the text is
    // drawn into the changed one.
    DrawCellFrame(ACol, ARow, pressed, AState, rect);
    DrawCellText(ACol, ARow, pressed, AState, rect);
    // OnDrawCell gets the rectangle as the two left it; the string grid's own
    // text drawing is replaced by the above.
    TMyDrawGrid::DrawCell(ACol, ARow, rect, AState);
}

bool TRoseColoredGrid::mergedSpan(int ACol, int ARow, int &First, int &Last) const
{
    const TCellProperties *rec = props_.FindCellProps(ACol, ARow);
    // A span of one column, or a cell outside its own recorded span, counts as not merged.
    if (!rec || rec->MergeFirstCol < 0 || rec->MergeLastCol < 0 ||
        rec->MergeFirstCol == rec->MergeLastCol || ACol < rec->MergeFirstCol ||
        ACol > rec->MergeLastCol)
        return false;
    First = rec->MergeFirstCol;
    Last = rec->MergeLastCol;
    return true;
}

QPixmap TRoseColoredGrid::ButtonFace(const QColor &top, const QColor &bottom,
                                     const QColor &topLeftEdge, const QColor &bottomRightEdge)
{
    // A 119 by 38 face with a vertical gradient and one-pixel edges, one colour on the top and
    // left, the other on the bottom and right. drawPixmap stretches it to each cell.
    QPixmap pm(119, 38);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 38);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    p.setPen(topLeftEdge);
    p.drawLine(0, 0, 118, 0);
    p.drawLine(0, 0, 0, 37);
    p.setPen(bottomRightEdge);
    p.drawLine(0, 37, 118, 37);
    p.drawLine(118, 0, 118, 37);
    return pm;
}

const QPixmap &TRoseColoredGrid::ButtonPicture(bool Pressed) const
{
    // Both faces are built on the first call and shared by every grid. The pressed face reverses
    // the edges and darkens the gradient.
    static const QPixmap up =
        ButtonFace(QColor(250, 250, 250), QColor(200, 200, 200), Qt::white, QColor(96, 96, 96));
    static const QPixmap down =
        ButtonFace(QColor(176, 176, 176), QColor(224, 224, 224), QColor(96, 96, 96), Qt::white);
    return Pressed ? down : up;
}

void TRoseColoredGrid::DrawCellFrame(int ACol, int ARow, bool Pressed, TGridDrawState State,
                                     TRect &Rect)
{
    if (!Canvas())
        return;
    QPainter &p = *Canvas();
    const bool defaultDrawing = drawDefault();
    // The canvas font and brush are set even when default drawing is off, so an OnDrawCell handler
    // sees the cell's colours.
    CanvasFont() = CellFont(ACol, ARow);
    TColor brushColor = CellBrush(ACol, ARow).Color();
    // Selected colours apply to selected cells that are not focused, or to focused ones when the
    // options draw focus inside the selection or select whole rows.
    if (drawSelection_ && (State & gdSelected) &&
        (!(State & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect)))) {
        brushColor = SelectedColorCell(ACol, ARow);
        CanvasFont().SetColor(props_.SelectedFontColorCell(ACol, ARow));
    }
    CanvasBrush().SetColor(brushColor);
    const int lw = GridLineWidth();
    int first = 0, last = 0;
    if (mergedSpan(ACol, ARow, first, last)) {
        // Hidden columns take no room: the span starts at its first shown one.
        while (first < ACol && ColWidths(first) < 0)
            ++first;
        Rect.Left = CellRect(first, ARow).Left;
        // When that column has scrolled off to the left, the left edge is worked back from this
        // cell by the widths of the columns in between.
        if (first < LeftCol() && first >= FixedCols())
            Rect.Left = CellRect(ACol, ARow).Left - spanWidth(first, ACol - 1);
        // For example, widths 50 and 30 with 1-pixel lines give a span 82 wide, minus one line, so
        // 81 pixels.
        Rect.Right = Rect.Left + spanWidth(first, last) - lw;
        // The clip keeps everything drawn later inside the span.
        p.setClipRect(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()));
    }
    auto fill = [&](const TRect &r, TColor c) {
        p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(c));
    };
    if (defaultDrawing)
        fill(Rect, brushColor);
    const bool fixed = State & gdFixed;
    if (defaultDrawing) {
        if (!fixed) {
            if (!HasOption(goVertLine))
                Rect.Bottom += lw;
            if (!HasOption(goHorzLine))
                Rect.Right += lw;
        } else if (graphicButtons_) {
            p.drawPixmap(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()),
                         ButtonPicture(Pressed));
        } else if (Options() & (goFixedVertLine | goFixedHorzLine)) {
            TRect e = Rect;
            // With only vertical fixed lines, the edges extend one line width down, so they meet
            // the next fixed cell.
            if (HasOption(goFixedVertLine) && !HasOption(goFixedHorzLine))
                e.Bottom += lw;
            const QColor light = ColorToQColor(clBtnHighlight), dark = ColorToQColor(clBtnShadow);
            // A raised button has light top and left edges and dark bottom and right ones;
            // pressed, they swap.
            const QColor &tl = Pressed ? dark : light, &br = Pressed ? light : dark;
            if (HasOption(goFixedVertLine)) {
                p.fillRect(QRect(e.Right - 1, e.Top, 1, e.Height()), br);
                p.fillRect(QRect(e.Left, e.Top, 1, e.Height()), tl);
            }
            if (HasOption(goFixedHorzLine)) {
                p.fillRect(QRect(e.Left, e.Bottom - 1, e.Width(), 1), br);
                p.fillRect(QRect(e.Left, e.Top, e.Width(), 1), tl);
            }
        }
    }
    const TCellProperties &colRec = ColProps(ACol);
    const bool colGradient =
        colRec.GradientBeginColor != clNone && colRec.GradientEndColor != clNone;
    if (!defaultDrawing)
        return;
    // The focused cell gets its own gradient unless rows are selected whole, or the editor is
    // always shown while editing is on.
    if ((State & gdFocused) &&
        (Options() & (goEditing | goAlwaysShowEditor)) != (goEditing | goAlwaysShowEditor) &&
        !HasOption(goRowSelect)) {
        TColor begin = focusBeginColor_, end = focusEndColor_;
        if (OnFocusCellColor)
            OnFocusCellColor(this, ACol, ARow, begin, end);
        PaintGradient(p, Rect, begin, end, 2, static_cast<unsigned char>((Rect.Width() - 1) % 256));
        return;
    }
    const TCellProperties *rec = props_.FindCellProps(ACol, ARow);
    const bool ownBrush = rec && rec->Brush;
    const bool highlighted = selectedRowHightlight_ && ARow == Row();
    // Cells with their own brush and fixed cells keep the plain fill.
    if (!ownBrush && !fixed && (colGradient || highlighted || rowGradient_)) {
        TRect g = Rect;
        g.Right -= lw;
        TColor start, end;
        // A column gradient wins unless the row is the highlighted current row.
        if (colGradient && !highlighted) {
            start = colRec.GradientBeginColor;
            end = colRec.GradientEndColor;
        } else {
            // rowColors_ holds begin and end pairs: 2 for the highlighted row, 4 for odd rows, 0
            // for even rows.
            const int pair = highlighted ? 2 : (ARow % 2 ? 4 : 0);
            const TColor b = rowColors_[pair], e = rowColors_[pair + 1];
            int total = 0, offset = 0;
            for (int c = FixedCols(); c < ColCount(); ++c) {
                total += ColWidths(c);
                if (c < ACol)
                    offset += ColWidths(c);
            }
            // The row gradient runs across the non-fixed columns as one band, and each cell paints
            // its own share. For example, three columns of 100 with ACol the second give 100/300
            // to 199/300.
            const float from = total ? float(offset) / float(total) : 0.f;
            const float to = total ? float(offset + ColWidths(ACol) - 1) / float(total) : 0.f;
            // The mix is made per 8-bit channel of the low 24 bits. A channel going from 0 to 255
            // at 1/3 gives 85.
            auto mix = [](TColor b, TColor e, float f) {
                TColor out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int cb = (b >> shift) & 0xFF, ce = (e >> shift) & 0xFF;
                    const int v = int(std::nearbyint(float(cb) + f * float(ce - cb)));
                    out |= TColor(v & 0xFF) << shift;
                }
                return out;
            };
            start = mix(b, e, from);
            end = mix(b, e, to);
        }
        PaintGradient(p, g, start, end, 2, 255);
        return;
    }
    // With row gradients on, a selected cell that got no gradient is filled again with the
    // selection brush.
    if (rowGradient_ && (State & gdSelected))
        fill(Rect, brushColor);
}

int TRoseColoredGrid::spanWidth(int From, int To) const
{
    int w = 0;
    for (int c = From; c <= To; ++c)
        w += ColWidths(c) < 0 ? 0 : ColWidths(c) + GridLineWidth();
    return w;
}

void TRoseColoredGrid::DrawCellText(int ACol, int ARow, bool Pressed, TGridDrawState, TRect &Rect)
{
    if (!Canvas() || !drawDefault())
        return;
    int first = 0, last = 0;
    if (mergedSpan(ACol, ARow, first, last))
        ACol = first;
    const TColor border = props_.TextBorderCell(ACol, ARow);
    const TAlignment align = AlignCell(ACol, ARow);
    const TVertAlignment valign = props_.VertAlignCell(ACol, ARow);
    const T_Wordwrap wrap = props_.WordwrapCell(ACol, ARow);
    const QString text = fromBig5(Cells(ACol, ARow));
    if (text.isEmpty())
        return;
    TRect r = Rect;
    // A pressed button moves its text one pixel down and right, on top of the 2-pixel inset on
    // every side.
    if (Pressed) {
        r.Left += 1;
        r.Top += 1;
    }
    r.Left += 2;
    r.Top += 2;
    r.Right -= 2;
    r.Bottom -= 2;
    int flags = 0;
    switch (align) {
    case taRightJustify:
        flags |= Qt::AlignRight;
        r.Right -= 1;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft;
        r.Left += 1;
        break;
    }
    // Text without word wrap and without line breaks is drawn on one line. Any other text is
    // top-aligned, and only word wrap breaks lines.
    const bool single = wrap != ww_wordwrap && !text.contains(QLatin1Char('\r')) &&
                        !text.contains(QLatin1Char('\n'));
    if (single) {
        flags |= Qt::TextSingleLine;
        if (valign == vaTop) {
            flags |= Qt::AlignTop;
            r.Top += 1;
        } else if (valign == vaBottom) {
            flags |= Qt::AlignBottom;
            r.Bottom -= 1;
        } else {
            flags |= Qt::AlignVCenter;
        }
    } else {
        flags |= Qt::AlignTop;
        if (wrap == ww_wordwrap)
            flags |= Qt::TextWordWrap;
    }
    QPainter &p = *Canvas();
    p.setFont(CanvasFont().ToQFont());
    QString shown = text;
    // Ellipsis applies only to single-line text, trimmed to the inset width.
    if (wrap == ww_ellipsis && single)
        shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.Width());
    // The cell's own clip holds the text: a glyph whose ink fills its
    // advance may use the inset, as a column is its text's width plus 4.
    flags |= Qt::TextDontClip;
    auto draw = [&](const TRect &at) {
        p.drawText(QRect(at.Left, at.Top, at.Width(), at.Height()), flags, shown);
    };
    // The text is drawn eight times in the border colour, shifted one pixel each way, then once in
    // the font colour on top, which gives an outline.
    if (border != clNone) {
        p.setPen(ColorToQColor(border));
        // Right, left, down, up, then the four diagonals.
        const int moves[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto &m : moves) {
            TRect at = r;
            // Moving one edge of a centred rectangle moves the text only half as far, so centred
            // text shifts edges by 2 to move one pixel. Left- and right-aligned text moves with
            // its anchoring edge by 1.
            if (m[0] > 0) {
                if (align == taRightJustify)
                    at.Right += 1;
                else if (align == taCenter)
                    at.Left += 2;
                else
                    at.Left += 1;
            } else if (m[0] < 0) {
                if (align == taRightJustify)
                    at.Right -= 1;
                else if (align == taCenter)
                    at.Right -= 2;
                else
                    at.Left -= 1;
            }
            // Multi-line text is always top-aligned, so it shifts like top-aligned text.
            const bool vTop = !single || valign == vaTop;
            if (m[1] > 0) {
                if (vTop)
                    at.Top += 1;
                else if (valign == vaBottom)
                    at.Bottom += 1;
                else
                    at.Top += 2;
            } else if (m[1] < 0) {
                // Vertical shifts follow the same rule: top and bottom alignment move their own
                // edge by 1, centred text moves an edge by 2.
                if (vTop)
                    at.Top -= 1;
                else if (valign == vaBottom)
                    at.Bottom -= 1;
                else
                    at.Bottom -= 2;
            }
            draw(at);
        }
    }
    p.setPen(ColorToQColor(CanvasFont().Color()));
    draw(r);
}

void TRoseColoredGrid::Paint()
{
    // The owner's DefaultDrawing is saved and switched off for the base paint, so the base grid's
    // own drawing does not run on top of this class's cells.
    paintDefaultDrawing_ = DefaultDrawing();
    painting_ = true;
    SetPaintDefaultDrawing(false);
    // The destructor restores the saved setting and clears painting_ on every exit from Paint,
    // including the early returns.
    struct Restore {
        TRoseColoredGrid *g;
        ~Restore()
        {
            g->SetPaintDefaultDrawing(g->paintDefaultDrawing_);
            g->painting_ = false;
        }
    } restore{this};
    TMyStringGrid::Paint();
    // The row frame is drawn only when default drawing was on, the grid has focus, whole rows are
    // selected without range selection, and the cursor is on a non-fixed row.
    if (!paintDefaultDrawing_ || !hasFocus() || !HasOption(goRowSelect) ||
        HasOption(goRangeSelect) || Row() < FixedRows() || !Canvas())
        return;
    TRect frame{0, 0, 0, 0};
    bool any = false;
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const TRect r = CellRect(c, Row());
        // Empty rectangles (cells scrolled out of view) are skipped, so the frame spans only the
        // row's visible cells.
        if (r.IsEmpty())
            continue;
        if (!any)
            frame = r;
        frame.Left = std::min(frame.Left, r.Left);
        frame.Right = std::max(frame.Right, r.Right);
        any = true;
    }
    if (!any)
        return;
    // Without horizontal grid lines, the frame extends by one line width to close the gap below
    // the row.
    if (!HasOption(goHorzLine))
        frame.Bottom += GridLineWidth();
    QPainter &p = *Canvas();
    // save and restore keep the dotted pen and empty brush from reaching any later drawing.
    p.save();
    p.setPen(QPen(ColorToQColor(Font().Color()), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(frame.Left, frame.Top, frame.Width() - 1, frame.Height() - 1));
    p.restore();
}

} // namespace korz
