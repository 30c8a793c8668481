#include "desks/bondforward/engine/ForMarketProfile.h"

#include "core/products/TFor.h"
#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desktables/BondforwardMarket.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
// The terms in weeks as the records write them, one group each.
const char *const kTerms[] = {"01", "02", "03", "04"};
constexpr size_t kBondBytes = 7;
} // namespace

const MarketBoardProfile &ForMarketProfile()
{
    static const MarketBoardProfile p = [] {
        MarketBoardProfile q(3, {"BondID"}, "QuoteSet", "");
        desktables::bondforwardMarket(q);
        // A term outside one to four weeks has no group: its line is skipped.
        q.groupOf = [](const std::string &field) {
            for (int g = 0; g < 4; ++g)
                if (field == kTerms[g])
                    return g;
            return -1;
        };
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            const std::string bond = keys.empty() ? std::string() : trimText(keys.front());
            if (bond.empty())
                return false;
            cells = {bond};
            return true;
        };
        q.detailBody = [fields = q.records.detailQuery, length = layout::length(q.detailCode)](
                           const MarketKeyCells &cells, const std::string &, int group,
                           std::string &body) {
            const std::string bond = cells.empty() ? std::string() : trimText(cells.front());
            // A bond longer than its field would be cut: refused.
            if (bond.empty() || bond.size() > kBondBytes || group < 0 || group > 3 ||
                fields.size() != 2)
                return false;
            RecordWriter w(length);
            w.text(fields[0], bond + std::string(kBondBytes - bond.size(), ' '));
            w.text(fields[1], kTerms[group]);
            body = w.record().substr(size_t(kHeaderLength));
            return w.ok();
        };
        // The button gives the term's digit, the file and the broadcast its two digits.
        q.detailCaption = [](const std::string &, const std::string &bond,
                             const std::string &term) {
            return bond + big5("  契約期限︰") + term + big5("週");
        };
        q.unitVolume = [](int) { return ForObj ? ForObj->UnitValue / 10000.0 : 0.0; };
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
