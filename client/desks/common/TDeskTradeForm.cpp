#include "desks/common/TDeskTradeForm.h"

#include "components/controls/Widget.h"
#include "components/nugrid/TNuGrid.h"
#include "core/objects/TUserData.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/windows/TFrmConfirmPassword.h"
#include "desks/common/RecentEntryImages.h"
#include "desks/common/TDeskTradeConfirmForm.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/ComboListWidth.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korz
{
namespace
{
FrameSpec tradeSpec(const TradeBoardProfile &p, int tag)
{
    FrameSpec s;
    s.tag = tag;
    s.notices.activate = true;
    s.notices.activateCode = "11";
    s.notices.activateNumber = 100;
    s.notices.close = FrameNotices::Close::Code;
    s.notices.closeCode = p.closeCode.get();
    return s;
}

// Message 900: the board is read again.
constexpr unsigned kReread = 900;
// Messages 1282 and 1283: a window group's layout read and saved. Their
// text names the file and the section as the layout commands do:
// "file,section".
constexpr unsigned kLoadGroupLayout = 1282;
constexpr unsigned kSaveGroupLayout = 1283;

TColor tcolorOfRgb(unsigned rgb)
{
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

TAlignment boardAlignment(TradeBoardAlign align)
{
    switch (align) {
    case TradeBoardAlign::Left:
        return taLeftJustify;
    case TradeBoardAlign::Right:
        return taRightJustify;
    case TradeBoardAlign::Center:
        break;
    }
    return taCenter;
}
} // namespace

TDeskTradeForm::TDeskTradeForm(const TradeBoardProfile &profile, int tag, QWidget *parent)
    : TDeskForm(tradeSpec(profile, tag), Style::MDIChild, parent), profile_(profile),
      rowHeight_(profile.rowHeight)
{
    setCaption(QString::fromUtf8(profile.texts.caption));
    UP_Panel = new QWidget(this);
    UP_Panel->setObjectName(QStringLiteral("UP_Panel"));
    FutherContentLbl = new QLabel(UP_Panel);
    FutherContentLbl->setObjectName(QStringLiteral("FutherContentLbl"));
    auto *top = new QHBoxLayout(UP_Panel);
    top->setContentsMargins(4, 1, 4, 1);
    top->addWidget(FutherContentLbl, 1);
    // The caption-bar buttons, from the right: the height, then the groups.
    Widget1 = new TWidget(this);
    Widget1->setObjectName(QStringLiteral("Widget1"));
    Widget1->setHint(QString::fromUtf8(profile.texts.heightHint));
    Widget1->setShowHint(true);
    Widget1->OnClick = [this](TWidget *) { guarded("Widget1Click", [this] { Widget1Click(); }); };
    for (size_t g = 0; g < profile.groups.size(); ++g) {
        const TradeBoardGroup &group = profile.groups[g];
        auto *b = new TWidget(this);
        b->setObjectName(QString::fromLatin1(group.name));
        b->setGlyph(QLatin1Char(group.glyph[0]));
        if (group.textGlyph) {
            QFont digits = font();
            digits.setBold(true);
            b->setFont(digits);
        }
        b->setFontColor(QColor::fromRgb(group.glyphColour));
        b->setHint(QString::fromUtf8(group.hideHint));
        b->setShowHint(true);
        const int index = int(g);
        b->OnClick = [this, index](TWidget *) {
            guarded("GroupButtonClick", [&] { GroupButtonClick(index); });
        };
        groupButtons.push_back(b);
    }

    TradeInfoGrid = new TNuGrid(this);
    TradeInfoGrid->setObjectName(QStringLiteral("TradeInfoGrid"));
    TradeInfoGrid->SetColCount(profile.workColumns());
    TradeInfoGrid->SetRowCount(2);
    TradeInfoGrid->SetFixedCols(0);
    TradeInfoGrid->SetFixedRows(1);
    TradeInfoGrid->SetFixedColor(profile.fixedColour ? tcolorOfRgb(profile.fixedColour)
                                                     : TColor(clBtnFace));
    TradeInfoGrid->SetRowsHeight(rowHeight_);
    // Sideways too once the columns are wider than the main window's area
    // (layoutColumns); the index columns are hidden, never scrolled to.
    TradeInfoGrid->SetScrollBars(ssVertical);
    TradeInfoGrid->verticalScrollBar()->installEventFilter(this);
    // The window fits the board's rows (fitHeight), however few: the grid
    // holds no height of its own beyond its title row.
    TradeInfoGrid->setMinimumHeight(rowHeight_ + 2 * TradeInfoGrid->frameWidth());
    TradeInfoGrid->Font().SetHeight(-12); // 9 points
    textWidths_.assign(size_t(profile.shownColumns()), 0);
    for (int c = 0; c < profile.shownColumns(); ++c) {
        const TradeBoardColumn &col = profile.columns[size_t(c)];
        TColumnTitle &title = TradeInfoGrid->Columns().Items(c).Title();
        title.SetCaption(QString::fromUtf8(col.title));
        if (col.titleColour)
            title.SetColor(tcolorOfRgb(col.titleColour));
        TradeInfoGrid->Columns().Items(c).SetAlignment(boardAlignment(col.align));
        TradeInfoGrid->SetCellText(c, 0, QString::fromUtf8(col.title));
    }

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(UP_Panel);
    all->addWidget(TradeInfoGrid, 1);
    // A board of one desk's whole book names no rate index.
    UP_Panel->setVisible(profile.rateIndex() || profile.strikes());
    if (profile.workTablesKey) {
        // The work tables, hidden: every column with the index columns, and
        // the level letters of each cell.
        for (TNuGrid **g : {&MemGrid, &MemColorGrid}) {
            *g = new TNuGrid(this);
            (*g)->SetColCount(profile.workColumns());
            (*g)->SetRowCount(2);
            (*g)->SetFixedRows(1);
            (*g)->SetFixedCols(0);
            (*g)->setVisible(false);
            all->addWidget(*g);
        }
        MemGrid->setObjectName(QStringLiteral("MemGrid"));
        MemColorGrid->setObjectName(QStringLiteral("MemColorGrid"));
    }

    CboBond = new QComboBox(TradeInfoGrid);
    if (profile.strikes()) {
        // The combo panel: the key, the strike and the term, always shown.
        FutherContentLbl->setVisible(false);
        UP_Panel->setFixedHeight(30);
        UP_Panel->setAutoFillBackground(true);
        QPalette pal = UP_Panel->palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(profile.fixedColour));
        UP_Panel->setPalette(pal);
        CboBond->setParent(UP_Panel);
        cboRate = new QComboBox(UP_Panel);
        cboRate->setObjectName(QStringLiteral("cboRate"));
        cboRate->setMaxVisibleItems(12);
        cboWeek = new QComboBox(UP_Panel);
        cboWeek->setObjectName(QStringLiteral("cboWeek"));
        for (const char *term : profile.terms)
            cboWeek->addItem(QString::fromUtf8(term));
        lblRemind = new QLabel(UP_Panel);
        lblRemind->setObjectName(QStringLiteral("lblRemind"));
        const std::pair<const char *, QComboBox *> panel[] = {
            {"債券代號:", CboBond}, {"履約利率:", cboRate}, {"契約期限:", cboWeek}};
        for (const auto &p : panel) {
            top->addWidget(new QLabel(QString::fromUtf8(p.first), UP_Panel));
            top->addWidget(p.second);
        }
        top->addWidget(lblRemind);
        connect(cboRate, QOverload<int>::of(&QComboBox::activated), this,
                [this](int i) { guarded("cboRateChange", [&] { cboRateChange(i); }); });
        connect(cboWeek, QOverload<int>::of(&QComboBox::activated), this,
                [this](int i) { guarded("cboWeekChange", [&] { cboWeekChange(i); }); });
    }
    CboBond->setObjectName(QStringLiteral("CboBond"));
    CboBond->setVisible(false);
    CboBond->setEnabled(false);
    CboBond->setEditable(true);
    // A typed contract is looked up on Enter, never added as an item.
    CboBond->setInsertPolicy(QComboBox::NoInsert);
    CboBond->setCompleter(nullptr);
    CboBond->installEventFilter(this);
    CboBond->lineEdit()->installEventFilter(this);
    CboBond->view()->installEventFilter(this);

    popBondMenu = new QMenu(this);
    mnuSelectBond = popBondMenu->addAction(QString::fromUtf8(profile.texts.selectItem));
    mnuSeparator = popBondMenu->addSeparator();
    mnuSeparator->setVisible(false);
    N1 = popBondMenu->addSeparator();
    mnuMemorizePassword = popBondMenu->addAction(QString::fromUtf8("記憶密碼"));
    for (int t = 0; t < profile.shownColumns(); ++t) {
        QAction *a = popBondMenu->addAction(QString::fromUtf8(profile.columns[size_t(t)].item));
        a->setCheckable(true);
        a->setChecked(true);
        a->setData(t);
        columnItems.push_back(a);
        connect(a, &QAction::triggered, this,
                [this, a] { guarded("mnRBBrokerClick", [&] { mnRBBrokerClick(a); }); });
    }
    connect(mnuSelectBond, &QAction::triggered, this,
            [this] { guarded("mnuSelectBondClick", [this] { mnuSelectBondClick(0); }); });
    connect(mnuMemorizePassword, &QAction::triggered, this, [this] {
        guarded("mnuMemorizePasswordClick", [this] { mnuMemorizePasswordClick(); });
    });
    connect(popBondMenu, &QMenu::aboutToShow, this, [this] { popupAboutToShow(); });
    connect(CboBond, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { guarded("CboBondChange", [&] { CboBondChange(i); }); });
    connect(CboBond->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { engine_->ComboTyped(toBig5(text)); });
    connect(CboBond->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        guarded("CboBondKeyPress", [this] {
            if (engine_->searching())
                engine_->ComboEnter();
        });
    });

    TradeBoardEngine::Hooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.indexName = [this] { return toBig5(FutherContentLbl->text()); };
    hooks.openDialog = [this](const TradeConfirmHandOver &h, bool buy) {
        return openDialog(h, buy);
    };
    hooks.loggedIn = [] { return DeskLoggedIn(); };
    hooks.flash = [this] { flashCaption(); };
    hooks.fitHeight = [this] { fitHeight(); };
    engine_ = std::make_unique<TradeBoardEngine>(profile, deskFrame(), hooks);
    shownItems_ = engine_->items();
    for (const std::string &item : shownItems_)
        CboBond->addItem(fromBig5(item));
    FitComboListToItems(CboBond);
    TradeInfoGrid->OnCellClick = [this](int col, int row) {
        if (row == 0)
            guarded("TradeInfoGridFixedColClick", [&] { engine_->TitleClick(col); });
    };

    TradeInfoGrid->OnGetCellColor = [this](TMyCustomGrid *, int row, int col, TGridDrawState state,
                                           TMyBrush &brush, TMyFont &font) {
        // The selected cell keeps the grid's highlight, so its text stays readable.
        if (row < 1 || (state & gdSelected))
            return;
        font.SetColor(clBlack);
        const auto &colours = engine_->colours();
        if (size_t(row - 1) < colours.size() && col < profile_.workColumns()) {
            const unsigned c =
                TradeBoardEngine::LetterColour(colours[size_t(row - 1)][size_t(col)]);
            if (c)
                brush.SetColor(tcolorOfRgb(c));
        }
    };
    TradeInfoGrid->OnDblClick = [this](TMyCustomGrid *) {
        guarded("TradeInfoGridDblClick", [this] { TradeInfoGridDblClick(); });
    };
    TradeInfoGrid->OnMouseDown = [this](TMyCustomGrid *, TMouseButton button, TShiftState, int x,
                                        int y) {
        mouseX_ = x;
        mouseY_ = y;
        if (button == mbRight && engine_->selectionEnabled())
            popBondMenu->popup(TradeInfoGrid->mapToGlobal(QPoint(x, y)));
    };
    TradeInfoGrid->OnKeyDown = [this](TMyCustomGrid *, int &key, TShiftState shift) {
        const VirtualKey vk = VirtualKeyOf(key);
        const bool pick =
            (vk == VK_F1 && (shift & ssCtrl)) || ((vk == VK_T || vk == VK_F5) && (shift & ssAlt));
        if (pick) {
            guarded("TradeInfoGridDblClick", [this] { TradeInfoGridDblClick(); });
            key = 0;
        } else if (vk == VK_W && (shift & ssCtrl) && MemGrid) {
            ToggleWorkTables();
            key = 0;
        }
    };

    deskFrame().setCommand(cmInitQuery,
                           [this](const std::string &, std::intptr_t &) { engine_->InitQuery(); });
    deskFrame().setCommand(cmPrint, [this](const std::string &, std::intptr_t &) {
        PrintLines(engine_->PrintLines());
    });
    deskFrame().setCommand(cmGetScrollPos, [this](const std::string &, std::intptr_t &result) {
        const int h = TradeInfoGrid->LeftCol(), v = TradeInfoGrid->TopRow();
        result = std::intptr_t((unsigned(h & 0xFFFF) << 16) | unsigned(v & 0xFFFF));
    });
    InitForm();
    resize(645, 120);
    setMinimumHeight(50);
    refresh();
}

