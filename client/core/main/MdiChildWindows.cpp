/*
 * Acts on the MDI children of the main window's work area and on the application's top-level
 * windows, always over a snapshot of QPointers, so a window that another close takes with it is
 * skipped rather than touched. Closing at logout sets the main window's modal result for the whole
 * pass, prepares and closes quote windows, and frees any quote window that survives its own close.
 * The unsaved-work question goes to the active window first, and on a refusal the window that was
 * active gets its keys back.
 */
#include "core/main/MdiChildWindows.h"

#include "core/main/ChildFormRoles.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TplixAP.h"
#include "core/profile/ProfileMark.h"
#include "platform/ModalWait.h"
#include "platform/widgets/ActiveChildReturn.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QVariant>

namespace korz
{
namespace
{

constexpr int kLoginWindowTag = TagLoginWindow;
constexpr int kFixSetupTag = 1000;

// Live and still a child of the work area: a window that is closed but not yet deleted fails the
// second test.
bool alive(const QPointer<Form> &f)
{
    return f && Form::mdiChildren().contains(f.data());
}

// A quote window whose close handler kept it anyway leaves the registry and
// goes: nothing of it may outlive the close of all windows.
void freeForGood(Form *f)
{
    // The registry entry is found by window handle; with no matching entry nothing is
    // unregistered, but the window is still released, hidden and freed later.
    std::string key;
    WindowHandle h = f->Handle();
    if (plixAP) {
        for (const TFrmInfo &i : plixAP->FormList.Items())
            if (i.Handle == h) {
                key = i.Key;
                break;
            }
        if (!key.empty())
            FormRegistry(0, frUnregister, key, h);
    }
    f->releaseHandle();
    f->frame()->hide();
    ModalWait::freeLater(f->frame());
}

// Sets the main form's modal result to mrAbort for its lifetime and puts back the earlier value at
// the end, even when a close throws; switched off, it does nothing. The QPointer keeps the restore
// from touching a main form deleted meanwhile.
class ModalResultScope
{
  public:
    explicit ModalResultScope(bool on) : form_(on ? Form::mainForm() : nullptr)
    {
        if (form_) {
            old_ = form_->ModalResult();
            form_->setModalResult(mrAbort);
        }
    }
    ~ModalResultScope()
    {
        if (form_)
            form_->setModalResult(old_);
    }

  private:
    QPointer<Form> form_;
    int old_ = mrNone;
};

} // namespace

void MdiChildWindows::Cascade()
{
    if (QMdiArea *area = Form::mdiArea())
        area->cascadeSubWindows();
}

void MdiChildWindows::MinimizeAll()
{
    for (Form *f : Form::mdiChildren())
        if (f->Tag() != KeptTag && f->Tag() != MessageLogTag)
            f->setWindowState(Form::State::Minimized);
}

void MdiChildWindows::CloseChildForms(bool keepQuotes)
{
    // Copied first: each Close can remove windows from the live list.
    QList<QPointer<Form>> snapshot;
    for (Form *f : Form::mdiChildren())
        snapshot.append(f);
    ModalResultScope closing(!keepQuotes);
    for (const QPointer<Form> &p : snapshot) {
        if (!alive(p))
            continue; // went with an earlier window
        Form *f = p.data();
        if (auto *quote = dynamic_cast<QuoteFormClose *>(f)) {
            if (keepQuotes)
                continue;
            quote->PrepareClose();
            f->Close();
            // Still a child after Close means its own close handler kept it.
            if (alive(p))
                freeForGood(f);
            continue;
        }
        if (f->Tag() == MessageLogTag)
            continue;
        if (f->Tag() == PublicQuoteTag)
            if (auto *content = dynamic_cast<PublicQuoteContent *>(f))
                content->CleanFormContent();
        f->Close();
    }
}

bool MdiChildWindows::MayCloseAll(const std::function<bool()> &thenAsk)
{
    // The window the dealer works in is asked first: bringing another one
    // forward would end the edit he is in.
    QList<QPointer<Form>> snapshot;
    const QMdiArea *area = Form::mdiArea();
    const QWidget *active = area ? area->activeSubWindow() : nullptr;
    // Prepending the active frame puts it first, whatever its place in the list.
    for (Form *f : Form::mdiChildren()) {
        if (f->frame() == active)
            snapshot.prepend(f);
        else
            snapshot.append(f);
    }
    // Made before any window is brought forward, so what it remembers is the window the user was
    // in.
    const ActiveChildReturn keys;
    for (const QPointer<Form> &p : snapshot) {
        auto *w = alive(p) ? dynamic_cast<HoldsUnsavedWork *>(p.data()) : nullptr;
        if (!w || w->UnsavedWorkLine().isEmpty())
            continue;
        // The question names no window: the one it is about is in front.
        p->BringToFront();
        if (!w->MayLoseUnsavedWork()) {
            keys.giveBack();
            return false;
        }
    }
    if (thenAsk && !thenAsk()) {
        keys.giveBack();
        return false;
    }
    return true;
}

QStringList MdiChildWindows::UnsavedWork()
{
    QStringList work;
    for (Form *f : Form::mdiChildren())
        if (auto *w = dynamic_cast<HoldsUnsavedWork *>(f)) {
            const QString what = w->UnsavedWorkLine();
            if (!what.isEmpty())
                work << f->Caption() + QString::fromUtf8("：") + what;
        }
    return work;
}

bool MdiChildWindows::StoreWindowSettings()
{
    return ProfileMark::ChangedBy(plixAP ? plixAP->UserDir : std::string(), [] {
        for (Form *f : Form::mdiChildren())
            if (auto *w = dynamic_cast<StoresAtClose *>(f))
                w->StoreAtClose();
    });
}

void MdiChildWindows::CloseLoginWindows()
{
    QList<QPointer<Form>> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Form *>(w))
            forms.append(f);
    for (const QPointer<Form> &f : forms) {
        // Only non-MDI windows other than the main window are candidates; the QPointer drops those
        // that an earlier Close already deleted.
        if (!f || f == Form::mainForm() || f->FormStyle() == Form::Style::MDIChild)
            continue;
        if (f->Tag() == kLoginWindowTag || f->Tag() == kFixSetupTag ||
            f->property("KeepAtLogout").toBool())
            continue;
        // Hidden modeless windows are skipped; a modal one is closed even when hidden.
        if (f->isHidden() && !f->isModal())
            continue;
        f->Close();
    }
}

} // namespace korz
