/*
 * Draws a string grid whose colours, fonts, alignment and wrapping come per cell from props_, and
 * ties that object, sorting and cell hints to the grid. The constructor builds props_ over the
 * grid's core, font and brush and runs Initialize, which sets the defaults, makes every props_
 * change repaint the grid and registers the hint handler that the destructor removes. Painting a
 * cell goes DrawCellFrame, then DrawCellText, then the draw grid's own DrawCell. Stored form keys
 * are written and read through GridStoredForm, and Loaded applies them once reading is done.
 */
#include "TRoseColoredGrid.h"

#include "platform/Big5Text.h"

#include <QPainter>

#include <cstring>

namespace korz
{

namespace
{
// The code under which a grid registers its cell-hint handler.
constexpr int kCellHintCode = 1;
} // namespace

TRoseColoredGrid::TRoseColoredGrid(QWidget *parent)
    : TMyStringGrid(parent), props_(Core(), Font(), Brush())
{
    props_.SetEditable(true);
    Initialize();
}

TRoseColoredGrid::~TRoseColoredGrid()
{
    // Pairs with the registration in Initialize: the handler captures this, so it must be gone
    // before the grid is.
    GridTools::RemoveShowHintHandler(this, kCellHintCode);
}

void TRoseColoredGrid::Initialize()
{
    props_.OnChange = [this] { InvalidateGrid(); };
    // Forwards the query to the grid's own event with the grid as sender; with no handler the
    // result keeps the value props_ passed in.
    props_.OnInquireCellEditable = [this](int c, int r, bool &result) {
        if (OnInquireCellEditable)
            OnInquireCellEditable(this, c, r, result);
    };
    props_.SetAlignment(taLeftJustify);
    props_.SetVertAlignment(vaCenter);
    props_.SetTextBorder(clNone);
    props_.SetWordwrap(ww_none);
    showCellHints_ = true;
    hintCol_ = hintRow_ = -1;
    props_.SetSelectedCellColor(clActiveCaption);
    props_.SetSelectedFontColor(clWhite);
    autoEditNextCell_ = false;
    autoCROnMaxLength_ = false;
    nextCellEdit_ = nextCellTab_ = nc_rightdown;
    drawSelection_ = true;
    afterLastCellEdit_ = lc_newcolrow;
    afterLastCellTab_ = lc_first;
    selectEditText_ = true;
    // props_ keeps its own copy of the fixed colour; SetFixedColor keeps the two in step
    // afterwards.
    props_.SetFixedColor(FixedColor());
    clipboardEnabled_ = true;
    rowGradient_ = false;
    focusBeginColor_ = clYellow;
    focusEndColor_ = clWhite;
    // Column sorting compares the texts of column colrow in rows a and b; the row comparer below
    // swaps the roles.
    OnCompareCol = [this](TMyCustomGrid *, int colrow, int a, int b) {
        return compareTexts(Cells(colrow, a), Cells(colrow, b));
    };
    OnCompareRow = [this](TMyCustomGrid *, int colrow, int a, int b) {
        return compareTexts(Cells(a, colrow), Cells(b, colrow));
    };
    GridTools::AddShowHintHandler(this, kCellHintCode,
                                  [this](QString &hint, bool &canShow, THintInfo &info) {
                                      CellHintHandler(hint, canShow, info);
                                  });
}

t_relation TRoseColoredGrid::compareTexts(const std::string &a, const std::string &b) const
{
    // Byte by byte, with case, a shorter prefix first.
    const int c = a.compare(b);
    // Big5 bytes are compared as they are, with no locale, so "B" (0x42) sorts before "a" (0x61).
    return c < 0 ? rel_less : c > 0 ? rel_greater : rel_equal;
}

void TRoseColoredGrid::SetDecorated(bool v)
{
    if (v) {
        if (Decorated())
            return;
        graphicButtons_ = rowGradient_ = selectedRowHightlight_ = true;
        // The selected colour is replaced only while it is still the default from Initialize, so a
        // colour set by the user survives; switching decoration off leaves it as it is.
        if (SelectedCellColor() == clActiveCaption)
            props_.SetSelectedCellColor(16711840);
    } else {
        // Both branches return early when nothing would change, which spares a repaint.
        if (!graphicButtons_ && !rowGradient_ && !selectedRowHightlight_)
            return;
        graphicButtons_ = rowGradient_ = selectedRowHightlight_ = false;
    }
    InvalidateGrid();
}

void TRoseColoredGrid::SetFixedColor(TColor v)
{
    TMyStringGrid::SetFixedColor(v);
    props_.SetFixedColor(v);
}

void TRoseColoredGrid::SetDrawSelection(bool v)
{
    drawSelection_ = v;
    InvalidateGrid();
}

// ---- stored form ----------------------------------------------------------------

std::vector<FormProperty> TRoseColoredGrid::WriteStoredKeys() const
{
    return GridStoredForm::Write(props_, Store(), ColCount(), RowCount());
}

GridStoredForm::ReadResult
TRoseColoredGrid::ReadStoredKey(const std::string &Key, const FormValue &Value, std::string *Error)
{
    return GridStoredForm::Read(props_, Key, Value, Error);
}

void TRoseColoredGrid::Loaded()
{
    // Runs after all stored keys are read, with the grid's current size; then any open editor is
    // hidden and the grid repainted.
    GridStoredForm::Loaded(props_, Store(), ColCount(), RowCount());
    HideEditor();
    InvalidateGrid();
}

// ---- cells --------------------------------------------------------------------------

void TRoseColoredGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    // The fill goes first so the text lands on it, and OnDrawCell runs last so user drawing lies
    // over both.
    TRect rect = ARect;
    const bool pressed = ACol == pressedCol_ && ARow == pressedRow_;
    DrawCellFrame(ACol, ARow, pressed, AState, rect);
    DrawCellText(ACol, ARow, pressed, AState, rect);
    // OnDrawCell; the string grid's own text drawing is replaced by the above.
    TMyDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TRoseColoredGrid::DrawCellFrame(int ACol, int ARow, bool, TGridDrawState State, TRect &Rect)
{
    if (!Canvas())
        return;
    // Fixed cells never take the selection colour, and no cell does while drawSelection_ is off.
    const bool selected = (State & gdSelected) && drawSelection_ && !(State & gdFixed);
    const TColor color = selected ? SelectedColorCell(ACol, ARow) : CellBrush(ACol, ARow).Color();
    // The canvas brush is also left at the fill colour for whatever paints the cell afterwards.
    CanvasBrush().SetColor(color);
    Canvas()->fillRect(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()),
                       ColorToQColor(color));
}

