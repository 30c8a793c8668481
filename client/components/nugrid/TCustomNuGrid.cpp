/*
 * Implements a grid widget on TMyCustomGrid whose column collection mirrors the grid's columns and
 * widths. Layout work is batched through BeginLayout and EndLayout. The outermost EndLayout runs
 * InternalLayout, which derives row and title heights from the fonts, applies automatic column
 * fitting and measures the multi-level title tree. The grid hooks feed changes made in the grid
 * back into the columns, while ColumnsUpdate feeds column changes into the grid. While loading_ is
 * set, layout and column updates are held back until EndLoad. Painting draws one-level or
 * multi-level titles with sort markers and raised bevels, and mouse handling raises title, cell
 * and marker events and opens menus.
 */
#include "components/nugrid/TCustomNuGrid.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korz
{

namespace
{
// The sort markers, 10 x 9: a triangle pointing down (image 0) or up (1).
QPixmap markerPixmap(bool down)
{
    // The down triangle spans rows 1 to 8 of the pixmap and the up triangle rows 0 to 7, on a
    // transparent background.
    QPixmap pm(10, 9);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    QPolygon tri;
    if (down)
        tri << QPoint(0, 1) << QPoint(9, 1) << QPoint(5, 8) << QPoint(4, 8);
    else
        tri << QPoint(4, 0) << QPoint(5, 0) << QPoint(9, 7) << QPoint(0, 7);
    p.drawPolygon(tri);
    return pm;
}

int externalLeading(const QFontMetrics &fm)
{
    // A negative leading is treated as 0.
    return std::max(0, fm.leading());
}

int internalLeading(const TMyFont &font, const QFontMetrics &fm)
{
    // The class library's internal leading: cell height above the character height.
    const int charHeight = font.Height() < 0 ? -font.Height() : fm.ascent();
    // A negative font Height is taken as the character height; otherwise the ascent stands in for
    // it. The result is clamped at 0.
    return std::max(0, fm.height() - charHeight);
}
} // namespace

TCustomNuGrid::TCustomNuGrid(QWidget *parent)
    : TMyCustomGrid(parent), columns_(std::make_unique<TNuGridColumns>(this)),
      markerDown_(markerPixmap(true)), markerUp_(markerPixmap(false))
{
    // A title font change that comes neither from following the parent nor from loading ends
    // parent-font following. It is laid out again only when titles are shown.
    titleFont_.OnChange = [this] {
        if (!followingParent_ && !loading_)
            parentFont_ = false;
        if (HasNgOption(dgTitles))
            LayoutChanged();
    };
    // The same parent-font rule applies here. Each column title refreshes its fallback font, so
    // titles without an explicit font follow the new grid font.
    Font().OnChange = [this] {
        if (!followingParent_ && !loading_)
            parentFont_ = false;
        setFont(Font().ToQFont());
        for (int i = 0; i < columns_->Count(); ++i)
            columns_->Items(i).RefreshDefaultFont();
        LayoutChanged();
        InvalidateGrid();
    };
    SetRowCount(5);
    SetColCount(5);
    SetFixedCols(1);
    SetColor(clWindow);
    SetScrollBars(ssBoth);
    // The columns are added inside a layout batch, so SizeChanged and ColWidthsChanged ignore the
    // resulting grid changes and InternalLayout runs only once, at EndLayout.
    BeginLayout();
    while (columns_->Count() < ColCount())
        columns_->Add();
    EndLayout();
    // The parent is watched so that its font changes reach eventFilter and ParentFontChanged.
    watchedParent_ = parentWidget();
    if (watchedParent_)
        watchedParent_->installEventFilter(this);
}

TCustomNuGrid::~TCustomNuGrid()
{
    // Columns ask the grid for fallbacks; stop relaying before anything goes.
    layoutLock_ = 1;
    updateLock_ = 1;
    columns_.reset();
}

// ---- properties ----------------------------------------------------------------

void TCustomNuGrid::SetNgOptions(TNgOptions value)
{
    // The XOR keeps only the bits that flipped; only a flip of titles or always-show-selection
    // needs a new layout.
    const TNgOptions changed = value ^ ngOptions_;
    ngOptions_ = value;
    if (changed & (dgTitles | dgAlwaysShowSelection))
        LayoutChanged();
}

void TCustomNuGrid::SetTitleFont(const TMyFont &value)
{
    // As with a title font, the assignment's change notice handles the rest.
    titleFont_ = value; // the font's notice requests the layout
}

void TCustomNuGrid::SetParentFont(bool value)
{
    if (value == parentFont_)
        return;
    parentFont_ = value;
    // Switching following on pulls in the parent's font at once, unless loading; switching it off
    // keeps the current font.
    if (value && !loading_)
        ParentFontChanged();
}

bool TCustomNuGrid::event(QEvent *event)
{
    // On reparenting, the event filter moves from the old parent to the new one.
    if (event->type() == QEvent::ParentChange) {
        if (watchedParent_)
            watchedParent_->removeEventFilter(this);
        watchedParent_ = parentWidget();
        if (watchedParent_)
            watchedParent_->installEventFilter(this);
    }
    return TMyCustomGrid::event(event);
}

bool TCustomNuGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedParent_ && event->type() == QEvent::FontChange)
        ParentFontChanged();
    return TMyCustomGrid::eventFilter(watched, event);
}

