#pragma once
// The dealer query without widgets: the dealer list of the combo box, the
// request 0411, the labels of the reply 0412 and the one-shot reply limit.
#include "admin/engine/QueryTexts.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

namespace BrokerField
{
constexpr RecordField Code{"BrokerID", 23, 4}; // 0411 and 0412
constexpr RecordField Name{"FirmName", 34, 16};
constexpr RecordField EName{"FirmEName", 50, 20};
constexpr RecordField TaxID{"FirmTaxID", 70, 10};
constexpr RecordField Addr{"FirmAddress", 80, 60};
constexpr RecordField BusinessType{"FirmBusinessType", 140, 1};
constexpr RecordField TelArea{"FirmTelArea", 141, 3};
constexpr RecordField Tel{"FirmTel", 144, 8};
constexpr RecordField ContactPerson{"ContactPerson", 152, 10};
constexpr RecordField CPTelArea{"ContactTelArea", 162, 3};
constexpr RecordField CPTel{"ContactTel", 165, 8};
constexpr RecordField CPext{"ContactExt", 173, 6};
constexpr RecordField CAddr{"ContactAddress", 179, 60};
constexpr RecordField StartDate{"FirmOpened", 239, 8};
constexpr RecordField EndDate{"FirmClosed", 247, 8};
constexpr RecordField Status{"FirmStatus", 255, 1};
// The product blocks of FRA, IRS, bond forward and bond option.
constexpr RecordField Terms[4] = {
    {"FraTerms", 256, 18}, {"IrsTerms", 274, 18}, {"ForTerms", 292, 18}, {"OptTerms", 310, 18}};
} // namespace BrokerField

constexpr int kBrokerRequestLength = 26; // 0411
constexpr int kBrokerReplyLength = 327;  // 0412

// The names of one product's components on the two group boxes.
struct BrokerProductNames {
    const char *box;      // in grp1
    const char *contract; // "簽約交易商："
    const char *limit;    // "交易限額："
    const char *box2;     // in Grp3
    const char *mayTrade; // "是否可承作："
    const char *range;    // "報價範圍："
    const char *entity;   // "是否為營業人："
};
// FRA, IRS, bond forward, bond option.
const BrokerProductNames (&brokerProducts())[4];

// What the window shows of a reply.
struct BrokerView {
    LabelTexts labels;                 // Big5
    std::map<std::string, bool> boxes; // product boxes enabled
    bool advanced = false;             // Grp3 shown
};

// The combo items: each dealer line "code=name" with "=" replaced by " - ".
std::vector<std::string> BrokerItems(const std::vector<std::string> &brokerList);
// The trimmed text before the first " - "; empty without one.
std::string BrokerCodeOf(const std::string &comboText);
// A 0411 for the code (blank-padded; refused, empty, when it does not fit).
std::string BrokerRequestRecord(const std::string &FormID, const std::string &hhmmss,
                                const std::string &code);
// The limit field in tenths of 億元 in its shortest decimal form ("5678.9");
// false when it is not a whole number.
bool BrokerLimitText(const std::string &field, std::string &out);
// Fills the labels of a found dealer's 0412 (at least 327 bytes). The
// advanced group: false with the error text when its dates do not convert,
// the labels filled before the failure kept.
bool FillBrokerView(const std::string &rec, BrokerView &view, std::string &error);
// Every record field of the dealer query, by function code.
LayoutRows BrokerRecordLayoutRows();

struct BrokerQueryHooks {
    std::function<void()> changed; // labels, inputs or the advanced group
};

class BrokerQueryEngine
{
  public:
    BrokerQueryEngine(DeskFrame &frame, BrokerQueryHooks hooks, int timeOutSeconds);

    // "查詢": the combo's text.
    void Query(const std::string &comboText);
    // cmTCPData: 0412 is shown, everything else ignored.
    void ProcessRecord(const std::string &rec);
    // The reply limit passed (tests, and the timer itself).
    void TimerTimer();
    void StopTimers() { timer_.stop(); }

    const BrokerView &view() const { return view_; }
    bool inputsEnabled() const { return inputs_; }
    OneShotWait &timer() { return timer_; }
    static const char *caption() { return "證券商資料查詢"; }

  private:
    void clearLabels();
    void changed();

    DeskFrame &frame_;
    BrokerQueryHooks hooks_;
    OneShotWait timer_;
    BrokerView view_;
    bool inputs_ = true;
    FrameCommands commands_{frame_};
};

} // namespace korz
