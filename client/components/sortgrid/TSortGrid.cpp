#include "components/sortgrid/TSortGrid.h"

#include "components/grid/TInplaceEdit.h"
#include "components/sortgrid/SortGridCompare.h"
#include "components/sortgrid/SortGridCsv.h"
#include "components/sortgrid/SortGridGlyphs.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>

namespace korz
{

namespace
{

const TColor kFlashYellow = 0x0097FFFF;

std::vector<std::string> splitComma(const std::string &text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

bool toColumnNumber(const std::string &text, int &value)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return true;
}

} // namespace

TSortGrid::TSortGrid(QWidget *parent) : TMyStringGrid(parent)
{
    SetFixedCols(0);
    colFonts_.resize(ColCount());
    rowFonts_.resize(RowCount());
    selected_.push_back(Row());
    selOrder_.push_back(Row());
    StartDrag = [this](TSortGrid *) { runPlatformDrag(); };
    listBox_ = new QListWidget(parentWidget() ? parentWidget() : this);
    listBox_->setFocusPolicy(Qt::ClickFocus);
    listBox_->hide();
    listBox_->installEventFilter(this);
    connect(listBox_, &QListWidget::itemClicked, this, [this] { TakeComboValue(); });
    flashTimer_ = new Timer(this);
    flashTimer_->setEnabled(false);
    flashTimer_->setInterval(500);
    flashTimer_->setOnTimer([this] { flashTick(); });
}

TSortGrid::~TSortGrid()
{
    // The list may live on the parent form, which outlives the grid.
    if (listBox_ && listBox_->parent() != this)
        delete listBox_;
}

// ---- properties --------------------------------------------------------------------

void TSortGrid::SetHideRows(bool value)
{
    hideRows_ = value;
    if (RowCount() > 1)
        MoveColRow(Col(), 1, true, false);
    InvalidateGrid();
}

void TSortGrid::SetMultiSelect(bool value)
{
    multiSelect_ = value;
    if (value)
        changeOptions(Options() | goRowSelect);
    InvalidateGrid();
}

void TSortGrid::SetUserSettings(const std::vector<std::string> &value)
{
    userSettings_ = value;
    SetModified(true);
}

void TSortGrid::SetAlignmentHorz(TAlignment value)
{
    alignHorz_ = value;
    InvalidateGrid();
}

void TSortGrid::SetAlignmentVert(SortGrid::TVertAlignment value)
{
    alignVert_ = value;
    InvalidateGrid();
}

void TSortGrid::SetBevelStyle(TCellBevelStyle value)
{
    bevelStyle_ = value;
    InvalidateGrid();
}

void TSortGrid::SetProportionalScrollBars(bool value)
{
    proportional_ = value;
    updateScrollPages();
}

void TSortGrid::SetModified(bool value)
{
    modified_ = value;
    if (value && OnModified)
        OnModified(this);
}

// ---- updates ------------------------------------------------------------------------

void TSortGrid::BeginUpdate()
{
    if (updateDepth_++ > 0)
        return;
    TMyStringGrid::BeginUpdate();
    savedUpdateOnSizeChange_ = SortOptions.UpdateOnSizeChange;
    SortOptions.UpdateOnSizeChange = false;
}

void TSortGrid::EndUpdate()
{
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    // The size change at the end still belongs to the update.
    endingUpdate_ = true;
    try {
        TMyStringGrid::EndUpdate();
    } catch (...) {
        endingUpdate_ = false;
        SortOptions.UpdateOnSizeChange = savedUpdateOnSizeChange_;
        throw;
    }
    endingUpdate_ = false;
    SortOptions.UpdateOnSizeChange = savedUpdateOnSizeChange_;
    if (OnEndUpdate)
        OnEndUpdate(this);
}

void TSortGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TMyStringGrid::SizeChanged(OldColCount, OldRowCount);
    SetModified(true);
    updateScrollPages();
    if (SortOptions.UpdateOnSizeChange)
        SortByColumn(SortOptions.SortCol);
    if (!NowUpdating() && !endingUpdate_) {
        try {
            GotoCell(0, 1, true);
        } catch (const std::exception &) {
            // Moving to the first cell is a courtesy; the new size stands.
        }
    }
    colFonts_.resize(ColCount());
    rowFonts_.resize(RowCount());
    if (RowCount() < 2)
        MessageBox(MsgKind::Information, QString::fromUtf8("行值太小，请谨慎操作!"), mbOK);
    if (OnSizeChanged)
        OnSizeChanged(this, OldColCount, OldRowCount);
}

