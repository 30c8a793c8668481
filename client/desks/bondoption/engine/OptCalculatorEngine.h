#pragma once
// The bond option calculator without widgets: the bond's parameters (0403,
// reply 0404), the premiums at up to three strikes (0405, 0406) and the
// implied volatility of a premium (0415, 0416), one request at a time under
// the reply limit, and the strike field's rule on leaving. The window
// computes nothing: every figure is the host's.
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <array>
#include <functional>
#include <map>
#include <string>

namespace korz
{

// What the dealer typed (texts of the edits, dates yyyymmdd).
struct OptCalcInputs {
    std::string bond, trade, expiry, noRisk, rate, volatility;
    std::array<std::string, 3> strikes;
    std::string strikeRate, premium;
    bool call = true;
};

// The calculator's records as the layouts must have them.
LayoutRows OptCalcLayoutRows();

// A rate of the requests: FormatDecimal with 3 and 4 digits. False when that
// is not eight characters of digits around the point ("1234.567", "-0.5"):
// sent, it would be read as another rate.
bool OptRateField(const std::string &text, std::string &out);
// A strike: six blanks for a blank field, else FormatDecimal with 3 and 2
// digits as it comes (the host judges it).
std::string OptStrikeField(const std::string &text);
// The strike field on leaving: true when the focus may go; text is then the
// field's new text (blank kept, a number above -99.991 and below 999.991 as
// "0.00").
bool OptStrikeExit(std::string &text);

struct OptCalcHooks {
    std::function<void()> changed;
};

class OptCalculatorEngine
{
  public:
    enum class Page { Premium, Implied };
    enum class Focus { None, BondID, Volatility, StrikeRate };

    OptCalculatorEngine(DeskFrame &frame, OptCalcHooks hooks, int timeOutSeconds);

    // The product codes of OptObj (empty without it).
    static std::vector<std::string> BondItems();
    static const char *caption() { return "債券選擇權計算器"; }

    // Leaving the bond list: an empty choice keeps the focus there (false),
    // else the results are emptied and 0403 goes out.
    bool ChooseBond(const std::string &text);
    // "計算" on the active page; false when a rate was refused (its box shown)
    // or nothing took the record.
    bool Calculate(Page page, const OptCalcInputs &in);
    void ProcessRecord(const std::string &rec); // cmTCPData
    void TimerTimer();
    void StopTimers() { timer_.stop(); }

    bool busy() const { return busy_; }
    bool expiryRed() const { return expiryRed_; }
    // The labels the window shows by component name (UTF-8): the "lbl"
    // labels and ImpliedVolatilityLabel. A name missing reads as empty.
    const std::string &text(const std::string &name) const;
    // What a reply writes into an edit (the rates after 0404, the strikes
    // after 0406 and "清空輸入"), by component name, until the window takes it:
    // written once, so the dealer's own typing stays what the next request
    // sends. A name missing reads as empty.
    const std::string &edit(const std::string &name) const;
    std::map<std::string, std::string> takeEdits();
    // Where the last refusal sends the focus (once).
    Focus takeFocus();
    // "清空輸入" of a page: its results "--".
    void Clean(Page page);
    OneShotWait &timer() { return timer_; }

  private:
    void clearResults();
    void endWait();
    void changed();
    bool send(const std::string &rec);
    // A code other than "0000" and "0001": the error text of the box.
    bool refused(const std::string &rec, const char *funCode, std::string &box);
    void showRefusal(const std::string &box);
    void setDates(const std::string &rec);
    void priced(const std::string &rec);
    void implied(const std::string &rec);

    DeskFrame &frame_;
    OptCalcHooks hooks_;
    OneShotWait timer_;
    bool busy_ = false;
    bool expiryRed_ = false;
    Focus focus_ = Focus::None;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::string> edits_;
    FrameCommands commands_{frame_};
};

} // namespace korz