TDeskTradeForm::~TDeskTradeForm() = default;

void TDeskTradeForm::flashCaption()
{
    // The caption flashes once: the window asks for attention while inactive.
    if (QWidget *w = window())
        if (!w->isActiveWindow())
            QApplication::alert(w, 300);
}

void TDeskTradeForm::setTitleText(const QString &text)
{
    engine_->setCaptionPrefix(toBig5(text));
    refresh();
}

std::intptr_t TDeskTradeForm::handleMessage(const WindowMessage &m)
{
    if (m.msg == kReread) {
        guarded("Reread", [this] { engine_->Reread(); });
        return 0;
    }
    if (m.msg == kLoadGroupLayout || m.msg == kSaveGroupLayout) {
        std::string file, section;
        if (SplitLayoutText(m.text, file, section))
            guarded("GroupLayout", [&] {
                if (m.msg == kLoadGroupLayout)
                    engine_->LoadGroupLayout(file, section);
                else
                    engine_->SaveGroupLayout(file, section);
            });
        return 0;
    }
    // cmSetScrollPos carries its position as a number: the horizontal one
    // in the high word, the vertical one in the low word, as cmGetScrollPos
    // gives them.
    if (m.msg == WM_DISPATCHDATA && m.wParam == cmSetScrollPos) {
        const unsigned packed = unsigned(m.lParam);
        TradeInfoGrid->SetLeftCol(int(packed >> 16));
        TradeInfoGrid->SetTopRow(int(packed & 0xFFFF));
        return 0;
    }
    return TDeskForm::handleMessage(m);
}

