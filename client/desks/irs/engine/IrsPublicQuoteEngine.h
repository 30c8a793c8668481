#pragma once
// The IRS public quote display without widgets: the tenor selector, the six
// price levels of one tenor and rate index in the 3億 and 5億 quote sets as
// IrsObj's public book holds them, their refresh on a public quote broadcast
// (0543) of the shown tenor and index, the boxes of a refused record or
// download, the tenor kept in a window group (PAR0), and the emptying the
// main window asks for before it closes the display.
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "platform/MessageBox.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

// One price level of a quote set: the buy and the sell price as cut from the
// depth line (8 bytes each, blank without a price).
struct TPublicPrice {
    std::string buy, sell;
};

struct PublicQuoteHooks {
    // Something shown changed.
    std::function<void()> changed;
    // The rate index name the main window wrote into FutherContentLbl (Big5).
    std::function<std::string()> indexName;
};

class IrsPublicQuoteEngine
{
  public:
    using Grid = std::vector<std::vector<std::string>>;

    IrsPublicQuoteEngine(DeskFrame &frame, PublicQuoteHooks hooks);

    // The selector's items ("請選擇" and IrsObj's tenors), item 0 chosen.
    void FormCreate();
    // The selector changed (also the refresh of the shown tenor).
    void YearCMBChange(int index);
    void ProcessTcpData(const std::string &rec);
    void FileDone(const std::string &text);
    // cmLoadLayout / cmSaveLayout ("file,section").
    void LoadTenorChoice(const std::string &text);
    void SaveTenorChoice(const std::string &text) const;
    // Back to "請選擇": grids of two rows, the price lists empty.
    void CleanFormContent();

    // A price as the grids show it: its value in the shortest general form
    // ("." for the point whatever the locale); "--" for a blank one.
    static std::string FormatBSPrice(const std::string &price);

    // What the view shows (Big5): the selector and the two grids, row 0 the
    // titles.
    const std::vector<std::string> &tenorItems() const { return items_; }
    int tenorIndex() const { return chosen_; }
    const Grid &grid3e() const { return grid3e_; }
    const Grid &grid5e() const { return grid5e_; }
    const std::vector<TPublicPrice> &prices3e() const { return prices3e_; }
    const std::vector<TPublicPrice> &prices5e() const { return prices5e_; }

    // The fields the display reads of the public quote broadcast.
    static LayoutRows layoutRows();

  private:
    void changed();
    void refresh();
    void processPublicQuote(const std::string &rec);
    void showPublicPrices();
    void box(MsgKind kind, const QString &text) const;

    DeskFrame &frame_;
    PublicQuoteHooks hooks_;
    std::vector<std::string> items_;
    int chosen_ = 0;
    std::vector<TPublicPrice> prices3e_, prices5e_;
    Grid grid3e_, grid5e_;
    FrameCommands commands_{frame_};
};

} // namespace korz
