// The firms' trading quotas as the quota window fetches and declares them:
// each trader's nine quotas (the users' quotas, file "022", which the main
// window fetches too) and the quota each firm grants every counterparty
// dealer (file "025"), in units of 10 000 yuan, each with what remains of it
// after today's deals. Declarations come as change files ("020" traders,
// "023" dealers) on the upload notice 0105: every line is judged on its own,
// the accepted ones take effect at once, and every declaration leaves the
// user's result file ("021", "024"): every line with its verdict (an empty
// file when the notice found no upload). The
// quotas start from the sample data (quotas.csv, dealerquotas.csv) and are
// kept in korzgw's database across restarts, a trader's under the person. Every deal is held to
// them (refusal()): korzgw never lists a quota that a deal went beyond.
#ifndef KORZGW_QUOTABOOK_H
#define KORZGW_QUOTABOOK_H

#include "exchange/UploadNotices.h"
#include "exchange/markets/DealFile.h"
#include "stores/CsvTable.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayData.h"
#include "stores/GatewayIo.h"
#include "stores/KeptTables.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

namespace QuotaError
{
// Neither the company-manager nor the risk-officer right: "權限不足，無法申報交易額度".
const char *const NoRight = "0004";
// The quotas could not be kept: "主機資料庫錯誤".
const char *const NotKept = "9002";
// A deal beyond what is left of the asking trader's own quota: "超過交易額度".
const char *const Beyond = "0010";
// Beyond what is left of the other trader's, or of the quota either firm
// grants the other: "交易對手額度不足".
const char *const BeyondCounterparty = "0045";
} // namespace QuotaError

// A line's verdict in a result file (after a blank): accepted, no trader of
// the firm or no counterparty firm, a quota that is not twelve digits, a
// quota below what today's deals used; and of a declaration refused as a
// whole: the user may not declare, the quotas could not be kept.
namespace QuotaVerdict
{
const char *const Accepted = "00";
const char *const Unknown = "01";
const char *const NotDigits = "02";
const char *const BelowUse = "03";
const char *const NoRight = "04";
const char *const NotKept = "05";
} // namespace QuotaVerdict

class QuotaBook
{
  public:
    static constexpr size_t kQuotas = kQuotaCount;
    using Quotas = std::array<long long, kQuotas>;
    using Log = std::function<void(const std::string &)>;

    // kept: korzgw's database, where every declaration is committed before
    // it is answered (none keeps nothing). The logic and the deals must
    // outlive this one.
    QuotaBook(ExchangeLogic &logic, const DealFile &deals, KeptTables *kept, Log log = {});

    // The dealer quotas from where the start takes them: the database's, an
    // older store's kept table (else the sample's), the sample's (none for
    // an empty name); the trader quotas the users hold already, but an
    // older store's kept table of them, whose rows go to the person owner
    // gives for the ID. False with a reason for a file it cannot read or
    // that names an unknown firm or user.
    using Owner = std::function<GatewayUser *(const std::string &id)>;
    bool load(const std::string &sampleDealerFile, const KeptSource &source, const Owner &owner,
              std::string &error);
    // The dealer quotas to the database made at this start.
    void keptState(KeptState &state) const;
    // The files in the catalog and the change files' checks.
    void install(FileCatalog &catalog, UploadNotices &notices);

    // The quota a firm grants a counterparty (zeros when none).
    Quotas dealerQuotas(const std::string &firm, const std::string &dealer) const;
    // What today's deals between the two firms used of each quota.
    Quotas dealerUse(const std::string &firm, const std::string &dealer) const;
    // Why the desk's deal would go beyond a quota, the user who asks for it
    // named (empty: a firm korzgw plays): QuotaError::Beyond for his own
    // trader quota, BeyondCounterparty for the other party's or for the
    // quota either firm grants the other; the reason in words. Empty: it
    // stays within them all, or the market keeps no quotas (a test's own
    // firms without a quota file).
    std::string refusal(const DealDesk &desk, const Deal &deal, const std::string &asker,
                        std::string &why) const;
    // The dealer file "025" of a firm: 223 bytes a line, CR LF.
    std::string dealerFile(const std::string &firm) const;
    // The result file of the user's last declaration ("021", "024"); empty
    // when none.
    std::string resultFile(const std::string &user, bool dealers) const;
    // A removed user's result files: no later user of his ID gets them.
    void forgetResults(const std::string &user);

    UploadVerdict declareTraders(const GatewayUser &user, const std::string &bytes);
    UploadVerdict declareDealers(const GatewayUser &user, const std::string &bytes);

  private:
    struct Line {
        std::string key; // the line's leading fields as uploaded
        Quotas quotas{}; // as read (what is readable)
        Quotas used{};
        std::string verdict; // QuotaVerdict
    };
    UploadVerdict declare(const GatewayUser &user, const std::string &bytes, bool dealers);
    bool mayDeclare(const GatewayUser &user) const;
    // An older store's or the sample's table of quotas.
    bool readDealers(const CsvTable &t, std::string &error);
    bool readTraders(const CsvTable &t, const Owner &owner, std::string &error);
    // What is left of the user's quota; false for no such user.
    bool traderLeft(const std::string &user, size_t quota, long long &left) const;

    ExchangeLogic &logic_;
    const DealFile &deals_;
    KeptTables *kept_;
    Log log_;
    // By firm and counterparty.
    std::map<std::pair<std::string, std::string>, Quotas> dealers_;
    // The last result file by user, traders and dealers.
    std::map<std::string, std::string> traderResults_, dealerResults_;
    // Whether the market has quotas: a dealer quota file was read or quotas
    // were declared.
    bool keeps_ = false;
};

} // namespace korzgw

#endif