void TCustomNuGrid::ParentFontChanged()
{
    if (!parentFont_ || !watchedParent_)
        return;
    // followingParent_ stops both font notices from clearing parentFont_. The grid font is copied
    // from the parent at this widget's DPI, and the title font is then copied from the grid font.
    followingParent_ = true;
    Font().AssignQFont(watchedParent_->font(), logicalDpiY());
    SetTitleFont(Font());
    followingParent_ = false;
    LayoutChanged();
}

void TCustomNuGrid::SetTitleHeight(int value)
{
    titleHeight_ = value;
    LayoutChanged();
}

void TCustomNuGrid::SetTitleLines(int value)
{
    titleLines_ = value;
    LayoutChanged();
}

void TCustomNuGrid::SetVTitleMargin(int value)
{
    vTitleMargin_ = value;
    LayoutChanged();
}

void TCustomNuGrid::SetMinAutoFitWidth(int value)
{
    minAutoFitWidth_ = value;
    LayoutChanged();
}

void TCustomNuGrid::SetUseMultiTitle(bool value)
{
    if (value == useMultiTitle_)
        return;
    useMultiTitle_ = value;
    // Multi-level titles set the titles bit directly in ngOptions_ and switch default drawing off,
    // since DrawCell paints the titles itself.
    if (value)
        ngOptions_ |= dgTitles;
    SetDefaultDrawing(!value);
    LayoutChanged();
}

void TCustomNuGrid::SetAutoFitColWidths(bool value)
{
    if (value == autoFitColWidths_)
        return;
    autoFitColWidths_ = value;
    if (value) {
        // Entering fitting turns each column's current width into its base width, the weight used
        // by autoFit. While loading, this step is skipped because EndLoad performs it.
        if (!loading_)
            for (int i = 0; i < columns_->Count(); ++i)
                columns_->Items(i).SetAutoFitBaseWidth(columns_->Items(i).Width());
        SetScrollBars(ssNone);
    } else {
        // Leaving fitting restores each width from its base. Inside the batch, updateLock_ makes
        // ColWidthsChanged ignore these writes.
        BeginLayout();
        for (int i = 0; i < columns_->Count(); ++i) {
            TColumn &c = columns_->Items(i);
            c.SetWidth(c.AutoFitBaseWidth());
            SetColWidths(i, c.Width());
        }
        EndLayout();
        SetScrollBars(ssHorizontal);
    }
    LayoutChanged();
}

void TCustomNuGrid::SetRowsHeight(int value)
{
    // Negative values become 0, and an unchanged value causes no layout.
    value = std::max(0, value);
    if (value == rowsHeight_)
        return;
    rowsHeight_ = value;
    LayoutChanged();
}

void TCustomNuGrid::SetRowLines(int value)
{
    value = std::max(0, value);
    if (value == rowLines_)
        return;
    rowLines_ = value;
    LayoutChanged();
}

void TCustomNuGrid::SetRowSizingAllowed(bool value)
{
    if (value)
        SetOptions(Options() | goRowSizing);
    else
        SetOptions(Options() & ~static_cast<TGridOptions>(goRowSizing));
}

bool TCustomNuGrid::SetFooterRowCount(int value)
{
    // A negative count is refused with false and changes nothing.
    if (value < 0)
        return false;
    if (value != footerRowCount_) {
        footerRowCount_ = value;
        LayoutChanged();
    }
    return true;
}

void TCustomNuGrid::EndLoad()
{
    // loading_ must be cleared first, because InternalLayout and ColumnsUpdate return early while
    // it is set.
    loading_ = false;
    if (columns_->Count() > 0) {
        SetColCount(columns_->Count());
        if (autoFitColWidths_) {
            columns_->BeginUpdate();
            for (int i = 0; i < columns_->Count(); ++i)
                columns_->Items(i).SetAutoFitBaseWidth(columns_->Items(i).Width());
            columns_->EndUpdate();
            SetScrollBars(ssNone);
        }
    }
    LayoutChanged();
}

