/*
 * Ties a Qt form to its DeskFrame. Construction makes sure DeskFrame can find the main window and,
 * for MDI children, subscribes to the MDI area's activation signal. InitForm sets the Tag and
 * registers. Dispatched data goes to the frame's command table. Activation changes reach the frame
 * as notices, either from the MDI area or from changeEvent for windows of their own. Closing first
 * asks about unsaved work, then the subclass's rules. Only a close that frees the window stops
 * timers, unregisters and sends the close notice.
 */
#include "desks/common/frame/TDeskForm.h"

#include "core/main/PrintListPrinter.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

namespace korz
{

void useMainFormForDesks()
{
    // The lookup runs on every call, so a main form created later is still found; until one exists
    // it answers 0.
    DeskFrame::setMainWindow([] { return Form::mainForm() ? Form::mainForm()->Handle() : 0; });
}

TDeskForm::TDeskForm(const FrameSpec &spec, Style style, QWidget *parent)
    : Form(style, parent), frame_(spec, Handle())
{
    // Only when nothing is installed yet, so a lookup a test installed beforehand is kept.
    if (!DeskFrame::mainWindow())
        useMainFormForDesks();
    if (style == Style::MDIChild && Form::mdiArea())
        connect(Form::mdiArea(), &QMdiArea::subWindowActivated, this, &TDeskForm::activated);
}

TDeskForm::~TDeskForm()
{
    // Freed without a close (the main window's last resort): no entry may
    // outlive the window.
    frame_.Unregister();
}

bool TDeskForm::InitForm()
{
    // The Tag property is set first because FormClose later passes Tag() to the frame's close
    // notice.
    setTag(frame_.spec().tag);
    return frame_.Register();
}

std::intptr_t TDeskForm::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_DISPATCHDATA)
        return frame_.ReceiveDispatchData(int(m.wParam), m.text);
    return Form::handleMessage(m);
}

bool TDeskForm::FormCloseQuery()
{
    // Typed work is asked about as the logout and the exit ask about it;
    // once the user is logged out nothing of it can be sent, and nothing is
    // asked.
    auto *work = dynamic_cast<HoldsUnsavedWork *>(this);
    if (work && DeskLoggedIn() && !work->CloseKeepsWork()) {
        // The question is modal and may run a logout that deletes this window; the QPointer turns
        // null if that happens.
        const QPointer<TDeskForm> self(this);
        bool may = true;
        guarded("FormCloseQuery", [&] { may = work->MayLoseUnsavedWork(); });
        // Gone while its question was open: nothing is left to close.
        if (!may || !self)
            return false;
    }
    return DeskFormCloseQuery();
}

void TDeskForm::FormClose(CloseAction &action)
{
    DeskFormClose(action);
    // Hiding or keeping the window leaves it registered; only a freeing close runs the frame's
    // part.
    if (action != CloseAction::Free)
        return;
    guarded("FormClose", [&] {
        StopTimers();
        frame_.Unregister();
        frame_.FormClose(Tag());
    });
}

void TDeskForm::activated(QMdiSubWindow *w)
{
    // frame() is this window's MDI subwindow, so activation of any other subwindow, or none,
    // counts as inactive.
    const bool mine = w && w == frame();
    // Repeated signals for the same state send no second notice.
    if (mine == active_)
        return;
    active_ = mine;
    guarded("FormActivate", [&] {
        if (mine)
            frame_.FormActivate();
        else
            frame_.FormDeactivate();
        FormActivated(mine);
    });
}

void TDeskForm::changeEvent(QEvent *e)
{
    Form::changeEvent(e);
    // Windows outside the MDI area get no subWindowActivated signal and learn of activation here
    // instead.
    if (e->type() == QEvent::ActivationChange && FormStyle() != Style::MDIChild) {
        const bool now = isActiveWindow();
        if (now != active_) {
            active_ = now;
            guarded("FormActivate", [&] {
                if (now)
                    frame_.FormActivate();
                else
                    frame_.FormDeactivate();
                FormActivated(now);
            });
        }
    }
}

void TDeskForm::PrintLines(const std::vector<std::string> &lines)
{
    // Without a print list nothing is cleared or printed.
    if (!PrintList)
        return;
    PrintList->clear();
    PrintList->insert(PrintList->end(), lines.begin(), lines.end());
    frame_.NotifyMain(cmPrint, std::string());
}

void TDeskForm::KeepingRightEdge(const std::function<void()> &change)
{
    QWidget *f = frame();
    // The edge is measured on the frame, which for an MDI child is the subwindow around the form.
    const int right = f->x() + f->width();
    change();
    // A window of its own keeps its place: the window manager places it.
    if (f != this && f->x() + f->width() != right)
        f->move(std::max(0, right - f->width()), f->y());
}

std::string TDeskForm::TabText(const std::vector<std::vector<std::string>> &rows)
{
    std::string text;
    for (const auto &row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? "\t" : "") + row[i];
        text += "\r\n";
    }
    return text;
}

void TDeskForm::CopyRows(const std::vector<std::vector<std::string>> &rows)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string text = TabText(rows);
    QApplication::restoreOverrideCursor();
    // The Big5 text is converted before Qt's clipboard takes it.
    QApplication::clipboard()->setText(fromBig5(text));
}

} // namespace korz
