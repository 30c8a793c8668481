/*
 * Builds the preview window's widgets and wires them to the PreviewModel, which holds the current
 * page, zoom, grid flag, status texts, progress and the paint box's rectangle. Button clicks and
 * timer ticks go to the model, and the model's changed signal runs refresh, which copies that
 * state into the buttons, status panels, progress bar and timer. refresh moves the paint box only
 * when the model's rectangle differs from the one last placed. The paint box draws through
 * TEkPrinter::DrawPage and passes mouse presses back to the form, which hands left and right
 * clicks to the model.
 */
#include "components/print/TfrmPreview.h"

#include "components/print/TEkPrinter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korz
{

// The page is drawn on this box; it lives on a sheet inside the scroll box.
class TfrmPreview::PaintBox : public QWidget
{
  public:
    // Holds a reference to the form, which owns it through the sheet and the scroll box, so the
    // form is always alive while it paints. The white window background fills any part of the box
    // that DrawPage leaves unpainted, so it reads as paper.
    PaintBox(TfrmPreview &form, QWidget *parent) : QWidget(parent), m_form(form)
    {
        setCursor(Qt::CrossCursor);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

  protected:
    // The page is scaled into the box's own size, so the zoom shown is whatever size placePaintBox
    // last gave the box.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_form.m_printer.DrawPage(m_form.m_model.currentPage(), painter, size(),
                                  m_form.m_model.showGrid());
    }
    // Every press is forwarded; paintBoxMouseDown drops all buttons but left and right.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_form.paintBoxMouseDown(event->button(), event->position().toPoint());
    }

  private:
    TfrmPreview &m_form;
};

namespace
{

// The caption is decoded as UTF-8 and the tooltip as Latin-1. The text sits under the icon and the
// button shows no frame until hovered; it is parented but not yet added to a layout.
QToolButton *speedButton(QWidget *parent, QStyle::StandardPixmap icon, const char *caption,
                         const char *hint)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromLatin1(hint));
    b->setMinimumWidth(60);
    return b;
}

// A sunken vertical line that separates groups of tool buttons.
QFrame *bevel(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

// The model is built from the page count and page size the printer holds now, so pages recorded
// after this point are unknown to it.
TfrmPreview::TfrmPreview(TEkPrinter &printer, QWidget *parent)
    : Form(Style::Normal, parent), m_printer(printer),
      m_model(printer.PageCount(), printer.PageSize())
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Preview"));
    setFont(QFont(QStringLiteral("Arial")));
    setWindowState(State::Maximized);

    Panel1 = new QWidget(this);
    auto *tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(4, 2, 4, 2);
    btnFirst = speedButton(Panel1, QStyle::SP_MediaSkipBackward, "首頁", "First Page");
    btnPrior = speedButton(Panel1, QStyle::SP_ArrowLeft, "上頁", "Previous Page");
    btnNext = speedButton(Panel1, QStyle::SP_ArrowRight, "下頁", "Next Page");
    btnLast = speedButton(Panel1, QStyle::SP_MediaSkipForward, "末頁", "Last Page");
    btnPrint = speedButton(Panel1, QStyle::SP_DialogSaveButton, "列印", "Print");
    btnPageWidth = speedButton(Panel1, QStyle::SP_TitleBarMaxButton, "放大", "Page Width");
    btnFullPage = speedButton(Panel1, QStyle::SP_TitleBarNormalButton, "整頁", "Full Page");
    btnShowGrid = speedButton(Panel1, QStyle::SP_FileDialogDetailedView, "顯示格線", "Show Grid");
    btnClose = speedButton(Panel1, QStyle::SP_DialogCloseButton, "關閉", "Close");
    for (QWidget *w : {static_cast<QWidget *>(btnFirst), static_cast<QWidget *>(btnPrior),
                       static_cast<QWidget *>(btnNext), static_cast<QWidget *>(btnLast)})
        tools->addWidget(w);
    tools->addWidget(bevel(Panel1));
    tools->addWidget(btnPrint);
    tools->addWidget(bevel(Panel1));
    tools->addWidget(btnPageWidth);
    tools->addWidget(btnFullPage);
    tools->addWidget(btnShowGrid);
    tools->addWidget(bevel(Panel1));
    tools->addWidget(btnClose);
    tools->addStretch(1);

    sb = new QScrollArea(this);
    sb->setWidgetResizable(false);
    sb->horizontalScrollBar()->setSingleStep(16);
    sb->verticalScrollBar()->setSingleStep(16);
    m_sheet = new QWidget;
    sb->setWidget(m_sheet);
    PaintBox1 = new PaintBox(*this, m_sheet);

    auto *panel2 = new QWidget(this);
    auto *bottom = new QHBoxLayout(panel2);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(1);
    // The first four panels are centred and the last keeps the default alignment.
    const int widths[PreviewModel::kStatusPanels] = {150, 60, 150, 150, 50};
    for (int i = 0; i < PreviewModel::kStatusPanels; ++i) {
        auto *label = new QLabel(panel2);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(widths[i]);
        if (i < 4)
            label->setAlignment(Qt::AlignCenter);
        StatusBar1[i] = label;
        bottom->addWidget(label);
    }
    ProgressBar1 = new QProgressBar(panel2);
    ProgressBar1->setTextVisible(false);
    bottom->addWidget(ProgressBar1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(sb, 1);
    layout->addWidget(panel2);

    // Ticks once a second, but refresh runs it only while the model says its timer is active.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, &m_model, &PreviewModel::timerTick);

    connect(btnFirst, &QToolButton::clicked, &m_model, &PreviewModel::firstPage);
    connect(btnPrior, &QToolButton::clicked, &m_model, &PreviewModel::priorPage);
    connect(btnNext, &QToolButton::clicked, &m_model, &PreviewModel::nextPage);
    connect(btnLast, &QToolButton::clicked, &m_model, &PreviewModel::lastPage);
    // The form is passed as owner, so closing the preview for good while the PDF file dialog is
    // open cancels the print.
    connect(btnPrint, &QToolButton::clicked, this, [this] { m_printer.Print(this); });
    connect(btnPageWidth, &QToolButton::clicked, this, &TfrmPreview::btnPageWidthClick);
    connect(btnFullPage, &QToolButton::clicked, this, &TfrmPreview::btnFullPageClick);
    connect(btnShowGrid, &QToolButton::clicked, &m_model, &PreviewModel::toggleGrid);
    connect(btnClose, &QToolButton::clicked, this, &Form::Close);
    // Esc closes the preview as 關閉 does.
    setCancelButton(btnClose);
    connect(&m_model, &PreviewModel::changed, this, &TfrmPreview::refresh);

    // Lets Print report its progress to this preview's model.
    m_printer.setPreview(&m_model);
    // The first fit uses this size; once the window is maximised, resizeEvent fits again while
    // m_autoFit is still set.
    resize(800, 600);
    m_model.fullPage(width(), sb->height());
    m_autoFit = true;
    refresh();
}

// Clears the printer's link only if it still points here, so a preview registered later keeps its
// own link.
TfrmPreview::~TfrmPreview()
{
    if (m_printer.preview() == &m_model)
        m_printer.setPreview(nullptr);
}

// Turns off auto-fit and scrolls back to the corner before the model fits, so its visible
// coordinates match the sheet's origin.
void TfrmPreview::btnFullPageClick()
{
    m_autoFit = false;
    sb->horizontalScrollBar()->setValue(0);
    sb->verticalScrollBar()->setValue(0);
    m_model.fullPage(width(), sb->height());
}

// Same as full page, but the model fits the page to the window's width, given the toolbar's
// height.
void TfrmPreview::btnPageWidthClick()
{
    m_autoFit = false;
    sb->horizontalScrollBar()->setValue(0);
    sb->verticalScrollBar()->setValue(0);
    m_model.pageWidth(Panel1->height(), width());
}

// Fits again on showing until the user picks a layout or zooms.
void TfrmPreview::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (m_autoFit)
        m_model.fullPage(width(), sb->height());
}

