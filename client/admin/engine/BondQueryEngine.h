#pragma once
// The bond query without widgets: the bond IDs of the bond option product
// list, the file query records around the bond file "035", the labels,
// flags and payment rows drawn from its line, and the print sheet.
#include "admin/engine/QueryTexts.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korz
{

struct BondPayment {
    std::string no, date, kind, amount; // as the grid shows them (Big5)
};

// What the window shows of one bond.
struct BondView {
    LabelTexts labels;                  // "xl..." (Big5)
    std::map<std::string, bool> checks; // "chk..." and "rdo..."
    std::vector<BondPayment> payments;
    // The grid was built from a file (else it shows one empty row).
    bool gridDrawn = false;
    bool checked(const std::string &name) const
    {
        auto it = checks.find(name);
        return it != checks.end() && it->second;
    }
};

// The bond type list: the first line whose first two characters are the
// code gives the rest of the line; empty without a match.
std::string BondTypeText(const std::vector<std::string> &typeLines, const std::string &code);
// The denominations: the non-zero fields of five characters joined with
// " ， " and "萬元" appended (Big5).
std::string DenominationText(const std::string &fields);
// Fills the view from the file's line in field order. False at the first
// field that does not convert or that the line is too short for (what was
// filled stays); typeLines null: the bond type list could not be read.
bool FillBondView(const std::string &line, const std::vector<std::string> *typeLines,
                  BondView &view);
// The print sheet of a shown bond; today "YYYY/MM/DD".
std::vector<std::string> BondPrintLines(const BondView &view, const std::string &today);

struct BondQueryHooks {
    std::function<void()> changed;
};

class BondQueryEngine
{
  public:
    BondQueryEngine(DeskFrame &frame, BondQueryHooks hooks, int timeOutSeconds);

    // The product codes of OptObj (empty without it).
    static std::vector<std::string> BondItems();

    void btnQueryClick(const std::string &comboText);
    void ProcessRecord(const std::string &rec); // cmTCPData
    void FileDone(const std::string &text);     // cmFileDone
    void TimerTimer();
    void StopTimers() { timer_.stop(); }
    // The print lines of the shown bond.
    std::vector<std::string> printLines() const;

    const BondView &view() const { return view_; }
    bool inputsEnabled() const { return inputs_; }
    bool printEnabled() const { return print_; }
    OneShotWait &timer() { return timer_; }
    static const char *caption() { return "債券資料查詢"; }

  private:
    void clearDisplay();
    void drawFile();
    void enableInputs(bool print);
    void changed();

    DeskFrame &frame_;
    BondQueryHooks hooks_;
    OneShotWait timer_;
    BondView view_;
    bool inputs_ = true;
    bool print_ = false;
    FrameCommands commands_{frame_};
};

} // namespace korz
