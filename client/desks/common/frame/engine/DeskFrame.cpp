/*
 * Implements a desk window's link to the main window and the form registry. Register obtains a key
 * from the registry, and that key goes into every record header and the FormID. Records and
 * notices travel as WM_CHILDREQUEST messages to the main window, which is found through a
 * replaceable lookup. Incoming WM_DISPATCHDATA is routed through a code-to-command map whose
 * entries carry an owner, so they can be dropped together. Unregister releases the key and marks
 * the frame closed, after which no record leaves. A decimal owner handle lets a dialog report back
 * to the window that opened it.
 */
#include "desks/common/frame/engine/DeskFrame.h"

#include "core/objects/FormRegistry.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <cstdlib>
#include <iterator>

namespace korz
{
namespace
{
std::function<WindowHandle()> &mainLookup()
{
    static std::function<WindowHandle()> lookup;
    return lookup;
}
} // namespace

DeskFrame::DeskFrame(FrameSpec spec, WindowHandle own) : spec_(std::move(spec)), own_(own) {}

DeskFrame::~DeskFrame() = default;

void DeskFrame::setMainWindow(std::function<WindowHandle()> lookup)
{
    mainLookup() = std::move(lookup);
}

WindowHandle DeskFrame::mainWindow()
{
    // With no lookup installed the main window is 0, and every send and notice is then skipped.
    return mainLookup() ? mainLookup()() : 0;
}

bool DeskFrame::Register()
{
    std::string key;
    WindowHandle h = own_;
    // The registry fills key with this window's key; an empty key means it had no free entry.
    FormRegistry(spec_.tag, frRegister, key, h);
    if (key.empty()) {
        appLog(big5("視窗登錄已滿，無法開啟視窗[tag=") + std::to_string(spec_.tag) + "]", 1);
        MessageBox(MsgKind::Error, QString::fromUtf8("已開啟的視窗過多，請先關閉部份視窗！"));
        return false;
    }
    key_ = key;
    return true;
}

void DeskFrame::Unregister()
{
    // Marked closed even when never registered, so sending stops after any Unregister.
    closed_ = true;
    if (key_.empty())
        return;
    std::string key = key_;
    WindowHandle h = own_;
    FormRegistry(0, frUnregister, key, h);
    // Clearing the key makes a second Unregister, as from the destructor after a close, a no-op.
    key_.clear();
}

std::string DeskFrame::FormID() const
{
    return formIdOfKey(key_);
}

std::string DeskFrame::Header(const std::string &funCode) const
{
    return recordHeader(funCode, key_, Clock::hhmmss());
}

bool DeskFrame::SendChildTCPData(const std::string &rec)
{
    // A window closed for good sends nothing more: its code may still run
    // after a box under which a logout closed it.
    if (closed_) {
        // Only the first 22 bytes are logged, enough for the record's start.
        appLog(big5("視窗已關閉，不予送出 ") + rec.substr(0, 22), 0);
        return false;
    }
    if (int(rec.size()) >= kRecordLimit) {
        appLog(big5("記錄過長，不予送出[") + std::to_string(rec.size()) + "] " + rec.substr(0, 22),
               1);
        return false;
    }
    const WindowHandle main = mainWindow();
    // A missing or destroyed main window fails the send without a log line.
    if (main == 0 || !IsWindow(main))
        return false;
    // Frames of the Parts form log each record, prefixed by their mark, before it is sent.
    if (spec_.sendForm == SendForm::Parts)
        WriteLog(spec_.sendMark + rec);
    // Every form is one message here: no record of 1024 bytes or more leaves.
    SendMessage(main, WM_CHILDREQUEST, cmTCPData, rec);
    return true;
}

void DeskFrame::NotifyMain(int code, const std::string &text) const
{
    const WindowHandle main = mainWindow();
    if (main != 0)
        SendMessage(main, WM_CHILDREQUEST, code, text);
}

void DeskFrame::setCommand(int code, Command command, const void *owner)
{
    // operator[] creates the entry on first use; a second setting for the same code replaces the
    // command and owner and logs a warning.
    Entry &entry = commands_[code];
    if (entry.command)
        appLog(big5("視窗命令重複設定[") + std::to_string(code) + "]", 2);
    entry.command = std::move(command);
    entry.owner = owner;
}

void DeskFrame::dropCommands(const void *owner)
{
    // A null owner drops nothing, so commands set without an owner stay for the frame's life.
    if (!owner)
        return;
    // erase returns the next iterator, which keeps the loop valid while it removes entries.
    for (auto it = commands_.begin(); it != commands_.end();)
        it = it->second.owner == owner ? commands_.erase(it) : std::next(it);
}

std::vector<int> DeskFrame::commandCodes() const
{
    std::vector<int> codes;
    for (const auto &c : commands_)
        codes.push_back(c.first);
    return codes;
}

std::intptr_t DeskFrame::ReceiveDispatchData(int code, const std::string &text)
{
    // Codes without a command answer the spec's default result; a command may overwrite it.
    std::intptr_t result = spec_.result;
    const auto it = commands_.find(code);
    if (it == commands_.end())
        return result;
    // The text is the window's own copy from here on.
    const std::string copy = text;
    // The command is run from a copy, so a command that calls setCommand or dropCommands on its
    // own code cannot destroy the function while it runs.
    const Command command = it->second.command;
    guarded("ReceiveDispatchData", [&] { command(copy, result); });
    return result;
}

void DeskFrame::FormActivate() const
{
    if (spec_.notices.activate)
        NotifyMain(cmFormActivate,
                   spec_.notices.activateCode + "," + std::to_string(spec_.notices.activateNumber));
}

void DeskFrame::FormDeactivate() const
{
    if (spec_.notices.deactivate)
        NotifyMain(cmFormDeactivate, std::to_string(own_));
}

void DeskFrame::FormClose(int tagProperty) const
{
    const FrameNotices &n = spec_.notices;
    if (n.close == FrameNotices::Close::None)
        return;
    // OwnTag uses the Tag property the form passes; otherwise the spec's fixed close code is used;
    // the text is then "code,handle".
    const std::string code =
        n.close == FrameNotices::Close::OwnTag ? std::to_string(tagProperty) : n.closeCode;
    NotifyMain(cmFormClose, code + "," + std::to_string(own_));
}

void DeskFrame::WriteLog(const std::string &text)
{
    appLog(text, 0);
}

void DeskFrame::SetOwner(const std::string &decimalHandle)
{
    char *end = nullptr;
    // The whole string must parse as a positive decimal: "12ab" and "-5" give 0, and "" gives 0
    // because strtoll reads 0 there.
    const long long h = std::strtoll(decimalHandle.c_str(), &end, 10);
    owner_ = (end && *end == '\0' && h > 0) ? WindowHandle(h) : 0;
}

bool DeskFrame::ReportToOwner(int code, const std::string &text) const
{
    // With no owner set, or one already destroyed, nothing is sent and false tells the caller.
    if (owner_ == 0 || !IsWindow(owner_))
        return false;
    SendMessage(owner_, WM_DISPATCHDATA, code, text);
    return true;
}

bool DeskFrame::SendToDialog(WindowHandle dialog, int code, const std::string &text)
{
    if (dialog == 0 || !IsWindow(dialog))
        return false;
    SendMessage(dialog, WM_DISPATCHDATA, code, text);
    return true;
}

bool DeskFrame::BringDialogToFront(WindowHandle dialog)
{
    // The request is posted, not sent, so this returns before the dialog handles it; a 0 handle
    // gives false without posting.
    return dialog != 0 && PostMessage(dialog, WM_BRINGTOFRONT, 0, 0);
}

bool SplitLayoutText(const std::string &text, std::string &file, std::string &section)
{
    // Splits at the first comma only: "a,b,c" gives file "a" and section "b,c"; without a comma
    // the outputs are left unchanged.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    file = text.substr(0, comma);
    section = text.substr(comma + 1);
    return true;
}

} // namespace korz