void TRoseColoredGrid::DrawCellText(int ACol, int ARow, bool, TGridDrawState State, TRect &Rect)
{
    const std::string &text = Cells(ACol, ARow);
    // An empty cell draws no text; its background is already filled.
    if (!Canvas() || text.empty())
        return;
    const bool selected = (State & gdSelected) && drawSelection_ && !(State & gdFixed);
    CanvasFont() = CellFont(ACol, ARow);
    if (selected)
        CanvasFont().SetColor(props_.SelectedFontColorCell(ACol, ARow));
    QPainter &p = *Canvas();
    p.setFont(CanvasFont().ToQFont());
    p.setPen(ColorToQColor(CanvasFont().Color()));
    // Any horizontal alignment other than right or centre draws left, any vertical one other than
    // top or bottom draws centred, and only ww_wordwrap wraps.
    int flags = 0;
    switch (AlignCell(ACol, ARow)) {
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    switch (props_.VertAlignCell(ACol, ARow)) {
    case vaTop:
        flags |= Qt::AlignTop;
        break;
    case vaBottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignVCenter;
        break;
    }
    flags |= props_.WordwrapCell(ACol, ARow) == ww_wordwrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    // Text sits 2 px in from the sides and 1 px from top and bottom: a 100 by 20 cell at (0,0)
    // draws its text into 96 by 18 at (2,1).
    p.drawText(QRect(Rect.Left + 2, Rect.Top + 1, Rect.Width() - 4, Rect.Height() - 2), flags,
               fromBig5(text));
}

void TRoseColoredGrid::CheckFixedButton(int ACol, int ARow, bool &Enabled)
{
    // Only fixed cells can be buttons; for them Enabled keeps the value given unless OnCheckButton
    // changes it.
    if (!IsFixedCell(ACol, ARow)) {
        Enabled = false;
        return;
    }
    if (OnCheckButton)
        OnCheckButton(this, ACol, ARow, Enabled);
}

void TRoseColoredGrid::FixedCellClicked(int ACol, int ARow)
{
    if (OnFixedCellClick)
        OnFixedCellClick(this, ACol, ARow);
}

TInplaceEditStyle TRoseColoredGrid::GetCellEditStyle(int ACol, int ARow)
{
    // Simple editing, and left alignment below, are the defaults when no handler answers.
    TInplaceEditStyle style = ieSimple;
    if (OnGetEditStyle)
        OnGetEditStyle(this, ACol, ARow, style);
    return style;
}

TAlignment TRoseColoredGrid::GetCellEditAlign(int ACol, int ARow)
{
    TAlignment align = taLeftJustify;
    if (OnGetEditAlign)
        OnGetEditAlign(this, ACol, ARow, align);
    return align;
}

void TRoseColoredGrid::CellHintHandler(QString &HintStr, bool &CanShow, THintInfo &HintInfo)
{
    // Hints for any other control are left untouched.
    if (!showCellHints_ || (HintInfo.HintControl != viewport() && HintInfo.HintControl != this))
        return;
    QPoint pos = HintInfo.CursorPos;
    // Cell positions are in viewport coordinates, so a point given on the grid is mapped into the
    // viewport first.
    if (HintInfo.HintControl == this)
        pos = viewport()->mapFrom(this, pos);
    int col = -1, row = -1;
    MouseToCell(pos.x(), pos.y(), col, row);
    hintCol_ = col;
    hintRow_ = row;
    const TRect r = CellRect(col, row);
    HintInfo.CursorRect = QRect(r.Left, r.Top, r.Width(), r.Height());
    // The cursor rect covers the hovered cell, shifted by the viewport's offset when the grid
    // itself is the hint control.
    if (HintInfo.HintControl == this)
        HintInfo.CursorRect.translate(viewport()->pos());
    // The hint shows 6 px below the cell's bottom left corner, in screen coordinates.
    HintInfo.HintPos = viewport()->mapToGlobal(QPoint(r.Left, r.Bottom + 6));
    HintStr = fromBig5(HintCell(col, row));
    if (OnShowHintCell)
        OnShowHintCell(this, col, row, HintStr, CanShow, HintInfo);
}

void TRoseColoredGrid::ColWidthsChanged()
{
    // The base runs first so the event sees the new sizes.
    TMyStringGrid::ColWidthsChanged();
    if (OnColWidthsChanged)
        OnColWidthsChanged(this);
}

void TRoseColoredGrid::RowHeightsChanged()
{
    TMyStringGrid::RowHeightsChanged();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(this);
}

} // namespace korz
