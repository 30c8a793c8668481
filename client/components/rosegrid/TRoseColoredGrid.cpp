#include "components/rosegrid/TRoseColoredGrid.h"

#include "components/rosegrid/PaintGradient.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>
#include <cstring>

namespace korz
{

namespace
{
// The code under which a grid registers its cell-hint handler.
constexpr int kCellHintCode = 1;

const QEvent::Type kEditStepEvent = QEvent::Type(QEvent::registerEventType());

// A posted edit step; the step itself waits in the grid's queue, where row
// and column moves can reach it.
class EditStepEvent : public QEvent
{
  public:
    explicit EditStepEvent(quint64 id) : QEvent(kEditStepEvent), Id(id) {}
    quint64 Id;
};
} // namespace

TRoseColoredGrid::TRoseColoredGrid(QWidget *parent)
    : TMyStringGrid(parent), props_(Core(), Font(), Brush())
{
    props_.SetEditable(true);
    Initialize();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { thumbMoved(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { thumbMoved(); });
}

TRoseColoredGrid::~TRoseColoredGrid()
{
    DestroyEditor();
    GridTools::RemoveShowHintHandler(this, kCellHintCode);
}

void TRoseColoredGrid::Initialize()
{
    props_.OnChange = [this] { InvalidateGrid(); };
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
    props_.SetFixedColor(FixedColor());
    clipboardEnabled_ = true;
    rowGradient_ = false;
    focusBeginColor_ = clYellow;
    focusEndColor_ = clWhite;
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
    return c < 0 ? rel_less : c > 0 ? rel_greater : rel_equal;
}

void TRoseColoredGrid::SetDecorated(bool v)
{
    if (v) {
        if (Decorated())
            return;
        graphicButtons_ = rowGradient_ = selectedRowHightlight_ = true;
        if (SelectedCellColor() == clActiveCaption)
            props_.SetSelectedCellColor(16711840);
    } else {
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
    GridStoredForm::Loaded(props_, Store(), ColCount(), RowCount());
    restoreEdit_ = HasOption(goAlwaysShowEditor);
    if (restoreEdit_ && selectEditText_) {
        savedSelStart_ = 0;
        savedSelLength_ = -1;
    }
    HideEditor();
    InvalidateGrid();
}

// ---- cells --------------------------------------------------------------------------

void TRoseColoredGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    TRect rect = ARect;
    int first = 0, last = 0;
    const bool inSpan =
        mergedSpan(ACol, ARow, first, last) && pressedCol_ >= first && pressedCol_ <= last;
    const bool pressed = fixedButtons_ && (AState & gdFixed) && pressedLook_ && drawDefault() &&
                         pressedRow_ == ARow && (pressedCol_ == ACol || inSpan);
    DrawCellFrame(ACol, ARow, pressed, AState, rect);
    DrawCellText(ACol, ARow, pressed, AState, rect);
    // OnDrawCell gets the rectangle as the two left it; the string grid's own
    // text drawing is replaced by the above.
    TMyDrawGrid::DrawCell(ACol, ARow, rect, AState);
}

bool TRoseColoredGrid::mergedSpan(int ACol, int ARow, int &First, int &Last) const
{
    const TCellProperties *rec = props_.FindCellProps(ACol, ARow);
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
    CanvasFont() = CellFont(ACol, ARow);
    TColor brushColor = CellBrush(ACol, ARow).Color();
    if (drawSelection_ && (State & gdSelected) &&
        (!(State & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect)))) {
        brushColor = SelectedColorCell(ACol, ARow);
        CanvasFont().SetColor(props_.SelectedFontColorCell(ACol, ARow));
    }
    CanvasBrush().SetColor(brushColor);
    const int lw = GridLineWidth();
    int first = 0, last = 0;
    if (mergedSpan(ACol, ARow, first, last)) {
        Rect.Left = CellRect(first, ARow).Left;
        if (first < LeftCol() && first >= FixedCols())
            Rect.Left = CellRect(ACol, ARow).Left - spanWidth(first, ACol - 1);
        Rect.Right = Rect.Left + spanWidth(first, last) - lw;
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
            if (HasOption(goFixedVertLine) && !HasOption(goFixedHorzLine))
                e.Bottom += lw;
            const QColor light = ColorToQColor(clBtnHighlight), dark = ColorToQColor(clBtnShadow);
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
    if (!ownBrush && !fixed && (colGradient || highlighted || rowGradient_)) {
        TRect g = Rect;
        g.Right -= lw;
        TColor start, end;
        if (colGradient && !highlighted) {
            start = colRec.GradientBeginColor;
            end = colRec.GradientEndColor;
        } else {
            const int pair = highlighted ? 2 : (ARow % 2 ? 4 : 0);
            const TColor b = rowColors_[pair], e = rowColors_[pair + 1];
            int total = 0, offset = 0;
            for (int c = FixedCols(); c < ColCount(); ++c) {
                total += ColWidths(c);
                if (c < ACol)
                    offset += ColWidths(c);
            }
            const float from = total ? float(offset) / float(total) : 0.f;
            const float to = total ? float(offset + ColWidths(ACol) - 1) / float(total) : 0.f;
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
    if (rowGradient_ && (State & gdSelected))
        fill(Rect, brushColor);
}

int TRoseColoredGrid::spanWidth(int From, int To) const
{
    int w = 0;
    for (int c = From; c <= To; ++c)
        w += std::max(0, ColWidths(c)) + GridLineWidth();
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
    if (wrap == ww_ellipsis && single)
        shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.Width());
    auto draw = [&](const TRect &at) {
        p.drawText(QRect(at.Left, at.Top, at.Width(), at.Height()), flags, shown);
    };
    if (border != clNone) {
        p.setPen(ColorToQColor(border));
        // Right, left, down, up, then the four diagonals.
        const int moves[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto &m : moves) {
            TRect at = r;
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
            const bool vTop = !single || valign == vaTop;
            if (m[1] > 0) {
                if (vTop)
                    at.Top += 1;
                else if (valign == vaBottom)
                    at.Bottom += 1;
                else
                    at.Top += 2;
            } else if (m[1] < 0) {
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

void TRoseColoredGrid::CheckFixedButton(int ACol, int ARow, bool &Enabled)
{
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
    if (!showCellHints_ || (HintInfo.HintControl != viewport() && HintInfo.HintControl != this))
        return;
    QPoint pos = HintInfo.CursorPos;
    if (HintInfo.HintControl == this)
        pos = viewport()->mapFrom(this, pos);
    int col = -1, row = -1;
    MouseToCell(pos.x(), pos.y(), col, row);
    hintCol_ = col;
    hintRow_ = row;
    const TRect r = CellRect(col, row);
    HintInfo.CursorRect = QRect(r.Left, r.Top, r.Width(), r.Height());
    if (HintInfo.HintControl == this)
        HintInfo.CursorRect.translate(viewport()->pos());
    HintInfo.HintPos = viewport()->mapToGlobal(QPoint(r.Left, r.Bottom + 6));
    HintStr = fromBig5(HintCell(col, row));
    if (OnShowHintCell)
        OnShowHintCell(this, col, row, HintStr, CanShow, HintInfo);
}

void TRoseColoredGrid::ColWidthsChanged()
{
    StopFixedButtonTracking();
    TMyStringGrid::ColWidthsChanged();
    if (OnColWidthsChanged)
        OnColWidthsChanged(this);
}

void TRoseColoredGrid::RowHeightsChanged()
{
    StopFixedButtonTracking();
    TMyStringGrid::RowHeightsChanged();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(this);
}

// ---- editing flow -------------------------------------------------------------------

TInplaceEdit *TRoseColoredGrid::CreateEditor()
{
    return new TRxInplaceEdit(this);
}

TRxInplaceEdit *TRoseColoredGrid::RxEditor() const
{
    return static_cast<TRxInplaceEdit *>(InplaceEditor());
}

void TRoseColoredGrid::GetPickList(int ACol, int ARow, std::vector<std::string> &Items)
{
    if (OnGetPicklist)
        OnGetPicklist(this, ACol, ARow, Items);
}

void TRoseColoredGrid::EditButtonClick(int ACol, int ARow)
{
    if (OnEditButtonClick)
        OnEditButtonClick(this, ACol, ARow);
}

bool TRoseColoredGrid::InquireValidateEditWithList(int ACol, int ARow)
{
    bool result = false;
    if (OnInquireValidateEditWithList)
        OnInquireValidateEditWithList(this, ACol, ARow, result);
    return result;
}

void TRoseColoredGrid::GetCellEditInfo(int ACol, int ARow, TEditLimits &Limits)
{
    Limits = TEditLimits();
    std::string defaultText;
    if (OnInquireCellEditInfo)
        OnInquireCellEditInfo(this, ACol, ARow, Limits.MaxValue, Limits.MinValue,
                              Limits.MaxIntegerPartLength, Limits.MaxFractionPartLength,
                              Limits.MaxTextLength, defaultText);
    Limits.DefaultText = fromBig5(defaultText);
    Limits.AllowMinus = numericMinus_;
    if (!(Limits.MaxValue >= Limits.MinValue))
        Limits.MaxValue = Limits.MinValue = 0;
    if (Limits.MaxFractionPartLength > 0 && Limits.MaxIntegerPartLength == 0)
        Limits.MaxIntegerPartLength = 1;
}

void TRoseColoredGrid::PostEditStep(EditStep Step, int ACol, int ARow)
{
    const quint64 id = nextStepId_++;
    pending_.push_back({id, Step, ACol, ARow});
    QCoreApplication::postEvent(this, new EditStepEvent(id));
}

bool TRoseColoredGrid::EditCancelPending() const
{
    for (const PendingStep &s : pending_)
        if (s.Step == EditCancel)
            return true;
    return false;
}

bool TRoseColoredGrid::event(QEvent *e)
{
    if (e->type() != kEditStepEvent)
        return TMyStringGrid::event(e);
    const quint64 id = static_cast<EditStepEvent *>(e)->Id;
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->Id == id) {
            const PendingStep step = *it;
            pending_.erase(it);
            runEditStep(step);
            break;
        }
    }
    return true;
}

void TRoseColoredGrid::runEditStep(const PendingStep &step)
{
    switch (step.Step) {
    case EditCancel:
        editCancel(step.Col, step.Row);
        break;
    case EditAccept:
        editAccept(step.Col, step.Row);
        break;
    case EditLeave:
        editLeave(step.Col, step.Row);
        break;
    case EditRestore:
        editRestore();
        break;
    }
}

void TRoseColoredGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TMyStringGrid::SizeChanged(OldColCount, OldRowCount);
    // A step naming a line that is gone is dropped (its cell events with it).
    for (PendingStep &s : pending_)
        if (s.Col >= ColCount() || s.Row >= RowCount())
            s.Col = s.Row = -1;
    if (TRxInplaceEdit *ed = RxEditor();
        ed && (ed->EditorCol >= ColCount() || ed->EditorRow >= RowCount()))
        ed->EditorCol = ed->EditorRow = -1;
}

bool TRoseColoredGrid::CanEditShow()
{
    TRxInplaceEdit *ed = RxEditor();
    const bool wasVisible = ed && ed->isVisible();
    bool result = TMyStringGrid::CanEditShow();
    if (ed && (ed->EditorCol != Col() || ed->EditorRow != Row())) {
        if (wasVisible && ed->EditorCol >= 0 && ed->EditorRow >= 0)
            PostEditStep(EditLeave, ed->EditorCol, ed->EditorRow);
        ed->EditStarted = false;
    }
    result = result && EditCell(Col(), Row());
    if (!result) {
        if (ed)
            ed->EditorCol = ed->EditorRow = -1;
        return false;
    }
    if (!ed || InplaceCol() != Col() || InplaceRow() != Row())
        return true; // prepared on the call after the editor is placed
    ed->SetEditAlignment(AlignCell(Col(), Row()));
    const TMyFont &font = CellFont(Col(), Row());
    ed->setFont(font.ToQFont());
    QPalette pal = ed->palette();
    const TColor border = props_.TextBorderCell(Col(), Row());
    if (border != clNone) {
        pal.setColor(QPalette::Text, ColorToQColor(border));
        pal.setColor(QPalette::Base, ColorToQColor(font.Color()));
    } else {
        pal.setColor(QPalette::Text, ColorToQColor(font.Color()));
        pal.setColor(QPalette::Base, ColorToQColor(ColorCell(Col(), Row())));
    }
    ed->setPalette(pal);
    ed->EditorCol = Col();
    ed->EditorRow = Row();
    ed->Multiline = editMultiline_;
    if (!ed->EditStarted) {
        ed->EditStarted = true;
        // The begin step runs at once.
        if (OnBeforeEdit)
            OnBeforeEdit(this, Col(), Row());
        editing_ = true;
        ed->StartText = CellText(Col(), Row());
    }
    if (!selectEditText_)
        ed->Deselect();
    return true;
}

void TRoseColoredGrid::StartEdit()
{
    ShowEditor();
    editing_ = EditorMode();
}

void TRoseColoredGrid::EndEdit()
{
    editing_ = false;
    TRxInplaceEdit *ed = RxEditor();
    if (ed && ed->isVisible()) {
        HideEdit();
        editLeave(Col(), Row());
    }
}

void TRoseColoredGrid::EndEdit(bool Cancel)
{
    TRxInplaceEdit *ed = RxEditor();
    if (!Cancel || !ed || !ed->isVisible()) {
        EndEdit();
        return;
    }
    ed->CancelAsEsc();
    editing_ = false;
    HideEdit();
}

void TRoseColoredGrid::AcceptEdit()
{
    if (TRxInplaceEdit *ed = RxEditor(); ed && ed->isVisible())
        ed->AcceptAsEnter();
}

void TRoseColoredGrid::endSwitchedEditing()
{
    if (!switchedEditingOn_)
        return;
    switchedEditingOn_ = false;
    SetOptions(Options() & ~static_cast<TGridOptions>(goEditing));
}

void TRoseColoredGrid::editCancel(int col, int row)
{
    editing_ = false;
    if (TRxInplaceEdit *ed = RxEditor())
        ed->EditStarted = false;
    if (col >= 0 && row >= 0 && OnCancelEdit)
        OnCancelEdit(this, col, row);
    endSwitchedEditing();
}

void TRoseColoredGrid::validateOrReturn(int col, int row)
{
    if (col < 0 || row < 0)
        return;
    bool valid = true;
    if (OnValidateEdit)
        OnValidateEdit(this, col, row, valid);
    if (valid) {
        if (OnAfterEdit)
            OnAfterEdit(this, col, row);
        return;
    }
    SetCol(col);
    SetRow(row);
    StartEdit();
}

void TRoseColoredGrid::editAccept(int col, int row)
{
    editing_ = false;
    if (TRxInplaceEdit *ed = RxEditor())
        ed->EditStarted = false;
    validateOrReturn(col, row);
    if (autoEditNextCell_) {
        if (!editing_ && col >= 0 && row >= 0) {
            int c = Col(), r = Row();
            NextEditableCell(c, r);
            if (c >= 0 && r >= 0) {
                if (TRxInplaceEdit *ed = RxEditor())
                    ed->EditorCol = ed->EditorRow = -1;
                SetCol(c);
                SetRow(r);
                StartEdit();
            }
        }
    } else {
        endSwitchedEditing();
    }
}

bool TRoseColoredGrid::LeaveRuns()
{
    TRxInplaceEdit *ed = RxEditor();
    return ed && ed->isVisible();
}

void TRoseColoredGrid::editLeave(int col, int row)
{
    if (!LeaveRuns())
        return;
    editing_ = false;
    if (TRxInplaceEdit *ed = RxEditor())
        ed->EditStarted = false;
    validateOrReturn(col, row);
    endSwitchedEditing();
}

void TRoseColoredGrid::editRestore()
{
    ShowEditor();
    if (TRxInplaceEdit *ed = RxEditor()) {
        if (savedSelLength_ < 0)
            ed->selectAll();
        else if (savedSelLength_ > 0)
            ed->setSelection(savedSelStart_, savedSelLength_);
        else
            ed->setCursorPosition(savedSelStart_);
    }
}

void TRoseColoredGrid::DoExit()
{
    TRxInplaceEdit *ed = RxEditor();
    if (ed && EditorMode()) {
        restoreEdit_ = true;
        savedSelStart_ = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
        savedSelLength_ = ed->hasSelectedText() ? int(ed->selectedText().size()) : 0;
        EditEndingOnExit();
        EndEdit();
    }
    if (editing_) {
        setFocus();
        return;
    }
    TMyStringGrid::DoExit();
    HideEditor();
}

void TRoseColoredGrid::DoEnter()
{
    TMyStringGrid::DoEnter();
    if (restoreEdit_ && HasOption(goAlwaysShowEditor))
        PostEditStep(EditRestore, 0, 0);
}

void TRoseColoredGrid::WMChar(QChar Key)
{
    TMyStringGrid::WMChar(Key);
    const ushort code = Key.unicode();
    if (!autoSwitchEditing_ || HasOption(goEditing) || !(code == 8 || code == 13 || code >= 32))
        return;
    if (!EditCell(Col(), Row()))
        return;
    switchedEditingOn_ = true;
    SetOptions(Options() | goEditing);
    StartEdit();
    // The typed character goes straight to the editor that just opened.
    TInplaceEdit *ed = InplaceEditor();
    if (code != 13 && ed && ed->isVisible())
        ed->ReceiveChar(Key);
}

void TRoseColoredGrid::KeyPress(QChar &Key)
{
    if (Key.unicode() == 13 && editMultiline_)
        return;
    TMyStringGrid::KeyPress(Key);
}

void TRoseColoredGrid::KeyDown(int &Key, TShiftState Shift)
{
    if (Key == Qt::Key_Tab && !(Shift & ssAlt)) {
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
        if (Key == 0)
            return;
        tabToNextCell(Shift);
        Key = 0;
        return;
    }
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    if (Key == Qt::Key_Insert && mods == ssShift)
        WMPaste();
    else if (Key == Qt::Key_Insert && mods == ssCtrl)
        WMCopy();
    else if (Key == Qt::Key_Delete && mods == ssShift)
        WMCut();
    TMyStringGrid::KeyDown(Key, Shift);
}

void TRoseColoredGrid::tabToNextCell(TShiftState Shift)
{
    const T_nextcell dir = (Shift & ssShift) ? OppositeDirection(nextCellTab_) : nextCellTab_;
    const int startCol = Col(), startRow = Row();
    int c = startCol, r = startRow;
    // One full pass over the cells at most: no tab stop anywhere ends on the start.
    const long long bound = (long long)ColCount() * RowCount() + 1;
    for (long long i = 0; i < bound; ++i) {
        NextCell(dir, afterLastCellTab_, c, r);
        if (c < 0 || r < 0) {
            c = startCol;
            r = startRow;
            break;
        }
        if ((c == startCol && r == startRow) || TabStops(c))
            break;
        if (i + 1 == bound) {
            c = startCol;
            r = startRow;
        }
    }
    SetCol(c);
    SetRow(r);
}

void TRoseColoredGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    int fc = -1, fr = -1;
    MouseToCell(X, Y, fc, fr);
    if (fc >= 0 && fr >= 0) {
        const bool inFixedCol = fc < FixedCols(), inFixedRow = fr < FixedRows();
        if (inFixedCol && !inFixedRow) {
            if (OnFixedRowClick)
                OnFixedRowClick(this, fr);
        } else if (inFixedRow && !inFixedCol) {
            if (OnFixedColClick)
                OnFixedColClick(this, fc);
        }
        if (Button == mbLeft && fixedButtons_ && (inFixedCol || inFixedRow)) {
            // A header button: no cell move, no sizing or moving of lines.
            bool enabled = true;
            CheckFixedButton(fc, fr, enabled);
            if (enabled) {
                trackingButton_ = true;
                pressedCol_ = fc;
                pressedRow_ = fr;
                TrackFixedButton(X, Y);
            }
            return;
        }
    }
    BeforeGridMouseDown(Button, Shift, X, Y);
    TMyStringGrid::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && (Shift & ssDouble) && autoSwitchEditing_ && !HasOption(goEditing)) {
        int c = -1, r = -1;
        MouseToCell(X, Y, c, r);
        if (c >= FixedCols() && r >= FixedRows()) {
            switchedEditingOn_ = true;
            SetOptions(Options() | goEditing);
            StartEdit();
        }
    }
}

void TRoseColoredGrid::NextCell(T_nextcell Direction, T_lastcell AfterLast, int &ACol, int &ARow)
{
    if (NextCellStep(Direction, extent(), ACol, ARow))
        return;
    switch (AfterLast) {
    case lc_stop:
        break;
    case lc_exit:
        if (QWidget *w = window()) {
            // The window's next control takes the focus.
            QWidget *next = nextInFocusChain();
            while (next && next != this &&
                   (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
                    !next->isVisible() || !next->isEnabled() || next->window() != w))
                next = next->nextInFocusChain();
            if (next && next != this)
                next->setFocus(Qt::TabFocusReason);
        }
        break;
    case lc_first:
        FirstCellOfWalk(Direction, extent(), ACol, ARow);
        break;
    case lc_newcolrow: {
        const TGrowth g = GrowthOfWalk(Direction, extent());
        if (g.Row)
            InsertRow(g.Index);
        else
            InsertCol(g.Index);
        ACol = g.ACol;
        ARow = g.ARow;
        break;
    }
    }
}

void TRoseColoredGrid::NextEditableCell(int &ACol, int &ARow)
{
    const int startCol = ACol, startRow = ARow;
    const long long bound = (long long)ColCount() * RowCount() + 1;
    for (long long i = 0; i < bound; ++i) {
        const int cols = ColCount(), rows = RowCount();
        NextCell(nextCellEdit_, afterLastCellEdit_, ACol, ARow);
        if ((ACol == startCol && ARow == startRow) || ACol < 0 || ARow < 0)
            return;
        if (cols != ColCount() || rows != RowCount() || EditCell(ACol, ARow))
            return;
    }
    ACol = startCol;
    ARow = startRow;
}

void TRoseColoredGrid::GotoCell(int ACol, int ARow)
{
    MoveColRow(ACol, ARow, false, true);
    if (ACol >= FixedCols() && ACol < ColCount() && ARow >= FixedRows() && ARow < RowCount())
        SetSelection(TGridRect{ACol, ARow, ACol, ARow});
}

bool TRoseColoredGrid::EditorListVisible() const
{
    const TRxInplaceEdit *ed = RxEditor();
    return editing_ && ed && ed->ActiveList() && ed->ListVisible();
}

void TRoseColoredGrid::ToggleEditorList()
{
    TRxInplaceEdit *ed = RxEditor();
    if (!editing_ || !ed || !ed->ActiveList())
        return;
    if (ed->ListVisible())
        ed->ClosePickList(true);
    else
        ed->OpenPickList(ed->text());
}

void TRoseColoredGrid::TrackFixedButton(int X, int Y)
{
    int c = -1, r = -1;
    const bool inside = viewport()->rect().contains(X, Y);
    if (inside)
        MouseToCell(X, Y, c, r);
    const bool look = inside && c == pressedCol_ && r == pressedRow_;
    if (look == pressedLook_)
        return;
    pressedLook_ = look;
    if (r >= 0)
        InvalidateRow(r);
    if (pressedRow_ >= 0)
        InvalidateRow(pressedRow_);
}

void TRoseColoredGrid::StopFixedButtonTracking()
{
    if (!trackingButton_)
        return;
    TrackFixedButton(-1, -1);
    trackingButton_ = false;
}

void TRoseColoredGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    if (hintCol_ >= 0 || hintRow_ >= 0) {
        int c = -1, r = -1;
        MouseToCell(X, Y, c, r);
        if (c != hintCol_ || r != hintRow_) {
            QToolTip::hideText();
            hintCol_ = hintRow_ = -1;
        }
    }
    if (trackingButton_)
        TrackFixedButton(X, Y);
    TMyStringGrid::MouseMove(Shift, X, Y);
}

void TRoseColoredGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (trackingButton_ && pressedCol_ >= 0 && pressedRow_ >= 0) {
        int c = -1, r = -1;
        const bool inside = viewport()->rect().contains(X, Y);
        if (inside)
            MouseToCell(X, Y, c, r);
        const bool click = inside && c == pressedCol_ && r == pressedRow_;
        StopFixedButtonTracking();
        if (click && c < ColCount() && r < RowCount())
            FixedCellClicked(c, r);
    }
    TMyStringGrid::MouseUp(Button, Shift, X, Y);
    // A column may have been sized with the mouse.
    if (autoAdjustLastCol_)
        AdjustLastCol();
}

