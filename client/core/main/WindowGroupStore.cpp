/*
 * Saves, reopens and deletes window groups, and keeps the group list and its menu items in step
 * with the index file. Saving goes through a TVQRDiaBox: each child window but the message log
 * goes into one ini section, and the window then adds its own keys through cmSaveLayout. All of
 * this lands in an IniFile::Draft that is committed whole. Loading closes the children, recreates
 * one window per section through WindowGroupHost and replays cmLoadLayout. GetMDIFrmBox1 fills
 * list_ and folder_, which OpenGroupFromMenu and RebuildGroupMenu then read.
 */
#include "core/main/WindowGroupStore.h"

#include "core/objects/ProfileFileNames.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "core/windows/TVQRDiaBox.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/Form.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace korz
{
namespace
{

// The message log's tag; LoadWindowGroup compares against the same value as the text "9999".
constexpr int kMessageLogTag = 9999;

// Gives the STATE text that LoadWindowGroup reads back: "0" normal, "1" maximized, and "2" for
// minimized or any other value.
std::string stateText(Form::State s)
{
    switch (s) {
    case Form::State::Normal:
        return "0";
    case Form::State::Maximized:
        return "1";
    case Form::State::Minimized:
        break;
    }
    return "2";
}

// The text between the first "(" and the first ")" after it.
std::string rateIndexOfCaption(const std::string &caption)
{
    // For example, "USD (3M) ask" gives "3M", while "USD (3M" or a caption with no "(" gives an
    // empty name.
    const size_t open = caption.find('(');
    if (open == std::string::npos)
        return {};
    const size_t close = caption.find(')', open + 1);
    if (close == std::string::npos)
        return {};
    return caption.substr(open + 1, close - open - 1);
}

// Keeps the trailing "/", for example "/u/a/VQRSETUP.ini" gives "/u/a/"; with no "/" the folder is
// empty.
std::string folderOf(const std::string &path)
{
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Every dialog is set to the same index file, key prefix and section, and only the action mode
// differs between them.
TVQRDiaBox dialogFor(TActionMode mode, const std::string &userDir)
{
    TVQRDiaBox box;
    box.ActionMode = mode;
    box.iniFileName = WindowGroupStore::IndexFileName;
    box.iniFilePath = userDir;
    box.AppName = WindowGroupStore::AppName;
    box.UserName = WindowGroupStore::UserName;
    return box;
}

} // namespace

// Tags 1010–1017, 2010–2017, 102, 103, 202, 203 and 209; both SaveIni and LoadWindowGroup use this
// test, so the RateOptoinNum key is written and read for the same windows.
bool WindowGroupStore::IsRateIndexTag(int tag)
{
    return (tag >= 1010 && tag <= 1017) || (tag >= 2010 && tag <= 2017) || tag == 102 ||
           tag == 202 || tag == 103 || tag == 203 || tag == 209;
}

void WindowGroupStore::mnuWinGrpClick(WindowGroupHost &host, const std::string &userDir)
{
    // The message log is always open and never saved: a group of it alone
    // would be a menu item that opens nothing.
    const QList<Form *> children = host.ChildForms();
    const bool anyToSave = std::any_of(children.begin(), children.end(),
                                       [](Form *f) { return f && f->Tag() != kMessageLogTag; });
    if (!anyToSave) {
        MessageBox(MsgKind::Error, QString::fromUtf8("無任何子視窗開啟,無法儲存視窗組合！"), mbOK);
        return;
    }
    TVQRDiaBox box = dialogFor(TActionMode::aSave, userDir);
    const std::string path = box.Execute();
    if (!path.empty()) {
        // The index names the new group, and the one it replaces goes, only
        // once the new one is written whole: a failed write loses neither.
        std::string error;
        if (SaveIni(path, host.ChildForms(), &error))
            box.CommitSave();
        else
            MessageBox(MsgKind::Error, fromBig5(error), mbOK);
        // The list and menu are reread even when the write failed, and the profile below is marked
        // changed even when the dialog was cancelled.
        GetMDIFrmBox1(userDir + IndexFileName);
    }
    MarkProfileChanged();
}

void WindowGroupStore::mnuScreenClick(WindowGroupHost &host, const std::string &userDir)
{
    TVQRDiaBox box = dialogFor(TActionMode::aOpen, userDir);
    const std::string path = box.Execute();
    if (!path.empty())
        LoadWindowGroup(path, host);
}

void WindowGroupStore::mnuDelWinGrpClick(const std::string &userDir)
{
    TVQRDiaBox box = dialogFor(TActionMode::aDelete, userDir);
    box.Execute();
    GetMDIFrmBox1(userDir + IndexFileName);
    MarkProfileChanged();
}

void WindowGroupStore::OpenGroupFromMenu(const std::string &name, WindowGroupHost &host)
{
    // The first group with that name is opened; an unknown name does nothing.
    for (const TWinGrpRec &r : list_)
        if (r.Name == name) {
            // The stored path is not opened as written: only its file name is looked up in the
            // index's own folder.
            LoadWindowGroup(ProfileFilePath(WindowGroupFileKey(), folder_, r.Path), host);
            return;
        }
}

bool WindowGroupStore::SaveIni(const std::string &path, const QList<Form *> &children,
                               std::string *error)
{
    // The windows write their layouts key by key: into the draft, never into
    // a file that a failure would leave in part.
    IniFile::Draft draft(path);
    // Windows are walked from last to first, and each section number is the child's position in
    // the list, so the message log leaves a gap in the numbering.
    for (int i = int(children.size()) - 1; i >= 0; --i) {
        Form *f = children[i];
        if (!f || f->Tag() == kMessageLogTag)
            continue;
        const std::string section = "MDIForm" + std::to_string(i);
        const Form::State state = f->WindowState();
        const QRect r = f->frame()->geometry();
        const bool normal = state == Form::State::Normal;
        const std::string caption = toBig5(f->Caption());
        WriteIniValue(section, "TAG", path, std::to_string(f->Tag()));
        WriteIniValue(section, "STATE", path, stateText(state));
        // Coordinates are kept only for a normal window; otherwise they are left empty, and the
        // loader then keeps the new window's own geometry.
        WriteIniValue(section, "Left", path, normal ? std::to_string(r.x()) : "");
        WriteIniValue(section, "TOP", path, normal ? std::to_string(r.y()) : "");
        WriteIniValue(section, "WIDTH", path, normal ? std::to_string(r.width()) : "");
        WriteIniValue(section, "HEIGHT", path, normal ? std::to_string(r.height()) : "");
        WriteIniValue(section, "Caption", path, caption);
        // The key name is spelled exactly as LoadWindowGroup reads it, and the two must stay
        // identical.
        if (IsRateIndexTag(f->Tag()))
            WriteIniValue(section, "RateOptoinNum", path, rateIndexOfCaption(caption));
        // The window gets "path,section" and adds its own keys to the same section before the
        // draft is committed.
        SendMessage(f->Handle(), WM_DISPATCHDATA, cmSaveLayout, path + "," + section);
    }
    return draft.commit(error);
}

void WindowGroupStore::LoadWindowGroup(const std::string &path, WindowGroupHost &host)
{
    IniFile file(path);
    const std::vector<std::string> sections = file.sectionNames();
    // A missing or empty group file leaves the open windows untouched, because nothing has been
    // closed yet.
    if (sections.empty())
        return;
    // Children are closed before any window of the group is created, with quote windows kept.
    host.CloseChildForms(true);
    appLog(big5("Close Child Forms 完成"), 0);
    for (const std::string &section : sections) {
        // One window that fails does not keep the others of the group.
        guarded(big5("處理子視窗 ") + section + " error", [&] {
            appLog(big5("處理子視窗 ") + section, 0);
            const std::string tag = trimText(file.readString(section, "TAG", ""));
            // The message log is never recreated from a group.
            if (tag == "9999")
                return;
            const std::string state = trimText(file.readString(section, "STATE", ""));
            // A tag that is not a number counts as 0, so no rate index name is read for it.
            const std::string rate = IsRateIndexTag(intOrDefault(tag, 0))
                                         ? file.readString(section, "RateOptoinNum", "")
                                         : std::string();
            Form *w = host.CreateWindowByTag(tag, rate);
            if (!w)
                return;
            // Any STATE other than "0" or "1", including a missing one, opens the window
            // minimized.
            if (state == "0") {
                w->setWindowState(Form::State::Normal);
                const QRect r = w->frame()->geometry();
                // Each missing or non-numeric coordinate falls back to the window's current value.
                w->frame()->setGeometry(
                    intOrDefault(file.readString(section, "Left", ""), r.x()),
                    intOrDefault(file.readString(section, "TOP", ""), r.y()),
                    intOrDefault(file.readString(section, "WIDTH", ""), r.width()),
                    intOrDefault(file.readString(section, "HEIGHT", ""), r.height()));
            } else if (state == "1") {
                w->setWindowState(Form::State::Maximized);
            } else {
                w->setWindowState(Form::State::Minimized);
            }
            SendMessage(w->Handle(), WM_DISPATCHDATA, cmLoadLayout, path + "," + section);
        });
    }
}

void WindowGroupStore::GetMDIFrmBox1(const std::string &indexPath)
{
    // The list is rebuilt from scratch. A value "name,t,path" gives Name "name" and Path "path". A
    // value with no comma is skipped, and one with a single comma gets an empty Path.
    list_.clear();
    folder_ = folderOf(indexPath);
    for (const auto &kv : IniFile(indexPath).sectionValues(UserName)) {
        const std::string &v = kv.second;
        const size_t c1 = v.find(',');
        if (c1 == std::string::npos)
            continue;
        const size_t c2 = v.find(',', c1 + 1);
        list_.push_back({v.substr(0, c1), c2 == std::string::npos ? "" : v.substr(c2 + 1)});
    }
    RebuildGroupMenu();
}

void WindowGroupStore::setMenu(QMenu *menu, std::function<void(const std::string &)> openGroup)
{
    menu_ = menu;
    openGroup_ = std::move(openGroup);
}

void WindowGroupStore::RebuildGroupMenu()
{
    // With no menu set, only the list is kept.
    if (!menu_)
        return;
    const QList<QAction *> actions = menu_->actions();
    // Items from FixedMenuItems onward are the previous groups. deleteLater defers the deletion to
    // the event loop, so an action whose triggered signal is still being handled is not destroyed
    // under it.
    for (int i = FixedMenuItems; i < actions.size(); ++i) {
        menu_->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    for (const TWinGrpRec &r : list_) {
        QString caption = fromBig5(r.Name);
        // A lone "&" would become a mnemonic, so it is doubled to show as written.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *a = menu_->addAction(caption);
        // The name is copied into the lambda, so the item stays valid after list_ is rebuilt.
        const std::string name = r.Name;
        QObject::connect(a, &QAction::triggered, menu_, [this, name] {
            guarded(big5("視窗組合的處理失敗"), [this, &name] {
                // When setMenu was given no callback, a click does nothing.
                if (openGroup_)
                    openGroup_(name);
            });
        });
    }
}

} // namespace korz