// ---- layout ------------------------------------------------------------------------

void TCustomNuGrid::BeginLayout()
{
    // Both counters rise together, and the columns' BeginUpdate is called only for the outermost
    // batch.
    ++updateLock_;
    if (layoutLock_ == 0)
        columns_->BeginUpdate();
    ++layoutLock_;
}

void TCustomNuGrid::EndLayout()
{
    // An unmatched EndLayout is ignored. The counters drop only after InternalLayout, so the grid
    // hooks that its own SetColCount and SetColWidths trigger still see the lock and return.
    if (layoutLock_ <= 0)
        return;
    if (layoutLock_ == 1) {
        InternalLayout();
        columns_->EndUpdate();
    }
    --layoutLock_;
    --updateLock_;
}

void TCustomNuGrid::LayoutChanged()
{
    // Inside an open batch nothing happens here, because the outermost EndLayout lays out anyway.
    if (updateLock_ == 0 && layoutLock_ == 0) {
        BeginLayout();
        EndLayout();
    }
}

void TCustomNuGrid::ColumnsUpdate(TColumn *item)
{
    if (loading_ || !columns_)
        return;
    // A null item stands for a collection-wide change and leads to a full layout; a column with a
    // negative index is ignored.
    if (!item) {
        LayoutChanged();
        return;
    }
    const int index = item->Index();
    if (index < 0)
        return;
    InvalidateCol(index);
    // Without fitting, the width goes straight to the grid. Multi-level titles need a new layout
    // because the title tree is built from the widths.
    if (!autoFitColWidths_) {
        if (index < ColCount())
            SetColWidths(index, item->Width());
        if (useMultiTitle_)
            LayoutChanged();
        return;
    }
    // Automatic fitting: the new width changes the column's share; the next
    // column gives up (or takes) the difference.
    const int gridWidth = index < ColCount() ? ColWidths(index) : 0;
    if (gridWidth > 0) {
        const int oldBase = item->AutoFitBaseWidth();
        // For example, base 100, new width 150 and grid width 120 give 100*150/120 = 125, and the
        // next column's base drops by 25, clamped at 0. The product is computed in long long to
        // avoid int overflow.
        const int newBase =
            static_cast<int>(static_cast<long long>(oldBase) * item->Width() / gridWidth);
        item->SetAutoFitBaseWidth(newBase);
        if (index + 1 < columns_->Count()) {
            TColumn &next = columns_->Items(index + 1);
            next.SetAutoFitBaseWidth(std::max(0, next.AutoFitBaseWidth() + oldBase - newBase));
        }
    }
    LayoutChanged();
}

void TCustomNuGrid::InternalLayout()
{
    if (loading_)
        return;
    // The grid always keeps at least one column, even with no columns in the collection.
    SetColCount(std::max(1, columns_->Count()));
    titleOffset_ = useMultiTitle_ ? 1 : 0;

    // Row heights from the grid's font.
    const QFont qfont = Font().ToQFont();
    const QFontMetrics fm(qfont);
    const int textHeight = fm.height();
    const int extLeading = externalLeading(fm);
    // The natural height is the text height plus 3, plus the grid line width when horizontal lines
    // are shown. It applies only when both rowsHeight_ and rowLines_ are 0.
    const int natural = textHeight + 3 + (HasOption(goHorzLine) ? GridLineWidth() : 0);
    int defaultHeight = natural;
    if (rowsHeight_ > 0 || rowLines_ > 0)
        defaultHeight = (textHeight + extLeading) * rowLines_ + rowsHeight_;
    // Wrapping is enabled only when a row is taller than one line plus both leadings plus 4. For
    // example, 16+2+3+4 = 25 is less than 40, so wrapping is on.
    rowsWordWrap_ = textHeight + extLeading + internalLeading(Font(), fm) + 4 < defaultHeight;
    SetDefaultRowHeight(defaultHeight);

    const bool titles = HasNgOption(dgTitles) && RowCount() > 0;
    if (titles) {
        // The title row fits the tallest column title font plus 4. With no columns, the grid's
        // title font is used instead.
        int h = 0;
        for (int i = 0; i < columns_->Count(); ++i)
            h = std::max(h, QFontMetrics(columns_->Items(i).Title().Font().ToQFont()).height() + 4);
        if (h == 0)
            h = QFontMetrics(titleFont_.ToQFont()).height() + 4;
        SetRowHeights(0, h);
    }

    if (autoFitColWidths_)
        autoFit();
    // After a layout the grid's widths are those of the columns.
    for (int i = 0; i < columns_->Count() && i < ColCount(); ++i)
        SetColWidths(i, columns_->Items(i).Width());

    if (titles && (titleHeight_ != 0 || titleLines_ != 0)) {
        // Since best starts at -1, the first column's font always replaces titleFont_, which is
        // kept only when there are no columns.
        TMyFont tallest = titleFont_;
        int best = -1;
        for (int i = 0; i < columns_->Count(); ++i) {
            const TMyFont &f = columns_->Items(i).Title().Font();
            const int h = QFontMetrics(f.ToQFont()).height();
            if (h > best) {
                best = h;
                tallest = f;
            }
        }
        const QFontMetrics tm(tallest.ToQFont());
        // For example, two lines of height 15 with leading 1 and titleHeight_ 0 give 30+1+2 = 33,
        // or 34 with horizontal lines. This overrides the height set above.
        int h = titleLines_ * tm.height() + externalLeading(tm) + 2 + titleHeight_;
        if (HasOption(goHorzLine))
            ++h;
        SetRowHeights(0, h);
    }

    if (titles && useMultiTitle_) {
        buildTitleTree();
        // The tree is measured with the grid's title font, wrapping each caption at its width, and
        // gives row 0 its final height, one less than the root's.
        const int rootHeight = titleTree_.Measure(
            [this](const QString &text, int width) {
                return measureTextHeight(titleFont_, text, width);
            },
            vTitleMargin_);
        SetRowHeights(0, rootHeight - 1);
    }
    InvalidateGrid();
}