void TDeskTradeForm::refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    const auto &rows = engine_->rows();
    TradeInfoGrid->BeginCellUpdate();
    TradeInfoGrid->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    // Only the cells that change: a book change touches one row's kind.
    bool wider = false;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (TradeInfoGrid->Cells(int(c), int(r) + 1) != rows[r][c]) {
                TradeInfoGrid->SetCells(int(c), int(r) + 1, rows[r][c]);
                wider = fitText(int(c), rows[r][c]) || wider;
            }
    TradeInfoGrid->EndCellUpdate();
    TradeInfoGrid->update();
    // The caption at creation stands until the first reading of the book.
    const QString caption = fromBig5(engine_->caption());
    if (engine_->selectedItem() >= 0 && caption != Caption())
        setCaption(caption);
    // Columns and menu entries change seldom; a book change leaves them be.
    if (wider || engine_->ColStr() != shownColStr_ || TradeInfoGrid->RowCount() != shownRows_) {
        shownColStr_ = engine_->ColStr();
        shownRows_ = TradeInfoGrid->RowCount();
        layoutColumns();
    }
    const auto &recent = engine_->recent();
    if (recent != shownRecent_) {
        shownRecent_ = recent;
        // The recent contracts between the two separators.
        for (QAction *a : recentItems) {
            popBondMenu->removeAction(a);
            a->deleteLater();
        }
        recentItems.clear();
        for (size_t k = 0; k < recent.size(); ++k) {
            auto *a =
                new QAction(QIcon(RecentEntryImage(int(k))), fromBig5(recent[k]), popBondMenu);
            popBondMenu->insertAction(N1, a);
            const int index = int(k);
            connect(a, &QAction::triggered, this, [this, index] {
                guarded("mnuSelectBondClick", [&] { mnuSelectBondClick(index + 1); });
            });
            recentItems.push_back(a);
        }
    }
    mnuSeparator->setVisible(!recent.empty());
    for (size_t g = 0; g < groupButtons.size(); ++g) {
        const TradeBoardGroup &group = profile_.groups[g];
        const QString hint =
            QString::fromUtf8(engine_->groupHidden(int(g)) ? group.showHint : group.hideHint);
        if (groupButtons[g]->Hint() != hint)
            groupButtons[g]->setHint(hint);
    }
    if (MemGrid && MemGrid->isVisible())
        fillWorkTables();
    if (engine_->items() != shownItems_) {
        shownItems_ = engine_->items();
        CboBond->clear();
        for (const std::string &item : shownItems_)
            CboBond->addItem(fromBig5(item));
        FitComboListToItems(CboBond);
    }
    if (cboRate) {
        if (engine_->strikeItems() != shownStrikes_) {
            shownStrikes_ = engine_->strikeItems();
            cboRate->clear();
            for (const std::string &item : shownStrikes_)
                cboRate->addItem(fromBig5(item));
            FitComboListToItems(cboRate);
        }
        if (cboRate->currentIndex() != engine_->selectedStrike())
            cboRate->setCurrentIndex(engine_->selectedStrike());
        if (cboWeek->currentIndex() != engine_->selectedTerm())
            cboWeek->setCurrentIndex(engine_->selectedTerm());
        lblRemind->setText(fromBig5(engine_->remind()));
    }
    CboBond->setEnabled(engine_->selectionEnabled());
    if (CboBond->currentIndex() != engine_->selectedItem() && engine_->selectedItem() >= 0)
        CboBond->setCurrentIndex(engine_->selectedItem());
    if (CboBond->isHidden() == engine_->comboShown())
        CboBond->setVisible(engine_->comboShown());
    if (!engine_->selectionEnabled())
        popBondMenu->hide();
    refreshing_ = false;
}