void TfrmPreview::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    if (m_autoFit)
        m_model.fullPage(width(), sb->height());
}

// The user's own scrolling moves the box without the model knowing, so the box's current position
// in the viewport is told to the model first. Recording that box as placed keeps refresh from
// moving it back; only a change made by mouseDown then re-places it.
void TfrmPreview::paintBoxMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    m_autoFit = false;
    m_model.setPaintBoxPos(PaintBox1->mapTo(sb->viewport(), QPoint(0, 0)));
    m_placedBox = m_model.paintBox();
    m_model.mouseDown(button, pos, size());
}

// Example: scroll values (100, 50) and a model box at x = -130 give sheet x -30; sx becomes 130
// and the box moves to 0, so it still shows at -130 in the viewport. The sheet keeps a 16-unit
// margin past the box and stays large enough for the current scroll position.
void TfrmPreview::placePaintBox()
{
    // The model places the box relative to the visible part of the scroll box;
    // the sheet grows so that every part of the box can be scrolled to.
    QScrollBar *h = sb->horizontalScrollBar();
    QScrollBar *v = sb->verticalScrollBar();
    int sx = h->value();
    int sy = v->value();
    QRect box = m_model.paintBox().translated(sx, sy);
    if (box.left() < 0) {
        sx -= box.left();
        box.moveLeft(0);
    }
    if (box.top() < 0) {
        sy -= box.top();
        box.moveTop(0);
    }
    const QSize view = sb->viewport()->size();
    m_sheet->resize(qMax(box.right() + 16, sx + view.width()),
                    qMax(box.bottom() + 16, sy + view.height()));
    PaintBox1->setGeometry(box);
    m_placedBox = m_model.paintBox();
    // Scroll values are set only after the sheet is resized, because the scroll bars' ranges grow
    // only then.
    h->setValue(sx);
    v->setValue(sy);
}

// Copies all model state to the widgets; called from the model's changed signal and once by the
// constructor.
void TfrmPreview::refresh()
{
    btnFirst->setEnabled(m_model.firstEnabled());
    btnPrior->setEnabled(m_model.priorEnabled());
    btnNext->setEnabled(m_model.nextEnabled());
    btnLast->setEnabled(m_model.lastEnabled());
    btnShowGrid->setText(m_model.gridCaption());
    for (int i = 0; i < PreviewModel::kStatusPanels; ++i)
        StatusBar1[i]->setText(m_model.status(i));
    ProgressBar1->setRange(m_model.progressMin(), m_model.progressMax());
    ProgressBar1->setValue(m_model.progress());
    // A running timer is left alone, so its one-second rhythm is not restarted on every change.
    if (m_model.timerActive() && !Timer1->isActive())
        Timer1->start();
    else if (!m_model.timerActive())
        Timer1->stop();
    // Re-places the box only when the model changed it, so a user's scrolling is kept otherwise.
    if (m_model.paintBox() != m_placedBox)
        placePaintBox();
    PaintBox1->update();
}

} // namespace korz
