#pragma once
// User maintenance without widgets: the firm's users from the user file, the
// window's states and what each allows, the form's checks, the records 0593,
// 0401 and their replies, the reply timer and the first-login password
// change. The view shows what the engine holds and hands it the user's input.
#include "admin/engine/UserRecords.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

enum class UserState {
    Idle,
    Querying,
    Browsing,
    Adding,
    Modifying,
    AddSent,
    ModifySent,
    DeleteSent
};

// What the engine needs of its window.
struct UserMaintainHooks {
    std::function<void(const std::string &utf8)> info; // the information line
    std::function<void()> postQuery;                   // WM_USERQUERY
    std::function<void()> postModify;                  // WM_USERMODIFY
    std::function<void()> postCancelThenDelete;        // cmClickCancel, cmClickDelete
    std::function<void()> close;                       // the window closes
    std::function<void()> startWaitUpdate;             // tmrWaitUpdate on
    std::function<void(UserFormFocus)> focus;
    std::function<void()> changed; // state, lists or form changed
};

// The logged-in user as the window needs him.
struct UserMaintainSelf {
    std::string firm, id;
    bool manager = false, accountAdmin = false, firstLogin = false;
    // The firm may trade FRA, IRS, bond forward, bond option.
    bool firmProducts[4] = {true, true, true, true};
    bool maintains() const { return manager || accountAdmin; }
};

class UserMaintainEngine
{
  public:
    UserMaintainEngine(DeskFrame &frame, UserMaintainHooks hooks, UserMaintainSelf self,
                       int timeOutSeconds);

    // ---- the buttons and lists
    void Query();
    bool AddNew();
    bool Modify();
    void Send();
    void Delete();
    void Cancel();
    void ChooseFirm(int index);
    void ChooseUser(int index);
    // Enter in the firm list: the item of that code, or a box.
    void FindFirm(const std::string &text);

    // ---- the host and the file channel
    void ProcessRecord(const std::string &rec);
    void FileDone(const std::string &text);
    // Loads a user file (the downloaded one, or the developer item's).
    void LoadUserFile(const std::string &path);
    void WaitUpdateDone();
    void Tick() { timer_.tick(); }
    void StopTimers();

    // ---- what the view shows
    UserState state() const { return state_; }
    const std::vector<std::string> &firmItems() const { return firms_; }
    const std::vector<std::string> &userItems() const { return users_; }
    int firmIndex() const { return firmIndex_; }
    int userIndex() const { return userIndex_; }
    UserForm form;                 // the edit boxes (Big5)
    std::uint32_t rightsToday = 0; // today's check boxes
    std::uint32_t rightsNext = 0;  // next-day check boxes
    char statusNext = ' ';
    std::string number; // the shown user's number
    bool firmTypeable() const { return state_ == UserState::Adding; }
    bool listsEnabled() const;
    bool buttonEnabled(const char *name) const;
    bool buttonDown(const char *name) const;
    bool sendPanelShown() const;
    bool editable() const { return state_ == UserState::Adding || state_ == UserState::Modifying; }
    bool idEditable() const { return state_ == UserState::Adding; }
    bool statusEditable() const;
    bool nextRightEditable(std::uint32_t bit) const;
    bool firstLogin() const { return firstLogin_; }
    // An accepted change waits for the pause before the re-query.
    bool waitingUpdate() const { return waitingUpdate_; }
    const UserMaintainSelf &self() const { return self_; }
    static const char *placeholder() { return "********"; }
    bool passwordUnchanged() const { return form.password == placeholder(); }
    TickWait &timer() { return timer_; }

  private:
    void setState(UserState s);
    void clearFields();
    void show(const std::string &line);
    void fillUsers();
    UserInfo formUser() const;
    bool sendRecord(const std::string &rec);
    void expired();
    void downloadFailed(const std::string &status);
    bool targetIsManager() const { return (rightsToday & UserRight::Manager) != 0; }

    DeskFrame &frame_;
    UserMaintainHooks hooks_;
    UserMaintainSelf self_;
    int timeOut_;
    TickWait timer_;
    UserState state_ = UserState::Idle;
    std::vector<std::string> lines_;
    std::vector<std::string> firms_, users_;
    int firmIndex_ = -1, userIndex_ = -1;
    std::string awaitedFile_;
    std::string changedFirm_, changedId_;
    bool nextWasDeleted_ = false;
    bool firstLogin_ = false;
    bool waitingUpdate_ = false;
    std::string infoText_;
    FrameCommands commands_{frame_};
};

} // namespace korz