void TDeskTradeForm::ToggleWorkTables()
{
    if (!MemGrid)
        return;
    const bool show = !MemGrid->isVisible();
    QWidget *f = frame();
    int height = f->height();
    if (show) {
        MemGrid->setVisible(true);
        MemColorGrid->setVisible(true);
        fillWorkTables();
        // The window grows by the tables, the board keeping its rows, as far
        // as the main window's area lets it (moving up where it would leave
        // it); with less room the tables share the shortfall and scroll.
        height += MemGrid->height() + MemColorGrid->height();
        const int area = f != this && f->parentWidget() ? f->parentWidget()->height() : height;
        if (height > area) {
            const int cut = (height - area + 1) / 2;
            for (TNuGrid *g : {MemGrid, MemColorGrid})
                g->setFixedHeight(std::max(3 * g->DefaultRowHeight(), g->height() - cut));
            height = area;
        }
        if (f->y() + height > area)
            f->move(f->x(), std::max(0, area - height));
    } else {
        // Hiding them gives their room back.
        height -= MemGrid->height() + MemColorGrid->height();
        MemGrid->setVisible(false);
        MemColorGrid->setVisible(false);
    }
    if (f != this)
        f->resize(f->width(), height);
    else
        resize(width(), height);
}

void TDeskTradeForm::fillWorkTables()
{
    const auto &rows = engine_->rows();
    const auto &letters = engine_->colours();
    MemGrid->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    MemColorGrid->SetRowCount(MemGrid->RowCount());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            MemGrid->SetCells(int(c), int(r) + 1, rows[r][c]);
            MemColorGrid->SetCells(int(c), int(r) + 1,
                                   r < letters.size() && c < letters[r].size() ? letters[r][c]
                                                                               : std::string());
        }
    // Each as high as its rows and its sideways scroll bar.
    for (TNuGrid *g : {MemGrid, MemColorGrid}) {
        int h = 2 * g->frameWidth() + g->GridLineWidth() * g->RowCount();
        for (int r = 0; r < g->RowCount(); ++r)
            h += g->RowHeights(r);
        if (g->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            h += g->horizontalScrollBar()->sizeHint().height();
        g->setFixedHeight(h);
    }
}