void TSortGrid::ColWidthsChanged()
{
    TMyStringGrid::ColWidthsChanged();
    if (OnColumnWidthsChanged)
        OnColumnWidthsChanged(this);
    updateScrollPages();
}

void TSortGrid::RowHeightsChanged()
{
    TMyStringGrid::RowHeightsChanged();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(this);
    updateScrollPages();
}

void TSortGrid::updateScrollPages()
{
    if (!proportional_)
        return;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    const int rows = std::max(1, RowCount());
    const int cols = std::max(1, ColCount());
    int vPage = int(
        std::nearbyint(double(VisibleRowCount() + 1) / rows * (v->maximum() - v->minimum() + 1)));
    int hPage =
        int(std::nearbyint(double(VisibleColCount()) / cols * (h->maximum() - h->minimum() + 1)));
    v->setPageStep(std::max(1, vPage));
    h->setPageStep(std::max(1, hPage));
}

void TSortGrid::resizeEvent(QResizeEvent *event)
{
    TMyStringGrid::resizeEvent(event);
    if (AutoAdjustLastCol && LeftCol() + VisibleColCount() == ColCount()) {
        int width = Core().ClientWidth();
        for (int c = LeftCol(); c < ColCount() - 1; ++c)
            width -= std::max(0, ColWidths(c));
        width -= VisibleColCount() + 3;
        if (width > 0)
            SetColWidths(ColCount() - 1, width);
    }
    InvalidateGrid();
    updateScrollPages();
}

// ---- cell format and painting ------------------------------------------------------------

TGridDrawState TSortGrid::cellState(int ACol, int ARow) const
{
    TGridDrawState state = 0;
    if (IsActiveControl() && ACol == Col() && ARow == Row())
        state |= gdFocused;
    if (Selection().Contains(ACol, ARow))
        state |= gdSelected;
    return state;
}

void TSortGrid::GetCellFormat(int ACol, int ARow, TFormatOptions &FormatOptions, bool &CheckBox,
                              bool &Combobox, bool &Ellipsis)
{
    FormatOptions.Brush = &CanvasBrush();
    FormatOptions.Font = &CanvasFont();
    FormatOptions.AlignmentHorz = alignHorz_;
    FormatOptions.AlignmentVert = alignVert_;
    FormatOptions.BevelStyle = bevelStyle_;
    switch (bevelStyle_) {
    case cbRaised:
        FormatOptions.TopLeftColor = clBtnHighlight;
        FormatOptions.BottomRightColor = clBtnShadow;
        break;
    case cbLowered:
        FormatOptions.TopLeftColor = clBtnShadow;
        FormatOptions.BottomRightColor = clBtnHighlight;
        break;
    case cbNone:
        FormatOptions.TopLeftColor = clWindow;
        FormatOptions.BottomRightColor = clWindow;
        break;
    }
    FormatOptions.HideText = false;
    CheckBox = Combobox = Ellipsis = false;
    if (OnGetCellFormat)
        OnGetCellFormat(this, ACol, ARow, cellState(ACol, ARow), FormatOptions, CheckBox, Combobox,
                        Ellipsis);
}

bool TSortGrid::rowFontSetting(int row, TFontSetting &setting) const
{
    const std::vector<std::string> items = splitComma(Cells(ColCount(), row));
    if (items.size() < 5)
        return false;
    auto colour = [](const std::string &text, TColor &out) {
        if (auto c = IdentToColor(text)) {
            out = *c;
            return true;
        }
        return false;
    };
    if (!colour(items[0], setting.FontColor) || !colour(items[4], setting.BackColor))
        return false;
    setting.Bold = items[1] == "1";
    setting.Italic = items[2] == "1";
    setting.Underline = items[3] == "1";
    return true;
}

void TSortGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    if (!Canvas())
        return;
    QPainter &p = *Canvas();
    const QRect r(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
    if (ARow != 0 && (NowUpdating() || hideRows_)) {
        p.fillRect(r, ColorToQColor(CanvasBrush().Color()));
        return;
    }
    TFormatOptions fo;
    bool checkBox = false, combo = false, ellipsis = false;
    GetCellFormat(ACol, ARow, fo, checkBox, combo, ellipsis);
    if (checkBox)
        fo.HideText = true;

    const TGridRect sel = Selection();
    const bool inRange = HasOption(goRangeSelect) && ARow >= sel.Top && ARow <= sel.Bottom;
    const bool inMulti = multiSelect_ && IsRowSelected(ARow) && !HasOption(goEditing);
    TMyBrush &brush = *fo.Brush;
    TMyFont &font = *fo.Font;
    if (ARow > 0 && (inRange || inMulti)) {
        font.SetColor(clHighlightText);
        brush.SetColor(clHighlight);
    } else {
        TFontSetting setting;
        bool apply = false;
        const bool colActive = ACol >= 0 && ACol < int(colFonts_.size()) && colFonts_[ACol].Active;
        const bool rowActive = ARow >= 0 && ARow < int(rowFonts_.size()) && rowFonts_[ARow].Active;
        if (colActive && (ColumnSettingsFirst || !rowActive)) {
            setting = colFonts_[ACol];
            apply = true;
        } else if (rowActive) {
            apply = rowFontSetting(ARow, setting);
        }
        if (apply) {
            font.SetColor(setting.FontColor);
            brush.SetColor(setting.BackColor);
            if (setting.Bold)
                font.SetStyleBit(fsBold, true);
            if (setting.Italic)
                font.SetStyleBit(fsItalic, true);
            if (setting.Underline)
                font.SetStyleBit(fsUnderline, true);
        }
    }
    if (ACol == 0 && ARow == flashRow_ && flashColor_ != clNone) {
        brush.SetColor(flashColor_);
        AState = 0;
    }

    const QString text = CellText(ACol, ARow);
    const QFont qfont = font.ToQFont();
    const QFontMetrics fm(qfont);
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    int dx = 2, dy = 2;
    if (fo.AlignmentHorz == taRightJustify)
        dx = r.width() - tw - 2;
    else if (fo.AlignmentHorz == taCenter)
        dx = (r.width() - tw) / 2;
    if (fo.AlignmentVert == taBottomJustify)
        dy = r.height() - th - 3;
    else if (fo.AlignmentVert == taMiddle)
        dy = (r.height() - th) / 2;

    const bool marker = ACol == SortOptions.SortCol && SortOptions.CanSort && ARow == 0;
    if (marker)
        dx += 11;
    p.fillRect(r, ColorToQColor(brush.Color()));
    if (!fo.HideText && !text.isEmpty()) {
        p.setFont(qfont);
        p.setPen(ColorToQColor(font.Color()));
        p.drawText(QPoint(r.left() + dx, r.top() + dy + fm.ascent()), text);
    }
    if (marker) {
        const QPixmap &pm = SortGridGlyph(SortOptions.SortDirection == sdAscending ? "UP" : "DOWN");
        const int w = r.width() <= 10 ? r.width() - 3 : 8;
        if (w > 0)
            p.drawPixmap(r.left() + 3, RowHeights(0) / 2 - 4, pm, 0, 0, w, 7);
    }
    if (checkBox) {
        const QPixmap &pm = SortGridGlyph(Cells(ACol, ARow) == "true" ? "CHECKED" : "UNCHECKED");
        const int w = r.width() <= 10 ? r.width() - 1 : 10;
        if (w > 0)
            p.drawPixmap(r.left() + (r.width() - w) / 2, r.top() + RowHeights(ARow) / 2 - 5, pm, 0,
                         0, w, 10);
    }
    const bool showCombo = combo && ARow == Row() && (ACol == Col() || editorShown());
    const bool showEllipsis = ellipsis && ARow == Row() && ACol != Col();
    if (showCombo || showEllipsis) {
        const QPixmap &pm = SortGridGlyph(showCombo ? "COMBOBOX" : "ELLIPSIS");
        const int w = std::min(16, r.width());
        p.drawPixmap(QRect(r.right() + 1 - w, r.top(), w, r.height()), pm);
    }
    if (ARow >= 1 && fo.BevelStyle != cbNone) {
        const QColor light = ColorToQColor(fo.TopLeftColor);
        const QColor dark = ColorToQColor(fo.BottomRightColor);
        if (HasOption(goFixedVertLine)) {
            p.setPen(dark);
            p.drawLine(ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom - 1);
            p.setPen(light);
            p.drawLine(ARect.Left, ARect.Top, ARect.Left, ARect.Bottom - 1);
        }
        if (HasOption(goFixedHorzLine)) {
            p.setPen(dark);
            p.drawLine(ARect.Left, ARect.Bottom - 1, ARect.Right - 1, ARect.Bottom - 1);
            p.setPen(light);
            p.drawLine(ARect.Left, ARect.Top, ARect.Right - 1, ARect.Top);
        }
    }
    TMyDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

// ---- sorting ---------------------------------------------------------------------------

std::vector<std::string> TSortGrid::rowTexts(int row, int cols) const
{
    std::vector<std::string> out;
    out.reserve(cols);
    for (int c = 0; c < cols; ++c)
        out.push_back(Cells(c, row));
    return out;
}

void TSortGrid::writeRow(int row, const std::vector<std::string> &texts)
{
    for (int c = 0; c < int(texts.size()); ++c)
        if (Cells(c, row) != texts[c])
            SetCells(c, row, texts[c]);
}

TSortStyle TSortGrid::DetectSortStyle(int ACol) const
{
    std::vector<std::string> texts;
    for (int r = 1; r < RowCount(); ++r)
        texts.push_back(Cells(ACol, r));
    return DetectSortStyleOf(texts);
}

void TSortGrid::SortByColumn(int ACol)
{
    if (!SortOptions.CanSort)
        return;
    SortOptions.SortCol = ACol;
    UpdateScope update(*this);
    if (OnBeforeSort)
        OnBeforeSort(this, ACol);

    std::vector<std::string> keyTexts = splitComma(SortOptions.SecondaryIndex);
    if (SortOptions.SecondaryIndex.empty())
        keyTexts.clear();
    const std::string first = std::to_string(ACol);
    auto at = std::find(keyTexts.begin(), keyTexts.end(), first);
    if (at != keyTexts.end())
        keyTexts.erase(at);
    keyTexts.insert(keyTexts.begin(), first);
    // A key that names no column of the grid is passed over.
    std::vector<int> keys;
    for (const std::string &k : keyTexts) {
        int col = 0;
        if (toColumnNumber(k, col) && col < ColCount())
            keys.push_back(col);
    }

    // The row's extra cell (its font setting) travels with the row.
    const int width = ColCount() + 1;
    const int n = RowCount() - 1;
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < RowCount(); ++r)
        rows.push_back(rowTexts(r, width));
    const std::vector<int> wasSelected = selected_;

    // order[i]: the original row shown at position i + 1.
    std::vector<int> order;
    for (int i = 1; i <= n; ++i)
        order.push_back(i);
    TSortStyle style = ssAutomatic;
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        const int key = *k;
        if (OnGetSortStyle) {
            OnGetSortStyle(this, key, style);
            SortOptions.SortStyle = style;
        } else if (SortOptions.SortStyle == ssAutomatic) {
            SortOptions.SortStyle = DetectSortStyle(key);
        }
        const TSortOptions &o = SortOptions;
        auto compare = [&](int a, int b) {
            int c = CompareSortTexts(rows[order[a]][key], rows[order[b]][key], o.SortStyle,
                                     o.SortCaseSensitive, o.SortCompare);
            if (c == 0)
                return a < b ? -1 : (a > b ? 1 : 0);
            return o.SortDirection == sdDescending ? -c : c;
        };
        std::vector<int> sorted = StableSortIndexes(n, compare);
        std::vector<int> next;
        for (int i : sorted)
            next.push_back(order[i]);
        order.swap(next);
    }

    const bool keepMove = selectOnMove_;
    selectOnMove_ = false;
    std::vector<int> newSelected;
    for (int i = 0; i < n; ++i) {
        writeRow(i + 1, rows[order[i]]);
        if (std::find(wasSelected.begin(), wasSelected.end(), order[i]) != wasSelected.end())
            newSelected.push_back(i + 1);
    }
    if (!newSelected.empty()) {
        MoveColRow(Col(), newSelected.front(), true, false);
        selected_ = newSelected;
        selOrder_ = newSelected;
    }
    selectOnMove_ = keepMove;
    SortOptions.SortCompare = nullptr;
    if (OnAfterSort)
        OnAfterSort(this, ACol);
}

