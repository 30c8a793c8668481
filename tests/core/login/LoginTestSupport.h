/*
 * Test doubles for the login and dispatch tests. RecordingForm adds itself to FormRegistry under
 * its tag when built, removes itself when destroyed, and records every message it gets. FakePort
 * answers each MainWindowPort request by appending an event string, changing its menu set or
 * storing a field. Its main handle is a private Sink, so anything posted to MainHandle also lands
 * in the same events list. RecordingFileQueue and ClientObjects set korz globals for their
 * lifetime and reset them on destruction, so they must outlive any code under test that reads
 * those globals.
 */
#pragma once
// Shared pieces of the login and dispatch tests: a main window port that
// records what is asked of it, windows that record what they receive, the
// client's shared objects in a temporary base folder, and a log recorder.
#include "LogRecorder.h"
#include "TestFiles.h"
#include "core/main/MainWindowPort.h"
#include "core/main/TMainSession.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TRateIndexList.h"
#include "core/session/FileRequests.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/widgets/Form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace korztest
{

// One message as a RecordingForm saw it, with wParam narrowed to int.
struct Received {
    unsigned msg;
    int command;
    std::string text;
};

// A window that registers under a tag and records every message.
class RecordingForm : public korz::Form
{
  public:
    explicit RecordingForm(int tag)
    {
        // The tag is set before the handle is taken and registered, so the registry entry carries
        // it.
        setTag(tag);
        korz::WindowHandle h = Handle();
        // Registers with the key as it is at construction; assigning key later does not
        // re-register.
        korz::FormRegistry(tag, korz::frRegister, key, h);
    }
    ~RecordingForm() override
    {
        korz::WindowHandle h = Handle();
        // Unregisters under the current Tag(), so a tag changed after construction is looked up
        // under the new value.
        korz::FormRegistry(Tag(), korz::frUnregister, key, h);
    }
    std::intptr_t handleMessage(const korz::WindowMessage &m) override
    {
        // The message is stored before onMessage runs, so the callback already finds it at the end
        // of got.
        got.push_back({m.msg, int(m.wParam), m.text});
        if (onMessage)
            onMessage(m);
        return 0;
    }
    std::string key;
    std::vector<Received> got;
    std::function<void(const korz::WindowMessage &)> onMessage;
};

class FakePort : public korz::MainWindowPort
{
  public:
    FakePort() : handle_(std::make_unique<Sink>(*this)) {}

    korz::WindowHandle MainHandle() const override { return handle_->Handle(); }
    void QueueHostLine(const std::string &line) override { lines.push_back(line); }
    void SetDispatch(bool on) override { events.push_back(on ? "dispatch on" : "dispatch off"); }
    // A set, so enabling a name twice keeps one entry and disabling an absent name does nothing.
    void EnableMenu(const std::string &name, bool enabled) override
    {
        if (enabled)
            enabled_.insert(name);
        else
            enabled_.erase(name);
    }
    void SetMenuVisible(const std::string &name, bool visible) override
    {
        events.push_back((visible ? "show " : "hide ") + name);
    }
    void SetLoginMenu(bool enabled, const QString &caption) override
    {
        loginMenuEnabled = enabled;
        loginCaption = caption;
    }
    void ClickMenu(const std::string &name) override
    {
        events.push_back("click " + name);
        if (onClick)
            onClick(name);
    }
    void AddRateIndexItem(const std::string &parent, const std::string &caption, int tag) override
    {
        items.push_back(parent + "/" + caption + "/" + std::to_string(tag));
    }
    // DisableMenus clears the set, while EnableMenusByState only records an event and leaves the
    // set as it is.
    void DisableMenus() override { enabled_.clear(); }
    void EnableMenusByState() override { events.push_back("menus by state"); }
    // Returns only forms a test has put into children, and nullptr for any other tag.
    korz::Form *FindChildByTag(int tag) override
    {
        auto it = children.find(tag);
        return it == children.end() ? nullptr : it->second;
    }
    // Records which variant was asked for and always reports success.
    bool CloseChildForms(bool keepQuotes) override
    {
        events.push_back(keepQuotes ? "close children keep" : "close children");
        return true;
    }
    void Logout() override { events.push_back("logout"); }
    void CloseMainWindow() override { events.push_back("close main"); }
    void AppendCaption(const QString &text) override { caption += text; }
    void HideSystemLog() override { events.push_back("hide log"); }
    int ServerIndex() const override { return serverIndex; }
    bool Terminating() const override { return false; }
    std::string SessionFolder() const override { return sessionFolder; }
    void StopLoginTimer() override { events.push_back("stop login timer"); }
    void SetKeepAliveTimer(int ms) override
    {
        events.push_back("keep-alive " + std::to_string(ms));
    }
    void SetDailyTradeTimer(bool run) override
    {
        events.push_back(run ? "daily timer on" : "daily timer off");
    }
    void LoadWindowGroups(const std::string &ini) override { events.push_back("groups " + ini); }
    void PrintPrintList() override { events.push_back("print"); }
    void ShowDealPanels(const std::array<std::string, 3> &p) override { panels = p; }
    void PlayDealSound() override { events.push_back("sound"); }

    std::set<std::string> enabled() const { return enabled_; }
    // Linear search for an exact event string, so "click mnuX" does not match "click mnu".
    bool has(const std::string &event) const
    {
        for (const auto &e : events)
            if (e == event)
                return true;
        return false;
    }

    std::vector<std::string> lines, events, items;
    std::map<int, korz::Form *> children;
    bool loginMenuEnabled = false;
    QString loginCaption, caption;
    int serverIndex = 0;
    std::string sessionFolder;
    std::array<std::string, 3> panels;
    std::function<void(int code, const std::string &text)> onChildRequest;
    std::function<void(const std::string &menu)> onClick;

  private:
    struct Sink : korz::MessageReceiver {
        explicit Sink(FakePort &p) : port(p) {}
        std::intptr_t handleMessage(const korz::WindowMessage &m) override
        {
            // Messages posted to the main handle show up in events as "posted " followed by the
            // decimal wParam.
            port.events.push_back("posted " + std::to_string(m.wParam));
            return 0;
        }
        FakePort &port;
    };
    std::set<std::string> enabled_;
    std::unique_ptr<Sink> handle_;
};

// A file channel queue that records every request.
class RecordingFileQueue : public korz::FileTransferQueue
{
  public:
    // Installs itself and keeps the previous queue, which the destructor puts back; nested
    // instances must end in reverse order.
    RecordingFileQueue() { old_ = korz::setFileTransferQueue(this); }
    ~RecordingFileQueue() override { korz::setFileTransferQueue(old_); }
    void QueueDownload(const std::string &FormID, const std::string &FileCode,
                       const std::string &LocalPath, char) override
    {
        // The trailing char argument is ignored; each request is recorded as one space-separated
        // string.
        requests.push_back("down " + FormID + " " + FileCode + " " + LocalPath);
    }
    void QueueUpload(const std::string &FormID, const std::string &FileCode,
                     const std::string &LocalPath) override
    {
        requests.push_back("up " + FormID + " " + FileCode + " " + LocalPath);
    }
    std::vector<std::string> requests;

  private:
    korz::FileTransferQueue *old_;
};

// The client's shared objects over a temporary base folder ("base/").
class ClientObjects
{
  public:
    ClientObjects()
    {
        // root ends in a slash so paths such as root + "base/bin" join directly.
        root = tmp.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "base/bin"));
        folders.setProgramPath(root + "base/bin/KORZClient");
        // Built only after folders has its program path, so TplixAP sees base/bin inside the
        // temporary folder.
        ap = std::make_unique<korz::TplixAP>(folders);
        korz::plixAP = ap.get();
        korz::UserData = &user;
        korz::FraObj = &fra;
        korz::IrsObj = &irs;
        korz::ForObj = &bfor;
        korz::OptObj = &opt;
        korz::RateIndexList = &rates;
        korz::UserQuota = &quota;
    }
    // The globals are reset first, and only then are the members they point at destroyed, in
    // reverse order of declaration.
    ~ClientObjects()
    {
        korz::plixAP = nullptr;
        korz::UserData = nullptr;
        korz::FraObj = nullptr;
        korz::IrsObj = nullptr;
        korz::ForObj = nullptr;
        korz::OptObj = nullptr;
        korz::RateIndexList = nullptr;
        korz::UserQuota = nullptr;
    }
    // These read the folders from ap, so they reflect whatever TplixAP derives from the program
    // path.
    std::string sys() const { return ap->GetSystemDataDir(); }
    std::string down() const { return ap->GetDownLoadDir(); }
    std::string up() const { return ap->GetUpLoadDir(); }

    // Declared first so the temporary folder exists before the constructor body uses its path and
    // is removed last.
    QTemporaryDir tmp;
    std::string root;
    korz::AppFolders folders;
    std::unique_ptr<korz::TplixAP> ap;
    korz::TUserData user;
    korz::TFra fra;
    korz::TIrs irs;
    korz::TFor bfor;
    korz::TOpt opt;
    korz::TRateIndexList rates;
    korz::TUserQuota quota;
};

} // namespace korztest
