#pragma once
// The special tab of the dealer group window without widgets: the firm's
// suspended counterparty list of the active product, fetched from the host
// (0121, 0122, 0115 and a download) and declared to it (an upload, 0105 and
// 0106), with the reply timer whose limit comes from Connect.ini.
#include "admin/engine/GroupTabEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <string>
#include <vector>

namespace korz
{

enum class SuspendedState { Idle, Querying, Modifying };

// "Time Out" of section "Connect" of the ini file at path: "30" is written
// when it is missing or empty; a value that is not a whole number above 0
// counts as 30 (a level-1 log line says so).
int ReadConnectTimeOut(const std::string &path);

class SuspendedListEngine
{
  public:
    static constexpr int kTickMs = 1050;
    static constexpr int kTab = 3;

    SuspendedListEngine(DeskFrame &frame, GroupShared &shared, int timeOut);

    // The active product's download and upload codes.
    void SetCodes(const std::string &download, const std::string &upload);
    const std::string &downloadCode() const { return download_; }
    const std::string &uploadCode() const { return upload_; }

    // ---- the buttons and lists
    void Query();
    void Modify();
    void Cancel();
    void Declare();
    void AddSelected(const std::vector<int> &allIndices);
    void AddAll();
    void RemoveSelected(const std::vector<int> &selectedIndices);
    void RemoveAll();

    // ---- the host and the file channel
    void ProcessRecord(const std::string &rec);
    void FileDone(const std::string &status, const std::string &code);
    bool transferMark() const { return mark_; }
    void clearTransferMark() { mark_ = false; }
    // An exchange runs or the list is being changed: no product switch.
    bool busy() const { return timer_.running() || state_ == SuspendedState::Modifying; }
    TickWait &timer() { return timer_; }
    int timeOut() const { return timeOut_; }

    // ---- what the view shows
    SuspendedState state() const { return state_; }
    bool buttonEnabled(GroupButton b) const;
    bool buttonDown(GroupButton b) const;
    bool movesEnabled() const { return state_ == SuspendedState::Modifying && !uploading_; }
    bool groupBoxEnabled() const { return state_ == SuspendedState::Idle; }
    // The list being changed would declare other dealers than the list the
    // change began with (in any order) and has not gone up: closing the
    // window would lose it.
    bool listChanged() const;
    // Big5 texts.
    std::string groupText;
    std::vector<std::string> all, selected;
    std::string status;
    std::string changeTime;

  private:
    void toIdle();
    void startTimer();
    void download();
    void loadList(const std::string &path);
    bool writeUpload(const std::string &path) const;
    std::string uploadPath() const;
    std::string downloadPath() const;
    // An answer that reaches the tab while the user changes the list.
    bool editingNow(const char *what);
    void expired();
    void changed() const;

    DeskFrame &frame_;
    GroupShared &shared_;
    int timeOut_;
    TickWait timer_;
    SuspendedState state_ = SuspendedState::Idle;
    bool uploading_ = false;
    bool mark_ = false;
    std::string download_, upload_;
    std::vector<std::string> start_; // the list the change began with
};

} // namespace korz