// ---- filtering --------------------------------------------------------------------------

bool TSortGrid::IsRowEmpty(int ARow) const
{
    for (int c = 0; c < ColCount(); ++c)
        if (!Cells(c, ARow).empty())
            return false;
    return true;
}

void TSortGrid::SetFiltered(bool value)
{
    filtered_ = value;
    if (!((value && !IsRowEmpty(1)) || (!value && hiddenCount_ > 0)))
        return;
    const bool keptModified = modified_;
    {
        UpdateScope update(*this);
        const int width = ColCount() + 1;
        if (value) {
            std::vector<std::vector<std::string>> accepted, rejected;
            for (int r = 1; r < RowCount(); ++r) {
                std::vector<std::string> texts = rowTexts(r, width);
                bool accept = false;
                if (OnSetFilter)
                    OnSetFilter(rowTexts(r, ColCount()), accept);
                (accept ? accepted : rejected).push_back(std::move(texts));
            }
            // Rows hidden by an earlier filter stay behind the new ones.
            std::vector<std::vector<std::string>> parked;
            for (int i = 0; i < hiddenCount_; ++i)
                parked.push_back(rowTexts(RowCount() + i, width));
            int row = 1;
            if (accepted.empty())
                writeRow(row++, std::vector<std::string>(width));
            for (const auto &texts : accepted)
                writeRow(row++, texts);
            for (const auto &texts : rejected)
                writeRow(row++, texts);
            for (const auto &texts : parked)
                writeRow(row++, texts);
            hiddenCount_ = int(rejected.size() + parked.size());
            SetRowCount(accepted.empty() ? 2 : int(accepted.size()) + 1);
            if (!accepted.empty())
                SortByColumn(SortOptions.SortCol);
            GotoCell(0, 1, true);
        } else {
            const int hidden = hiddenCount_;
            SetRowCount(RowCount() + hidden);
            hiddenCount_ = 0;
            if (IsRowEmpty(1))
                DeleteRow(1);
            if (hidden > 0)
                SortByColumn(SortOptions.SortCol);
        }
    }
    SetModified(keptModified);
}