void TCustomNuGrid::autoFit()
{
    const int count = columns_->Count();
    // Columns that do not fit keep their width and use up space. Fitting columns share the rest in
    // proportion to their base widths.
    int fixedSum = 0;
    long long baseSum = 0;
    for (int i = 0; i < count; ++i) {
        const TColumn &c = columns_->Items(i);
        if (c.AutoFitColWidth())
            baseSum += c.AutoFitBaseWidth();
        else
            fixedSum += c.Width();
    }
    const int client = Core().ClientWidth();
    // The space is the client width, raised to at least minAutoFitWidth_, minus the fixed widths
    // and clamped at 0. With vertical lines, one pixel per column is then subtracted.
    int space = (client > minAutoFitWidth_ ? client : minAutoFitWidth_) - fixedSum;
    space = std::max(0, space);
    if (HasOption(goVertLine))
        space -= count;
    int given = 0;
    int lastFitting = -1;
    std::vector<int> widths(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TColumn &c = columns_->Items(i);
        widths[static_cast<size_t>(i)] = c.Width();
        if (!c.AutoFitColWidth())
            continue;
        // For example, bases 1, 1 and 1 sharing 10 pixels each get lround(3.33) = 3, so 9 are
        // given out. With no fitting base (baseSum 0), each fitting width becomes 0.
        int w = baseSum > 0
                    ? static_cast<int>(std::lround(static_cast<double>(c.AutoFitBaseWidth()) *
                                                   space / static_cast<double>(baseSum)))
                    : 0;
        // A negative width would hide the column; fitting only narrows it.
        w = std::max(0, w);
        widths[static_cast<size_t>(i)] = w;
        given += w;
        lastFitting = i;
    }
    // The rounding remainder goes to the last fitting column, so in the example above it becomes 4
    // and the widths add up to 10. Its width is clamped at 0.
    if (lastFitting >= 0 && given != space) {
        int &w = widths[static_cast<size_t>(lastFitting)];
        w = std::max(0, w + space - given);
    }
    for (int i = 0; i < count; ++i) {
        TColumn &c = columns_->Items(i);
        if (c.AutoFitColWidth())
            c.SetWidth(widths[static_cast<size_t>(i)]);
    }
}

void TCustomNuGrid::buildTitleTree()
{
    std::vector<NuGridTitleTree::Leaf> leaves;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TColumn &c = columns_->Items(i);
        // Each leaf carries the caption, the width and whether a sort marker is shown.
        leaves.push_back({c.Title().Caption(), c.Width(), c.Title().SortMarker() != smNoneEh});
    }
    titleTree_.Build(leaves);
}

int TCustomNuGrid::measureTextHeight(const TMyFont &font, const QString &text, int width) const
{
    const QFontMetrics fm(font.ToQFont());
    // The very tall box leaves the height unconstrained, so only the width causes wrapping.
    return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, text)
        .height();
}

// ---- grid hooks ----------------------------------------------------------------------

void TCustomNuGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TMyCustomGrid::SizeChanged(OldColCount, OldRowCount);
    // During loading or a layout batch, InternalLayout sets ColCount itself. Otherwise the columns
    // are trimmed from the end, or appended, to match the grid.
    if (loading_ || layoutLock_ > 0 || !columns_)
        return;
    BeginLayout();
    while (columns_->Count() > ColCount())
        columns_->Delete(columns_->Count() - 1);
    while (columns_->Count() < ColCount())
        columns_->Add();
    EndLayout();
}

void TCustomNuGrid::ColWidthsChanged()
{
    TMyCustomGrid::ColWidthsChanged();
    // Only width changes made outside any lock, such as column resizing in the grid, are copied
    // back into the columns.
    if (!columns_ || updateLock_ != 0 || layoutLock_ != 0)
        return;
    BeginLayout();
    const int count = std::min(columns_->Count(), ColCount());
    for (int i = 0; i < count; ++i) {
        TColumn &c = columns_->Items(i);
        const int gridWidth = ColWidths(i);
        if (!autoFitColWidths_) {
            c.SetWidth(gridWidth);
        } else if (c.Width() != gridWidth) {
            // When fitting, a fitting column scales its base by the ratio of grid width to column
            // width and passes the difference to the next column's base, as ColumnsUpdate does.
            // The zero check prevents a division by zero, and a zero-width or non-fitting column
            // simply takes the grid width.
            if (c.AutoFitColWidth() && c.Width() != 0) {
                const int oldBase = c.AutoFitBaseWidth();
                const int newBase =
                    static_cast<int>(static_cast<long long>(oldBase) * gridWidth / c.Width());
                c.SetAutoFitBaseWidth(newBase);
                if (i + 1 < columns_->Count()) {
                    TColumn &next = columns_->Items(i + 1);
                    next.SetAutoFitBaseWidth(
                        std::max(0, next.AutoFitBaseWidth() + oldBase - newBase));
                }
            } else {
                c.SetWidth(gridWidth);
            }
        }
    }
    EndLayout();
}

void TCustomNuGrid::RowHeightsChanged()
{
    TMyCustomGrid::RowHeightsChanged();
    // sizingRows_ is true only after a left press while row sizing is allowed.
    if (sizingRows_)
        rowSizingDone();
}

void TCustomNuGrid::rowSizingDone()
{
    // The title row and the footer rows are skipped.
    const int first = HasNgOption(dgTitles) ? 1 : 0;
    const int last = RowCount() - 1 - footerRowCount_;
    for (int r = first; r <= last; ++r) {
        if (RowHeights(r) != DefaultRowHeight()) {
            const int h = RowHeights(r);
            // The first resized body row's height becomes rowsHeight_ with rowLines_ 0, so the
            // layout gives every row that height. sizingRows_ is cleared first, so the
            // RowHeightsChanged that the layout causes does not come back here.
            sizingRows_ = false;
            rowLines_ = 0;
            rowsHeight_ = h;
            LayoutChanged();
            return;
        }
    }
}

void TCustomNuGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    TMyCustomGrid::ColumnMoved(FromIndex, ToIndex);
    // The collection is moved only when both indices lie within it.
    if (FromIndex < columns_->Count() && ToIndex < columns_->Count())
        columns_->Move(FromIndex, ToIndex);
    InvalidateGrid();
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomNuGrid::RowMoved(int FromIndex, int ToIndex)
{
    TMyCustomGrid::RowMoved(FromIndex, ToIndex);
    InvalidateGrid();
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

void TCustomNuGrid::DeleteColumn(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    const bool always = HasOption(goAlwaysShowEditor);
    // The always-show-editor option is off during the base deletion and restored afterwards.
    if (always)
        SetOptions(Options() & ~static_cast<TGridOptions>(goAlwaysShowEditor));
    TMyCustomGrid::DeleteColumn(col);
    if (always)
        SetOptions(Options() | goAlwaysShowEditor);
    if (OnColumnDelete)
        OnColumnDelete(this, col);
}

void TCustomNuGrid::DeleteRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const bool always = HasOption(goAlwaysShowEditor);
    if (always)
        SetOptions(Options() & ~static_cast<TGridOptions>(goAlwaysShowEditor));
    TMyCustomGrid::DeleteRow(row);
    if (always)
        SetOptions(Options() | goAlwaysShowEditor);
    if (OnRowDelete)
        OnRowDelete(this, row);
}