bool TDeskTradeForm::fitText(int col, const std::string &text)
{
    if (col >= profile_.shownColumns() || text.empty())
        return false;
    // The cell's text between the grid's margins of 3 pixels on each side.
    const int need =
        QFontMetrics(TradeInfoGrid->Font().ToQFont()).horizontalAdvance(fromBig5(text)) + 6;
    if (need <= textWidths_[size_t(col)])
        return false;
    textWidths_[size_t(col)] = need;
    return true;
}

void TDeskTradeForm::layoutColumns()
{
    // The window is as wide as the shown columns (and the scroll bar when the
    // rows do not fit), but never wider than the main window's area: the grid
    // scrolls sideways then. The index columns are hidden.
    TNuGrid *g = TradeInfoGrid;
    int width = 2 * g->frameWidth();
    for (int c = 0; c < profile_.shownColumns(); ++c) {
        columnItems[size_t(c)]->setChecked(engine_->columnShown(c));
        // A shown column is never narrower than a text it showed.
        int w = engine_->columnWidth(c);
        if (w > 1)
            w = std::max(w, textWidths_[size_t(c)]);
        g->SetColWidths(c, w);
        if (w > 0)
            width += w + g->GridLineWidth();
    }
    for (int c = profile_.shownColumns(); c < profile_.workColumns(); ++c)
        g->SetColWidths(c, -1);
    if (g->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width += g->verticalScrollBar()->sizeHint().width();
    // Never narrower than the panel above the grid: its labels and combos
    // keep their texts whole when columns are hidden.
    if (UP_Panel->isVisibleTo(this))
        width = std::max(width, UP_Panel->minimumSizeHint().width());
    // Only a window cut to the area scrolls sideways: a bar shown while the
    // window is still being widened would take a row's room for good.
    const int most = room().width();
    const TScrollStyle bars = width > most ? ssBoth : ssVertical;
    if (g->ScrollBars() != bars)
        g->SetScrollBars(bars);
    width = std::min(width, most);
    if (width == minimumWidth() && width == maximumWidth())
        return;
    setMinimumWidth(width);
    setMaximumWidth(width);
    // The frame's own border, not the form's last size, which may not have
    // followed a change just made.
    QWidget *f = frame();
    if (f && f != this)
        f->resize(width + f->width() - f->contentsRect().width(), f->height());
    // The form grew while its frame still clipped it, so the index bar's
    // repaint was cut to the old width: it is painted again at its new one.
    UP_Panel->update();
    for (QWidget *w : UP_Panel->findChildren<QWidget *>())
        w->update();
}

void TDeskTradeForm::showEvent(QShowEvent *event)
{
    TDeskForm::showEvent(event);
    guarded("FormShow", [this] { layoutColumns(); });
}

void TDeskTradeForm::fitHeight()
{
    // Every row shows: the panel, the grid's frame, the rows and their lines.
    TNuGrid *g = TradeInfoGrid;
    int h = 0;
    for (int r = 0; r < g->RowCount(); ++r)
        h += g->RowHeights(r);
    h += g->GridLineWidth() * g->RowCount() + 2 * g->frameWidth();
    if (g->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        h += g->horizontalScrollBar()->sizeHint().height();
    if (profile_.strikes())
        h += UP_Panel->height();
    else if (profile_.rateIndex())
        h += UP_Panel->sizeHint().height();
    // The work tables shown below the board keep their rows too.
    if (MemGrid && MemGrid->isVisible()) {
        fillWorkTables();
        h += MemGrid->height() + MemColorGrid->height();
    }
    QWidget *f = frame();
    resize(width(), h);
    if (f && f != this)
        f->resize(f->width(), h + f->height() - f->contentsRect().height());
}

void TDeskTradeForm::Widget1Click()
{
    fitHeight();
}

void TDeskTradeForm::GroupButtonClick(int group)
{
    if (group < 0 || size_t(group) >= groupButtons.size())
        return;
    KeepingRightEdge([&] {
        engine_->ToggleGroup(group);
        const TradeBoardGroup &g = profile_.groups[size_t(group)];
        groupButtons[size_t(group)]->setHint(
            QString::fromUtf8(engine_->groupHidden(group) ? g.showHint : g.hideHint));
        rowHeight_ = profile_.groupRowHeight;
        TradeInfoGrid->SetRowsHeight(rowHeight_);
        fitHeight();
    });
}

void TDeskTradeForm::TradeInfoGridDblClick()
{
    engine_->Pick(TradeInfoGrid->Col(), TradeInfoGrid->Row());
}

void TDeskTradeForm::CboBondChange(int index)
{
    // An item taken from the open list ends a typed search with that item:
    // the combo's text is the item's now, and the search reads that text.
    if (engine_->searching() && index >= 0) {
        engine_->ComboTyped(toBig5(CboBond->itemText(index)));
        engine_->ComboEnter();
    } else {
        engine_->CboBondChange(index, TradeBoardEngine::ChangeFrom::Combo);
    }
}

bool TDeskTradeForm::activeChild() const
{
    QMdiArea *area = Form::mdiArea();
    if (area && frame() != this)
        return area->activeSubWindow() == frame();
    return isActiveWindow();
}

void TDeskTradeForm::cboRateChange(int index)
{
    engine_->StrikeChange(index);
}

void TDeskTradeForm::cboWeekChange(int index)
{
    engine_->TermChange(index);
}

void TDeskTradeForm::CboBondExit()
{
    engine_->ComboExit();
    if (activeChild())
        TradeInfoGrid->setFocus();
}

bool TDeskTradeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!engine_) // still being built
        return TDeskForm::eventFilter(watched, event);
    // The scroll bar comes or goes with the height: the width follows it,
    // once the grid has finished its own layout.
    if (watched == TradeInfoGrid->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        QMetaObject::invokeMethod(
            this, [this] { layoutColumns(); }, Qt::QueuedConnection);
    // Typing while the list is down goes into the combo's text, for the
    // search on Enter, as when the list is up; the list's own search by
    // first letters would pick another contract unasked.
    if (watched == CboBond->view() && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            CboBond->hidePopup();
            QCoreApplication::sendEvent(CboBond->lineEdit(), event);
            return true;
        }
    }
    const bool inCombo =
        watched == CboBond || watched == CboBond->lineEdit() || watched == CboBond->view();
    // Esc leaves the combo, its list and all: the list closes and the combo
    // is left as by a click elsewhere.
    if (inCombo && event->type() == QEvent::KeyPress &&
        VirtualKeyOf(static_cast<QKeyEvent *>(event)->key()) == VK_ESCAPE) {
        CboBond->hidePopup();
        guarded("CboBondExit", [this] { CboBondExit(); });
        return true;
    }
    // Floating over the grid the combo is part of the board: a right click
    // on it shows the board's menu, not its text's.
    if (inCombo && event->type() == QEvent::ContextMenu &&
        CboBond->parentWidget() == TradeInfoGrid) {
        const QPoint at = static_cast<QContextMenuEvent *>(event)->globalPos();
        const QPoint inGrid = TradeInfoGrid->viewport()->mapFromGlobal(at);
        mouseX_ = inGrid.x();
        mouseY_ = inGrid.y();
        if (engine_->selectionEnabled())
            popBondMenu->popup(at);
        return true;
    }
    if ((watched == CboBond || watched == CboBond->lineEdit()) &&
        event->type() == QEvent::FocusOut) {
        // The combo's own list and a box in front of the window do not
        // leave the combo. The list takes the focus as it first drops down
        // (an ordinary focus change, the focus already given to it).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *to = QApplication::focusWidget();
        const bool ownList = to && to->window() == CboBond->view()->window();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !ownList)
            guarded("CboBondExit", [this] { CboBondExit(); });
    }
    return TDeskForm::eventFilter(watched, event);
}

