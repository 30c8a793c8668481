#pragma once
// The quote range window without widgets: the firms' company ranges of the
// host (0409 / 0410), one firm's change sent by a company manager (0407 /
// 0408), the user's personal ranges in the product objects and in Group.ini,
// the fields with their change marks, the status line and the two reply
// waits counted in one-second ticks.
#include "admin/engine/BpRangeRecords.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

struct BpRangeHooks {
    std::function<void()> changed; // fields, marks, firm box or status line
    std::function<void()> close;   // the window closes
};

// The logged-in user as the window needs him.
struct BpRangeSelf {
    bool manager = false;
    std::string userName; // Big5
};

class BpRangeEngine
{
  public:
    BpRangeEngine(DeskFrame &frame, BpRangeHooks hooks, BpRangeSelf self);

    // The personal fields from the product objects, then the 0409 query.
    void Open();
    // cmTCPData: 0410 the list, 0408 the set reply, anything else shown.
    void ProcessRecord(const std::string &rec);

    // The firm box's text changed (chosen or typed).
    void ChooseFirm(const std::string &boxText);
    // A field's text as the user changed it: marked as changed.
    void EditCompany(int product, const std::string &text);
    void EditPersonal(int product, const std::string &text);
    // Enter in a field, and the focus leaving it.
    void EnterCompany(int product);
    void LeaveCompany(int product);
    void EnterPersonal(int product);
    void LeavePersonal(int product);

    // "設定": the 0407 of the firm box's firm, manager only. False when
    // nothing was sent (no right, or a field that is no range: a box says so).
    bool btSetClick();
    // "個人設定": the personal fields into the product objects and Group.ini.
    void btPerSetClick();
    // "個人設定" when a personal field changed (as closing does).
    void StorePersonal();
    // Closing: saves and sends what changed. False keeps the window open
    // (a company field that cannot be sent); never while the main window
    // closes every window.
    bool FormClose(bool mainClosing);
    void StopTimers();

    // The test buttons' records, as if the host had sent them.
    static std::string TestListRecord();
    std::string TestSetRecord() const;

    const std::vector<std::string> &firmItems() const { return firms_; } // Big5
    bool firmEnabled() const { return firmEnabled_; }
    const std::string &firmText() const { return firmText_; }
    const RangeTexts &company() const { return company_; }
    const RangeTexts &personal() const { return personal_; }
    bool companyChanged(int p) const { return companyMark_[size_t(p)]; }
    bool personalChanged(int p) const { return personalMark_[size_t(p)]; }
    bool companyReadOnly() const { return companyReadOnly_; }
    // The company ranges a manager changed to other than the host holds and
    // that are not on their way to it: "遠期利率[FRA]=5" each (Big5); none
    // when nothing waits. A range typed back to the host's is none.
    std::vector<std::string> UnsentCompany() const;
    const std::string &status() const { return status_; } // Big5
    const std::vector<std::string> &rangeList() const { return list_; }
    const std::string &pending() const { return pending_; }
    const BpRangeSelf &self() const { return self_; }
    TickWait &queryTimer() { return queryTimer_; }
    TickWait &setTimer() { return setTimer_; }

    static const char *caption() { return "報價範圍設定"; }
    // "遠期利率[FRA]" ... and "bp" or "%" (UTF-8).
    static const char *productCaption(int product);
    static const char *unit(int product);

  private:
    void rangeList(const std::string &rec);
    void setReply(const std::string &rec);
    // The host's entry of the firm with this 4-character code, else null.
    const std::string *hostEntry(const std::string &code) const;
    // The company fields as ranges; false with the first product whose
    // field is no range from 0 to 999.
    bool companyRanges(std::array<int, kRangeProducts> &out, int &bad) const;
    void sendCompany(const std::array<int, kRangeProducts> &ranges);
    void changed();
    std::weak_ptr<int> life() const { return life_; }

    DeskFrame &frame_;
    BpRangeHooks hooks_;
    BpRangeSelf self_;
    TickWait queryTimer_, setTimer_;
    std::vector<std::string> firms_;
    std::vector<std::string> list_; // 16-byte entries, sorted
    std::string firmText_;
    bool firmEnabled_ = true;
    RangeTexts company_{"0", "0", "0", "0"};
    RangeTexts personal_{"0", "0", "0", "0"};
    std::array<bool, kRangeProducts> companyMark_{};
    std::array<bool, kRangeProducts> personalMark_{};
    bool companyReadOnly_ = false;
    std::string status_;
    std::string pending_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    FrameCommands commands_{frame_};
};

} // namespace korz
