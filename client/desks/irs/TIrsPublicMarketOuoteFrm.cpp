/*
 * Builds the public quote window's widgets by hand and ties them to an IrsPublicQuoteEngine that
 * holds every datum and choice. A user pick in YearCMB goes to the engine's YearCMBChange, and the
 * engine reads the rate index name from FutherContentLbl's text through the indexName hook. The
 * engine answers only through the changed hook, whose refresh copies its tenor list, choice and
 * two grids back into the combo and the 3億 and 5億 grids. On first show, the hosting MDI subwindow
 * gets a fixed dialog frame and is centred once.
 */
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"

#include "desks/common/DeskTextGrid.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/widgets/FormColours.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec publicQuoteSpec()
{
    // Registered for its broadcasts; it gives no notices.
    FrameSpec s;
    s.tag = deskWindowTag("TIrsPublicMarketOuoteFrm");
    return s;
}

QFont verdana(int pixels, bool bold)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The form's colours (blue-green-red).
constexpr unsigned kUpPanel = 4087680;
constexpr unsigned kIndexLabel = 4351368;
constexpr unsigned kMainPanel = 14417919;
constexpr unsigned kSelectorBar = 12896453;
constexpr unsigned kTitle3e = 14076331;
constexpr unsigned kTitle5e = 11851961;
// The client area; the splitter divides its width, and showEvent fixes the subwindow's frame
// around it.
constexpr int kClientWidth = 448;
constexpr int kClientHeight = 305;

} // namespace