void TDeskTradeForm::mnuSelectBondClick(int tag)
{
    if (tag == 0) {
        if (!profile_.strikes())
            CboBond->move(mouseX_, mouseY_);
        engine_->ShowCombo();
        if (!CboBond->isVisible())
            return;
        CboBond->setFocus();
        CboBond->showPopup();
        // The first key typed replaces the text shown: selected once the
        // list has taken the focus, which takes the selection away.
        CboBond->lineEdit()->selectAll();
        return;
    }
    engine_->SelectRecent(size_t(tag - 1));
}

void TDeskTradeForm::mnRBBrokerClick(QAction *item)
{
    engine_->ToggleColumn(item->data().toInt());
}

void TDeskTradeForm::popupAboutToShow()
{
    const bool remembered = UserData && UserData->RememberPassword;
    mnuMemorizePassword->setText(QString::fromUtf8(remembered ? "不記憶密碼" : "記憶密碼"));
}

void TDeskTradeForm::mnuMemorizePasswordClick()
{
    if (!UserData)
        return;
    if (UserData->RememberPassword) {
        UserData->RememberPassword = false;
        return;
    }
    const QPointer<Form> self(this);
    const bool ok = ShowConfirmPassword(trimText(UserData->Password), this);
    // Closed for good under the dialog (a forced logout): nothing more.
    if (closedForGood(self) || !UserData)
        return;
    UserData->RememberPassword = ok;
    if (!ok)
        MessageBox(MsgKind::Error, QString::fromUtf8("密碼錯誤, 無法記憶密碼！"), mbCancel);
}