// ---- search ---------------------------------------------------------------------------------

bool TSortGrid::FindFirst(int &ARow)
{
    ARow = FindFrom(1);
    return ARow != -1;
}

int TSortGrid::FindFrom(int AFromRow)
{
    if (!OnSearch)
        return -1;
    for (int r = std::max(0, AFromRow); r < RowCount(); ++r) {
        bool accept = false;
        OnSearch(rowTexts(r, ColCount()), accept);
        if (!accept)
            continue;
        MoveColRow(0, r, true, false);
        // The flash runs on after the answer; the timer belongs to the grid.
        InvalidateCell(0, flashRow_);
        flashRow_ = r;
        flashTicks_ = 0;
        flashColor_ = clNone;
        flashTimer_->setEnabled(true);
        return r;
    }
    return -1;
}

void TSortGrid::flashTick()
{
    ++flashTicks_;
    if (flashTicks_ >= 5) {
        flashTimer_->setEnabled(false);
        flashColor_ = clNone;
    } else {
        flashColor_ = flashTicks_ % 2 == 1 ? clRed : kFlashYellow;
    }
    if (flashRow_ < RowCount())
        InvalidateCell(0, flashRow_);
    if (flashColor_ == clNone)
        flashRow_ = -1;
}

// ---- CSV -------------------------------------------------------------------------------------

bool TSortGrid::SaveToCSV(const QString &FileName)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < RowCount(); ++r)
        rows.push_back(rowTexts(r, ColCount()));
    return SaveCsvFile(FileName, SortGridCsvText(rows));
}

} // namespace korz