TIrsPublicMarketOuoteFrm::TIrsPublicMarketOuoteFrm(QWidget *parent)
    : TDeskForm(publicQuoteSpec(), Style::MDIChild, parent)
{
    setObjectName(QStringLiteral("IrsPublicMarketOuoteFrm"));
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);

    UP_Panel = new QWidget(this);
    UP_Panel->setObjectName(QStringLiteral("UP_Panel"));
    UP_Panel->setFixedHeight(20);
    fillBackground(UP_Panel, kUpPanel);
    auto *up = new QHBoxLayout(UP_Panel);
    up->setContentsMargins(4, 0, 4, 0);
    FutherContentLbl = new QLabel(UP_Panel);
    FutherContentLbl->setObjectName(QStringLiteral("FutherContentLbl"));
    FutherContentLbl->setFont(verdana(12, true));
    fillBackground(FutherContentLbl, kIndexLabel);
    QPalette lp = FutherContentLbl->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    FutherContentLbl->setPalette(lp);
    up->addWidget(FutherContentLbl, 1);
    all->addWidget(UP_Panel);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    fillBackground(MainPanel, kMainPanel);
    auto *main = new QVBoxLayout(MainPanel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    Panel1 = new QWidget(MainPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(34);
    fillBackground(Panel1, kSelectorBar);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    YearCMB = new QComboBox(Panel1);
    YearCMB->setObjectName(QStringLiteral("YearCMB"));
    YearCMB->setFixedWidth(145);
    YearCMB->setFont(verdana(15, false));
    bar->addWidget(YearCMB);
    bar->addStretch(1);
    main->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, MainPanel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Builds one splitter half: a panel with a 31-pixel title in the given colour over a grid that
    // fills the rest, stored through the reference parameters.
    auto half = [this](QWidget *&panel, QLabel *&title, TRoseColoredGrid *&grid, const char *name,
                       const char *caption, const char *gridName, unsigned colour) {
        panel = new QWidget(Splitter1);
        panel->setObjectName(QString::fromLatin1(name));
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        title = new QLabel(QString::fromUtf8(caption), panel);
        title->setObjectName(QString::fromLatin1(name) == QLatin1String("Panel3e")
                                 ? QStringLiteral("Panel4")
                                 : QStringLiteral("Panel5"));
        title->setAlignment(Qt::AlignCenter);
        title->setFixedHeight(31);
        title->setFont(verdana(17, true));
        fillBackground(title, colour);
        v->addWidget(title);
        grid = makeGrid(panel, gridName);
        v->addWidget(grid, 1);
        Splitter1->addWidget(panel);
    };
    half(Panel3e, Panel4, RCGrid3e, "Panel3e", "3億", "RCGrid3e", kTitle3e);
    half(Panel5e, Panel5, RCGrid5e, "Panel5e", "5億", "RCGrid5e", kTitle5e);
    // The 3億 half starts 222 pixels wide and the 5億 half takes the other 226 of the 448.
    Splitter1->setSizes({222, kClientWidth - 222});
    main->addWidget(Splitter1, 1);
    all->addWidget(MainPanel, 1);

    // activated fires only on a user choice, so the setCurrentIndex in refresh does not call back
    // into the engine.
    connect(YearCMB, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { guarded("YearCMBChange", [&] { YearCMBChange(i); }); });

    // refresh checks engine_, so a change notice that comes before the engine is assigned does
    // nothing.
    PublicQuoteHooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.indexName = [this] { return toBig5(FutherContentLbl->text()); };
    engine_ = std::make_unique<IrsPublicQuoteEngine>(deskFrame(), hooks);
    resize(kClientWidth, kClientHeight);
    // If InitForm fails, FormCreate is skipped and the engine's tenor list stays empty.
    if (!InitForm())
        return;
    engine_->FormCreate();
}

TIrsPublicMarketOuoteFrm::~TIrsPublicMarketOuoteFrm() = default;

// A 40-pixel centred level column, then 85-pixel right-justified buy and sell columns.
TRoseColoredGrid *TIrsPublicMarketOuoteFrm::makeGrid(QWidget *parent, const char *name)
{
    return DeskTextGrid::create(parent, name,
                                {{40, taCenter}, {85, taRightJustify}, {85, taRightJustify}});
}

void TIrsPublicMarketOuoteFrm::refresh()
{
    // refreshing_ drops a nested call made while the widgets are being updated.
    if (refreshing_ || !engine_)
        return;
    refreshing_ = true;
    const IrsPublicQuoteEngine &e = *engine_;
    QStringList items;
    for (const std::string &i : e.tenorItems())
        items << fromBig5(i);
    QStringList shown;
    for (int i = 0; i < YearCMB->count(); ++i)
        shown << YearCMB->itemText(i);
    // The items are rebuilt only when the texts differ, so a repeated notice leaves the list as it
    // is.
    if (shown != items) {
        YearCMB->clear();
        YearCMB->addItems(items);
    }
    YearCMB->setCurrentIndex(e.tenorIndex());
    DeskTextGrid::show(*RCGrid3e, e.grid3e());
    DeskTextGrid::show(*RCGrid5e, e.grid5e());
    refreshing_ = false;
}

void TIrsPublicMarketOuoteFrm::showEvent(QShowEvent *e)
{
    TDeskForm::showEvent(e);
    auto *sub = qobject_cast<QMdiSubWindow *>(frame());
    // Runs once per form, and only when the form sits in an MDI subwindow; later shows keep the
    // user's position.
    if (!sub || placed_)
        return;
    placed_ = true;
    // A dialog border with the system menu only, centred on the main window.
    sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The frame's thickness: a 460x330 subwindow around the 448x305 form gives 12x25, so the fixed
    // size keeps the client area exact.
    const QSize extra = sub->size() - size();
    sub->setFixedSize(QSize(kClientWidth, kClientHeight) + extra);
    // At a 1000x700 viewport the centre is (499,349); subtracting half of 460x330 places the
    // window at (269,184).
    if (QMdiArea *area = sub->mdiArea()) {
        const QRect r = area->viewport()->rect();
        sub->move(r.center() - QPoint(sub->width() / 2, sub->height() / 2));
    }
    // setWindowFlags hides a widget, so it has to be shown again.
    sub->show();
}

} // namespace korz