WindowHandle TDeskTradeForm::openDialog(const TradeConfirmHandOver &h, bool buyQuote)
{
    TDeskTradeConfirmForm *d = newDialog();
    if (!d->registered()) {
        d->deleteLater();
        return 0;
    }
    const QPoint origin = frame() ? frame()->mapToGlobal(QPoint(0, 0)) : pos();
    const int left =
        origin.x() + mouseX_ - 370 > 0 ? origin.x() + mouseX_ - 370 : origin.x() + mouseX_ + 50;
    d->move(left, std::max(0, origin.y() + mouseY_ - 30));
    // A desk whose kinds name no caption keeps the dialog's own.
    const TradeBoardKind *kind = profile_.kindOfTag(h.side);
    d->HandOver(h, buyQuote,
                kind && kind->dialogCaption ? QString::fromUtf8(kind->dialogCaption) : QString());
    d->Show();
    return d->Handle();
}

bool TDeskTradeForm::DeskFormCloseQuery()
{
    bool ok = true;
    guarded("FormCloseQuery", [&] { ok = engine_->CloseQuery(); });
    return ok;
}

void TDeskTradeForm::DeskFormClose(CloseAction &action)
{
    action = CloseAction::Free;
    // No dialog of this window outlives it (a logout closes the window).
    for (WindowHandle d : engine_->dialogs())
        if (IsWindow(d))
            PostMessage(d, WM_DISPATCHDATA, cmFormClose, 0);
    guarded("SaveAtClose", [this] { engine_->SaveAtClose(); });
}

void TDeskTradeForm::StoreAtClose()
{
    guarded("SaveAtClose", [this] { engine_->SaveAtClose(); });
}

} // namespace korz
