#pragma once
// The frame every desk and administration window follows, without widgets:
// registration under a key, the header of its records, the three ways a
// record goes to the main window, the dispatch of WM_DISPATCHDATA by the
// window's command table, the notices to the main window, log lines with
// their direction marks and the links between an owner and its dialogs.
// A window states its part of the frame as data (FrameSpec) and its commands
// as a table; the view (desks/common/frame/TDeskForm) hands the messages in.
#include "platform/WindowHandles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korz
{

// How a window hands a record to the main window.
enum class SendForm {
    Buffer, // copied into a buffer of the window, one message
    Whole,  // the record's own text, one message
    Parts,  // logged with the send prefix first, then sent in parts of 1024
};

// A notice text is its code, "," and a number.
struct FrameNotices {
    bool activate = false;    // cmFormActivate from FormActivate
    std::string activateCode; // e.g. "11"
    int activateNumber = 0;   // 100 in the trade windows, else 0
    bool deactivate = false;  // cmFormDeactivate with the handle in decimal
    enum class Close { None, Code, OwnTag } close = Close::None;
    std::string closeCode; // with Close::Code
};

struct FrameSpec {
    int tag = 0;
    FrameNotices notices;
    SendForm sendForm = SendForm::Whole;
    std::string sendMark;     // the log prefix of SendForm::Parts ("C->S(I)")
    std::intptr_t result = 0; // ReceiveDispatchData's usual result
};

class DeskFrame
{
  public:
    // What the window does for a command code: the text (empty when the
    // message carried none) and whether it carried one. The result replaces
    // the usual one when set.
    using Command = std::function<void(const std::string &text, std::intptr_t &result)>;

    DeskFrame(FrameSpec spec, WindowHandle own);
    ~DeskFrame();
    DeskFrame(const DeskFrame &) = delete;
    DeskFrame &operator=(const DeskFrame &) = delete;

    // The main window that records and notices go to (its handle, looked up
    // at each use; the view sets Form::mainForm()).
    static void setMainWindow(std::function<WindowHandle()> lookup);
    static WindowHandle mainWindow();

    // Registers with the FrameSpec's registry tag. False when the registry is full: an
    // error box says so, a level-1 log line is written and the window must
    // not open (it would share a key with an open window).
    bool Register();
    // Removes the entry (also when never registered: nothing happens). The
    // window is closed for good: it sends no more records.
    void Unregister();
    bool registered() const { return !key_.empty(); }
    const std::string &Key() const { return key_; }
    WindowHandle Handle() const { return own_; }
    const FrameSpec &spec() const { return spec_; }

    // "0000" + key, and the 22-byte header of a record sent now.
    std::string FormID() const;
    std::string Header(const std::string &funCode) const;

    // Hands a record to the main window (cmTCPData) in the window's form.
    // A record of 1024 bytes or more is refused and logged (level 1), never
    // split into broken records; false then, when the window is closed for
    // good (logged), or when nothing took it.
    bool SendChildTCPData(const std::string &rec);
    // WM_CHILDREQUEST to the main window with a code and a text (copied).
    void NotifyMain(int code, const std::string &text) const;

    // The command table: codes the window handles; others are ignored. A
    // code has one command: the engine sets those it answers without widgets
    // (through FrameCommands, as their owner), the view only the rest. Setting
    // a code again replaces it and is logged at level 2.
    void setCommand(int code, Command command, const void *owner = nullptr);
    // Removes the commands the owner set.
    void dropCommands(const void *owner);
    bool handles(int code) const { return commands_.count(code) != 0; }
    std::vector<int> commandCodes() const;
    // WM_DISPATCHDATA: the text is copied, the code's command runs inside the
    // event-loop boundary; the FrameSpec's result unless the command set another.
    std::intptr_t ReceiveDispatchData(int code, const std::string &text);

    // The notices the window's FrameSpec names (nothing for the others).
    void FormActivate() const;
    void FormDeactivate() const;
    // After Unregister, when the window really closes; tagProperty is its
    // Tag property (the quote windows' close code).
    void FormClose(int tagProperty) const;

    // A line in the message log at level 0.
    static void WriteLog(const std::string &text);

    // Dialog links. A dialog keeps its owner, handed over as decimal text.
    void SetOwner(const std::string &decimalHandle);
    void SetOwner(WindowHandle owner) { owner_ = owner; }
    WindowHandle Owner() const { return owner_; }
    // WM_DISPATCHDATA to the owner (cmConfirmSend, cmDialogReply); false
    // without a live owner.
    bool ReportToOwner(int code, const std::string &text) const;
    // The owner to an open dialog: WM_DISPATCHDATA (cmDialogReply,
    // cmInquiryConfirm), or WM_BRINGTOFRONT posted instead of a second dialog.
    static bool SendToDialog(WindowHandle dialog, int code, const std::string &text);
    static bool BringDialogToFront(WindowHandle dialog);

  private:
    FrameSpec spec_;
    WindowHandle own_;
    WindowHandle owner_ = 0;
    std::string key_;
    bool closed_ = false;
    struct Entry {
        Command command;
        const void *owner = nullptr;
    };
    std::map<int, Entry> commands_;
};

// cmLoadLayout / cmSaveLayout: "file,section" split at the first comma.
// False for a text without a comma (file and section then unchanged).
bool SplitLayoutText(const std::string &text, std::string &file, std::string &section);

// The direction and window marks of the log lines of record traffic.
namespace LogMark
{
const char *const SentInquiry = "C->S(I)";
const char *const ReceivedInquiry = "S->C(I)";
const char *const SentAnswer = "C->S(IC)";
const char *const ReceivedAnswer = "S->C(IC)";
const char *const SentInquiryConfirm = "C->S(CI)";
const char *const ReceivedInquiryConfirm = "S->C(CI)";
const char *const SentTradeConfirm = "C->S(CTrad)";
const char *const ReceivedTrade = "S->C(Trade)";
} // namespace LogMark

} // namespace korz
