#pragma once
// The dealer group window without widgets: the four products and the
// product switch, the three group tabs and the special tab (the firm's
// suspended counterparty list), the tab last acted on, the reload of the
// product objects' groups from Group.ini, and the dispatch of the records
// and file completions that reach the window.
#include "admin/engine/GroupTabEngine.h"
#include "admin/engine/SuspendedListEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

class BrokerGroupEngine
{
  public:
    static constexpr int kProducts = 4;
    static constexpr int kTabs = 4;

    // timeOut: the reply limit of the special tab (ReadConnectTimeOut).
    BrokerGroupEngine(DeskFrame &frame, std::function<void()> changed, int timeOut);

    // The opening after the window registered: the groups of every product
    // loaded, every tab idle, FRA chosen as if its panel had been clicked.
    void Open();

    // ---- the products: FRA, IRS, bond forward, bond option
    static const char *panelCaption(int product); // UTF-8
    int activeProduct() const { return active_; }
    // A panel click; only logged while the special tab exchanges or changes
    // its list.
    void ProductClick(int product);

    // ---- the tabs (0 quote, 1 inquiry, 2 no-inquiry, 3 special)
    GroupTabEngine &tab(int i) { return tabs_[size_t(i)]; }
    const GroupTabEngine &tab(int i) const { return tabs_[size_t(i)]; }
    SuspendedListEngine &special() { return special_; }
    const SuspendedListEngine &special() const { return special_; }
    // A tab became the shown one: its group (or list) shows.
    void ChangeTab(int tab);
    int lastActed() const { return lastActed_; }

    // ---- what reaches the window
    void ProcessRecord(const std::string &rec); // cmTCPData
    void FileDone(const std::string &text);     // cmFileDone

    // Copy (lines ended by CR alone; empty on the special tab) and print
    // lines of a tab (none on the special tab).
    std::string CopyText(int tab) const;
    std::vector<std::string> PrintLines(int tab) const;

  private:
    void loadAllGroups();
    void reload();
    void declared();

    DeskFrame &frame_;
    GroupShared shared_;
    std::array<GroupTabEngine, 3> tabs_;
    SuspendedListEngine special_;
    int active_ = -1;
    int lastActed_ = 0;
    FrameCommands commands_{frame_};
};

} // namespace korz
