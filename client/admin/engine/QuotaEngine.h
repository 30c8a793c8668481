#pragma once
// The trading quota window without widgets: its two pages (the firm's
// traders and the counterparty dealers), the query of their files through
// the file query records with the window's own FormID mark, the declaration
// of changed quotas as change files with the host's verdict line by line,
// the two reply waits and the blinking declare button, export, import and
// print, and the developer's test items.
#include "admin/engine/QuotaPage.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"
#include "platform/Timer.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korz
{

enum class QuotaButton { Query, Apply, Import, Export, Print };

struct QuotaHooks {
    std::function<void()> changed;              // buttons, the information line, the blink
    std::function<void(int page)> cellsChanged; // a grid's cells and colours
    std::function<void(int page)> loaded;       // a grid was loaded from its file
    std::function<void(int page, int col, int row)> gotoCell;
    std::function<void(int page)> showPage; // make the page the active one
    std::function<void()> close;            // the window closes
    // File names (local encoding); empty: cancelled.
    std::function<std::string()> saveName;
    std::function<std::string()> openName;
    std::function<void(const std::vector<std::string> &lines)> print;
};

// The developer's test items: fixed texts fed to the window's own handlers.
enum class QuotaTestFeed { PageControl, Record, FileDone };
struct QuotaTestItem {
    const char *caption; // UTF-8
    const char *text;
    QuotaTestFeed feed;
};

class QuotaEngine
{
  public:
    static constexpr int kTraderPage = 0;
    static constexpr int kDealerPage = 1;
    // The 31st tick of a reply wait gives up.
    static constexpr int kWaitTicks = 31;
    static constexpr int kBlinkMs = 500;

    // mayDeclare: the user has the manager or the risk-officer right.
    QuotaEngine(DeskFrame &frame, QuotaHooks hooks, bool mayDeclare);
    ~QuotaEngine();
    QuotaEngine(const QuotaEngine &) = delete;
    QuotaEngine &operator=(const QuotaEngine &) = delete;

    QuotaPage &page(int p) { return *pages_[size_t(p == kDealerPage)]; }
    const QuotaPage &page(int p) const { return *pages_[size_t(p == kDealerPage)]; }
    int activePage() const { return active_; }

    // ---- the buttons
    void Query();
    // "申報" once no editor is open: the active page's current cell and the
    // text its grid holds.
    void Declare(int col, int row, const std::string &text);
    void btnExportClick();
    void btnImportClick();
    void btnPrintClick();

    // ---- the grids
    bool cellEditable(int p, int col, int row) const;
    bool ValidateEdit(int p, const std::string &text) const { return page(p).ValidEdit(text); }
    void BeforeEdit(int p, int col, int row);
    void AfterEdit(int p, int col, int row, const std::string &text);
    void SelectCell(int p, int col, int row);
    bool gridEditable(int p) const;

    // ---- the page control
    // False while changes wait for a declaration: the active page is shown
    // again, then the page's message.
    bool CanLeavePage() const;
    void SetActivePage(int p);

    // ---- records and files (cmTCPData, cmFileDone)
    void ProcessRecord(const std::string &rec);
    void FileDone(const std::string &text);
    const std::deque<int> &queue() const { return queue_; }
    bool inFlight() const { return inFlight_; }

    // ---- timers
    TickWait &tmrQuery() { return tmrQuery_; }
    TickWait &tmrUpload() { return tmrUpload_; }
    bool blinking() const { return tmrApply_.Enabled(); }
    void tmrApplyTimer();
    void StopTimers();

    // ---- what the view shows
    bool buttonEnabled(QuotaButton b) const;
    bool busy() const { return busy_; }
    bool mayDeclare() const { return mayDeclare_; }
    // The declare button shows its red picture.
    bool applyRed() const { return applyTag_ == 1; }
    const std::string &info() const { return info_; } // Big5

    // ---- what closing would lose (Big5): "額度已變更！尚未申報" while
    // quotas other than the loaded ones wait (else empty), and each page's
    // rows holding them
    std::string PendingHeadline() const;
    std::string PendingChanges() const;
    // The page holds a quota other than the loaded one, not declared.
    bool pending(int page) const;

    // ---- the test items (the view asks whether the test menu is enabled)
    static const std::vector<QuotaTestItem> &TestItems();
    // Asks, then feeds the item's text; the page control item is the view's.
    void RunTestItem(size_t item);

  private:
    void changed();
    void cellsChanged(int p);
    void SendQuotaQuery();
    void endExchange();
    void acknowledgement(const std::string &rec);
    void fileReady(const std::string &rec);
    void uploadResult(const std::string &rec);
    void loadPage(int p, const std::string &path);
    void showResult(int p, const std::string &path);
    bool upload(int p);
    void startBlink();
    void stopBlink();
    int pageOfUpload(const std::string &code) const;
    int pageOfDownload(const std::string &code, bool result) const;
    bool anyChange() const { return page(kTraderPage).changed() || page(kDealerPage).changed(); }

    DeskFrame &frame_;
    QuotaHooks hooks_;
    bool mayDeclare_;
    std::array<std::unique_ptr<QuotaPage>, 2> pages_;
    int active_ = kTraderPage;
    std::deque<int> queue_; // FQueryServerQueue
    bool inFlight_ = false;
    // The downloads asked for and not yet finished: a file that comes after
    // its exchange was given up is not loaded over the user's edits.
    std::set<std::string> downloading_;
    bool busy_ = false;
    TickWait tmrQuery_;
    TickWait tmrUpload_;
    Timer tmrApply_;
    int applyTag_ = 0;
    std::string info_;
    // Per page, the cell where the last edit began (-1: none).
    std::array<int, 2> lastEditCol_{{-1, -1}};
    std::array<int, 2> lastEditRow_{{-1, -1}};
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    FrameCommands commands_{frame_};
};

} // namespace korz