bool TCustomNuGrid::SelectCell(int ACol, int ARow)
{
    // Selection is allowed unless the handler sets canSelect to false.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

void TCustomNuGrid::TopLeftChanged()
{
    TMyCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

bool TCustomNuGrid::CanEditShow()
{
    // The editor is not shown while a layout batch is open.
    return layoutLock_ == 0 && TMyCustomGrid::CanEditShow();
}

// ---- mouse ------------------------------------------------------------------------------

void TCustomNuGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    sizingRows_ = Button == mbLeft && HasOption(goRowSizing);
    const TGridCoord hit = MouseCoord(X, Y);
    bool markerHit = false;
    // A press in the title row inside the marker rectangle recorded at the last paint raises
    // OnTitleBtnClick. The rectangle is empty until a marker has been drawn, so nothing is hit
    // before that.
    if (hit.Y == 0 && hit.X >= 0 && hit.X < columns_->Count()) {
        TColumn &c = columns_->Items(hit.X);
        const TRect &m = c.Title().MarkerRect();
        if (c.Title().SortMarker() != smNoneEh && !m.IsEmpty() && X >= m.Left && X < m.Right &&
            Y >= m.Top && Y < m.Bottom) {
            markerHit = true;
            if (OnTitleBtnClick)
                OnTitleBtnClick(this, hit.X, &c);
        }
    }
    // For a marker press, column moving is switched off during the base MouseDown and then
    // switched back on, so the press does not start a column drag.
    const bool colMoving = markerHit && HasOption(goColMoving);
    if (colMoving)
        Core().SetOptions(Options() & ~static_cast<TGridOptions>(goColMoving));
    TMyCustomGrid::MouseDown(Button, Shift, X, Y);
    if (colMoving)
        Core().SetOptions(Options() | goColMoving);
}

bool TCustomNuGrid::popUp(QMenu *menu, int X, int Y)
{
    if (!menu)
        return false;
    // The grid is recorded on the menu under kPopupComponent, and the menu opens at the viewport
    // point mapped to global coordinates. A null menu returns false.
    menu->setProperty(kPopupComponent, QVariant::fromValue<QObject *>(this));
    menu->popup(viewport()->mapToGlobal(QPoint(X, Y)));
    return true;
}

void TCustomNuGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TGridCoord hit = MouseCoord(X, Y);
    if (Button == mbRight) {
        // A column's own menu takes the release over any of its cells, titles
        // included; the grid's menu serves the rest.
        QMenu *menu = hit.X >= 0 && hit.X < columns_->Count() && hit.Y >= 0
                          ? columns_->Items(hit.X).PopupMenu()
                          : nullptr;
        if (menu) {
            CancelMode();
            sizingRows_ = false;
            popUp(menu, X, Y);
            return;
        }
        TMyCustomGrid::MouseUp(Button, Shift, X, Y);
        sizingRows_ = false;
        popUp(popupMenu_, X, Y);
        return;
    }
    TMyCustomGrid::MouseUp(Button, Shift, X, Y);
    sizingRows_ = false;
    // Only left releases inside the grid raise clicks.
    if (Button != mbLeft)
        return;
    if (hit.X < 0 || hit.Y < 0 || hit.X >= ColCount() || hit.Y >= RowCount())
        return;
    // titleOffset_ is 1 only with multi-level titles, so otherwise row 0 raises OnCellClick.
    // OnTitleClick receives the current cell, not the hit cell.
    if (hit.Y < titleOffset_) {
        if (OnTitleClick)
            OnTitleClick(Col(), Row());
    } else if (OnCellClick) {
        OnCellClick(hit.X, hit.Y);
    }
}

void TCustomNuGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Mouse menus open on the button's release (MouseUp); the menu key opens
    // the grid's menu at the current cell.
    event->accept();
    // Mouse-triggered menu events are accepted and dropped, and the menu key opens the grid's menu
    // at the current cell's bottom-left corner.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const TRect r = CellRect(Col(), Row());
        popUp(popupMenu_, r.Left, r.Bottom);
    }
}

// ---- painting ------------------------------------------------------------------------

void TCustomNuGrid::Paint()
{
    TMyCustomGrid::Paint();
    QPainter &p = *Canvas();
    // With row selection in the active control, a dotted rectangle is drawn around the visible
    // part of the selection, from its top-left visible cell to its bottom-right cell.
    if (HasOption(goRowSelect) && IsActiveControl()) {
        const TGridRect sel = Selection();
        const TRect a = CellRect(std::max(sel.Left, LeftCol()), std::max(sel.Top, TopRow()));
        const TRect b =
            CellRect(std::min(sel.Right, ColCount() - 1), std::min(sel.Bottom, RowCount() - 1));
        if (!a.IsEmpty() && !b.IsEmpty()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(a.Left, a.Top, b.Right - a.Left - 1, b.Bottom - a.Top - 1));
        }
    }
    // Resetting the Drawn flags lets the next paint draw each title band once again.
    titleTree_.ClearDrawn();
}