bool TRoseColoredGrid::SelectCell(int ACol, int ARow)
{
    const bool ok = TMyStringGrid::SelectCell(ACol, ARow);
    if (ARow != Row() && selectedRowHightlight_) {
        InvalidateRow(Row());
        InvalidateRow(ARow);
    }
    return ok;
}

void TRoseColoredGrid::TopLeftChanged()
{
    StopFixedButtonTracking();
    TMyStringGrid::TopLeftChanged();
}

// ---- painting and scroll bars ---------------------------------------------------------

void TRoseColoredGrid::Paint()
{
    paintDefaultDrawing_ = DefaultDrawing();
    painting_ = true;
    SetPaintDefaultDrawing(false);
    struct Restore {
        TRoseColoredGrid *g;
        ~Restore()
        {
            g->SetPaintDefaultDrawing(g->paintDefaultDrawing_);
            g->painting_ = false;
        }
    } restore{this};
    TMyStringGrid::Paint();
    if (!paintDefaultDrawing_ || !hasFocus() || !HasOption(goRowSelect) ||
        HasOption(goRangeSelect) || Row() < FixedRows() || !Canvas())
        return;
    TRect frame{0, 0, 0, 0};
    bool any = false;
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const TRect r = CellRect(c, Row());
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
    if (!HasOption(goHorzLine))
        frame.Bottom += GridLineWidth();
    QPainter &p = *Canvas();
    p.save();
    p.setPen(QPen(ColorToQColor(Font().Color()), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(frame.Left, frame.Top, frame.Width() - 1, frame.Height() - 1));
    p.restore();
}

void TRoseColoredGrid::ScrollBarsShown(bool &HScrollBar, bool &VScrollBar)
{
    TMyStringGrid::ScrollBarsShown(HScrollBar, VScrollBar);
    if (!scrollWatchStarted_) {
        scrollWatchStarted_ = true;
        return;
    }
    const bool hChanged = HScrollBar != hScrollSeen_, vChanged = VScrollBar != vScrollSeen_;
    if (!hChanged && !vChanged)
        return;
    const TScrollStyle style = hChanged && vChanged ? ssBoth : hChanged ? ssHorizontal : ssVertical;
    if (OnShowScrollBars)
        OnShowScrollBars(this, style, HScrollBar, VScrollBar);
    hScrollSeen_ = HScrollBar;
    vScrollSeen_ = VScrollBar;
}

void TRoseColoredGrid::thumbMoved()
{
    // The base grid follows a dragged thumb only with goThumbTracking.
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    if (!redrawWhileScroll_ || HasOption(goThumbTracking) ||
        !(h->isSliderDown() || v->isSliderDown()))
        return;
    Core().MoveTopLeft(h->value(), v->value());
}

} // namespace korz