void TCustomNuGrid::WriteCellText(const TRect &ARect, bool fill, int dx, int dy,
                                  const QString &text, TAlignment alignment, bool wordWrap,
                                  bool vCenter)
{
    QPainter &p = *Canvas();
    const QColor brush = ColorToQColor(CanvasBrush().Color());
    p.setFont(CanvasFont().ToQFont());
    p.setPen(ColorToQColor(CanvasFont().Color()));
    const QRect r(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
    const QFontMetrics fm(p.font());
    // In the single-line path the background is filled whenever the brush is valid, regardless of
    // fill. Right alignment places the text 3 pixels from the right edge, and centring ignores dx.
    // The baseline is the top plus dy plus the ascent.
    if (!wordWrap && !vCenter) {
        // One line, opaque, clipped to the cell.
        int x = ARect.Left + dx;
        const int w = fm.horizontalAdvance(text);
        if (alignment == taRightJustify)
            x = ARect.Right - w - 3;
        else if (alignment == taCenter)
            x = ARect.Left + (ARect.Width() - w) / 2;
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        if (brush.isValid())
            p.fillRect(r, brush);
        p.drawText(QPoint(x, ARect.Top + dy + fm.ascent()), text);
        p.restore();
        return;
    }
    if (fill && brush.isValid())
        p.fillRect(r, brush);
    int flags = Qt::TextExpandTabs;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    flags |= alignment == taRightJustify ? Qt::AlignRight
             : alignment == taCenter     ? Qt::AlignHCenter
                                         : Qt::AlignLeft;
    // The box is inset by dx on both sides but by dy only at the top.
    QRect box(ARect.Left + dx, ARect.Top + dy, std::max(0, ARect.Width() - 2 * dx),
              std::max(0, ARect.Height() - dy));
    if (vCenter) {
        // For example, a 40-pixel cell with 16 pixels of text leaves 24 free, so the text starts
        // 12 pixels down. Taller text starts at the cell top, and dy is dropped.
        const int h =
            fm.boundingRect(QRect(0, 0, std::max(1, box.width()), 100000), flags, text).height();
        const int free = ARect.Height() - h;
        if (free > 0)
            box = QRect(ARect.Left + dx, ARect.Top + free / 2, box.width(), h);
        else
            box.moveTop(ARect.Top);
    }
    p.drawText(box, flags | Qt::AlignTop, text);
}

void TCustomNuGrid::drawSortMarker(TColumn &column, const TRect &cell)
{
    const TSortMarkerEH marker = column.Title().SortMarker();
    if (marker == smNoneEh)
        return;
    const QPixmap &pm = marker == smDownEh ? markerDown_ : markerUp_;
    // The marker sits 4 pixels from the right edge, is centred vertically and never starts left of
    // or above the cell. Its rectangle is kept for the hit test in MouseDown.
    const int x = std::max(cell.Left, cell.Right - pm.width() - 4);
    const int y = std::max(cell.Top, cell.Top + (cell.Height() - pm.height()) / 2);
    column.Title().SetMarkerRect({x, y, x + pm.width(), y + pm.height()});
    Canvas()->drawPixmap(x, y, pm);
}

void TCustomNuGrid::drawRaised(const QRect &r)
{
    QPainter &p = *Canvas();
    // The top and left edges get the highlight colour, and the bottom and right edges the shadow
    // colour.
    p.setPen(ColorToQColor(clBtnHighlight));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(ColorToQColor(clBtnShadow));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void TCustomNuGrid::drawHostBand(THeadTreeNode *node, const TRect &nodeRect, int inset, bool raised)
{
    // The host bands are drawn upward until the root. Drawn keeps a host shared by several leaves
    // from being drawn twice in one paint.
    THeadTreeNode *host = node->Host;
    if (!host || host == &titleTree_.Root() || host->Drawn)
        return;
    const int line = HasOption(goVertLine) ? 1 : 0;
    TRect band;
    band.Bottom = nodeRect.Top - 1;
    band.Top = nodeRect.Top - host->Height;
    band.Left = nodeRect.Left;
    // The band starts at the leftmost sibling. For example, a node at 200 with earlier siblings of
    // 80 and 60, and vertical lines, gives 200-81-61 = 58.
    node->ForEachPrevious([&](const THeadTreeNode &n) { band.Left -= n.Width + line; });
    band.Right = band.Left + host->Width;
    host->Drawn = true;

    QPainter &p = *Canvas();
    p.save();
    // Clipping is switched off because the band extends beyond the cell being painted.
    p.setClipping(false);
    WriteCellText(band, true, inset, inset, host->Text, taCenter, true, true);
    const QRect qr(band.Left, band.Top, band.Width(), band.Height());
    if (raised)
        drawRaised(qr.adjusted(-1, -1, 0, 0));
    p.setPen(Qt::black);
    p.drawLine(band.Left, band.Bottom, band.Right, band.Bottom);
    p.restore();

    TRect next = band;
    // Without bevels, the rectangle grows by one pixel on each side before the next level up is
    // drawn.
    if (!raised) {
        next.Left -= 1;
        next.Top -= 1;
        next.Right += 1;
        next.Bottom += 1;
    }
    drawHostBand(host, next, inset, raised);
}

void TCustomNuGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    // The handler runs before any of the grid's own drawing for the cell.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
    QPainter *canvas = Canvas();
    if (!canvas)
        return;
    // While loading, each cell is only filled with the grid colour.
    if (loading_) {
        canvas->fillRect(QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()),
                         ColorToQColor(Color()));
        return;
    }
    TColumn *column = ACol >= 0 && ACol < columns_->Count() ? &columns_->Items(ACol) : nullptr;
    const bool titleCell = HasNgOption(dgTitles) && ARow == 0;
    const TAlignment align = column ? column->Alignment() : taLeftJustify;

    if (!useMultiTitle_) {
        if (titleCell && column) {
            CanvasFont() = column->Title().Font();
            // A title keeps its own colour (the fixed colour unless one is set).
            CanvasBrush().SetColor(column->Title().Color());
            WriteCellText(ARect, true, 2, 2, column->Title().Caption(), column->Title().Alignment(),
                          true, true);
            drawSortMarker(*column, ARect);
        } else {
            canvas->fillRect(QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()),
                             ColorToQColor(CanvasBrush().Color()));
            WriteCellText(ARect, true, 2, 2, paintText_, align, true, true);
        }
        return;
    }

    const bool fixedCol = ACol < FixedCols();
    const bool lines = HasOption(goVertLine) && HasOption(goHorzLine);
    // The last body row before the footer rows gets no bevel.
    const bool beforeFooter = footerRowCount_ > 0 && ARow == RowCount() - footerRowCount_ - 1;
    // A bevel is drawn only on fixed cells in a fixed column or the title row, when both kinds of
    // grid line are shown. The cell is then shrunk by one pixel on each side.
    const bool raised = (AState & gdFixed) && lines && (fixedCol || titleCell) && !beforeFooter;
    TRect cell = ARect;
    if (raised) {
        cell.Left += 1;
        cell.Top += 1;
        cell.Right -= 1;
        cell.Bottom -= 1;
    }
    if (titleCell && column) {
        CanvasFont() = column->Title().Font();
        CanvasBrush().SetColor(column->Title().Color());
        THeadTreeNode *leaf = titleTree_.LeafAt(ACol);
        // The leaf fills the bottom of the title row to its own height, and its host bands are
        // drawn above it.
        if (leaf)
            cell.Top = cell.Bottom - leaf->Height + 3;
        const QString text = leaf && !leaf->Text.isEmpty() ? leaf->Text : paintText_;
        const int inset = raised ? 1 : 2;
        WriteCellText(cell, true, inset, inset, text, taCenter, true, true);
        drawSortMarker(*column, cell);
        if (raised)
            drawRaised(QRect(cell.Left - 1, cell.Top - 1, cell.Width() + 1, cell.Height() + 1));
        if (leaf)
            drawHostBand(leaf, cell, inset, raised);
    } else {
        CanvasFont() = column ? column->Font() : Font();
        CanvasBrush().SetColor(fixedCol ? FixedColor() : Color());
        // A selected cell is highlighted unless it is focused; a focused one is highlighted only
        // with the draw-focus-selected or row-select option.
        if ((AState & gdSelected) &&
            (!(AState & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect)))) {
            CanvasBrush().SetColor(clHighlight);
            CanvasFont().SetColor(clHighlightText);
        }
        // Wrapping needs both the column's WordWrap and rows tall enough for it (rowsWordWrap_).
        const bool wrap = column && column->WordWrap() && rowsWordWrap_;
        WriteCellText(cell, true, 2, 2, paintText_, align, wrap, false);
        if (raised)
            drawRaised(QRect(cell.Left - 1, cell.Top - 1, cell.Width() + 1, cell.Height() + 1));
    }
    if (OnGetCellColor)
        OnGetCellColor(this, ARow - titleOffset_, ACol, AState, CanvasBrush(), CanvasFont());
}

} // namespace korz
