#include "exchange/ExchangeAssembly.h"

#include "exchange/AdminQueries.h"
#include "exchange/Announcements.h"
#include "exchange/BondSpotMarket.h"
#include "exchange/CompanyRanges.h"
#include "exchange/FileFlows.h"
#include "exchange/QuotaBook.h"
#include "exchange/Reports.h"
#include "exchange/SuspendedLists.h"
#include "exchange/UploadNotices.h"
#include "exchange/UserAdmin.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiryAnswers.h"
#include "exchange/markets/FraControlVerbs.h"
#include "exchange/markets/FraInquiries.h"
#include "exchange/markets/FraMarket.h"
#include "exchange/markets/InquiryVerbs.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/IrsInquiries.h"
#include "exchange/markets/IrsMarket.h"
#include "exchange/markets/IrsPublicBook.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteBookVerbs.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/BaseArchive.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"
#include "stores/MarketBook.h"
#include "stores/RecordConverter.h"
#include "stores/RecordLayouts.h"

#include <sys/stat.h>

namespace korzgw
{

namespace
{

// The ten-thousandths the scripted counterparty quotes at by default.
const long long kScriptedBid = 16500, kScriptedAsk = 17000;

} // namespace

std::string ExchangeOptions::profilePath() const
{
    return profile.empty() ? dataDir + "/ziravor.ini" : profile;
}

std::string ExchangeOptions::layoutsDir() const
{
    return dataDir + "/layouts";
}

std::string ExchangeOptions::sampleDataDir() const
{
    return dataDir + "/gateway";
}

ExchangeAssembly::ExchangeAssembly(ExchangeOptions options) : options_(std::move(options)) {}

ExchangeAssembly::~ExchangeAssembly() = default;

void ExchangeAssembly::log(const std::string &line) const
{
    if (options_.log)
        options_.log(line);
}

std::string ExchangeAssembly::keptFile(const std::string &name) const
{
    return options_.storeDir.empty() ? std::string() : options_.storeDir + "/" + name;
}

bool ExchangeAssembly::build(std::string &error)
{
    if (logic_) {
        error = "korzgw's exchange is built once";
        return false;
    }
    const std::string sample = options_.sampleDataDir();
    const auto logLine = [this](const std::string &line) { log(line); };

    GatewayData data;
    if (options_.data)
        data = *options_.data;
    layouts_.reset(new RecordLayouts);
    // Without its password tags korzgw would log passwords: it does not start.
    if ((!options_.data && !data.load(sample, error)) ||
        !layouts_->loadFile(options_.profilePath(), error) ||
        !layouts_->loadSecretTags(options_.layoutsDir() + "/tags.csv", error) ||
        !layouts_->loadFields(options_.layoutsDir(), error))
        return false;
    base_.reset(new BaseArchive);
    book_.reset(new MarketBook);
    if (!base_->build(sample, error) || !book_->load(sample, error))
        return false;
    converter_.reset(new RecordConverter(*layouts_));
    logic_.reset(new ExchangeLogic(data, *layouts_, options_.clock));
    logic_->setLog(logLine);

    // The user table korzgw keeps across starts, with its day; before the
    // day's deals, which count against the users' quotas.
    if (!options_.storeDir.empty()) {
        const std::string &dir = options_.storeDir;
        for (size_t at = 1; at != std::string::npos; at = dir.find('/', at + 1))
            ::mkdir(dir.substr(0, at).c_str(), 0700);
        ::mkdir(dir.c_str(), 0700);
    }
    users_.reset(new UserAdmin(*logic_, keptFile("users.csv"), logLine));
    if (!users_->start(error))
        return false;

    // The FRA books start from the sample market's quotes, the day's deals of
    // each party from its deals.
    deals_.reset(new DealFile(*logic_));
    fra_.reset(new FraMarket(*logic_));
    if (options_.sampleMarket && (!fra_->load(book_->quoteFile("FRA"), std::string(), error) ||
                                  !deals_->load(sample, error)))
        return false;
    fra_->useDeals(*deals_);
    fra_->install();
    fra_->setLog(logLine);
    inquiries_.reset(new FraInquiries(*logic_, *fra_));
    inquiries_->install();
    inquiries_->setLog(logLine);
    answers_.reset(new DeskInquiryAnswers(*logic_, *inquiries_));
    answers_->install();
    answers_->setLog(logLine);
    if (!options_.fraAutoFirm.empty())
        inquiries_->setScripted(options_.fraAutoFirm, options_.fraAutoDelay, kScriptedBid,
                                kScriptedAsk);
    // The IRS books start from the sample market's IRS quotes; their deals
    // go to the day's deals (and, below, to the IRS board).
    irs_.reset(new IrsMarket(*logic_, *deals_));
    if (options_.sampleMarket && !irs_->loadQuotes(book_->quoteFile(kIrsDesk.name), error))
        return false;
    irs_->install();
    irs_->setLog(logLine);
    // The IRS inquiries: their deals go to the parties with the day's deals.
    irsInquiries_.reset(new IrsInquiries(*logic_, *irs_, *deals_));
    irsInquiries_->install();
    irsInquiries_->setLog(logLine);
    irsAnswers_.reset(new DeskInquiryAnswers(*logic_, *irsInquiries_));
    irsAnswers_->install();
    irsAnswers_->setLog(logLine);
    if (!options_.irsAutoFirm.empty())
        irsInquiries_->setScripted(options_.irsAutoFirm, options_.irsAutoDelay, kScriptedBid,
                                   kScriptedAsk);
    // The IRS public quotes start from the sample market's.
    irsPublic_.reset(new IrsPublicBook(*logic_, kIrsDesk));
    if (options_.sampleMarket && !irsPublic_->load(book_->quoteFile("IRSPUB"), error))
        return false;
    irsPublic_->keepDay();

    catalog_.reset(new FileCatalog(sample + "/files", keptFile("profiles")));
    flows_.reset(new FileFlows(*logic_, *catalog_, *book_, *base_));
    FraMarket &fra = *fra_;
    flows_->setQuoteFile("FRA", [&fra](const std::string &user) { return fra.quoteFile(user); });
    QuoteMarket &irs = *irs_;
    flows_->setQuoteFile(kIrsDesk.name,
                         [&irs](const std::string &user) { return irs.quoteFile(user); });
    IrsPublicBook &irsPublic = *irsPublic_;
    flows_->setQuoteFile("IRSPUB",
                         [&irsPublic](const std::string &) { return irsPublic.quoteFile(); });
    flows_->install();
    // The market boards: the day before's figures from the sample market;
    // the IRS board's day starts with the sample's IRS deals and follows
    // every deal of the IRS books.
    irsBoard_.reset(new MarketBoard(*logic_, kIrsBoard));
    if (options_.sampleMarket) {
        std::string previous, sampleDeals;
        if (!readFileBytes(sample + "/market.csv", previous, error) ||
            !fra_->board().loadPrevious(previous, error) ||
            !irsBoard_->loadPrevious(previous, error) ||
            !readFileBytes(sample + "/deals.csv", sampleDeals, error) ||
            !irsBoard_->loadDeals(sampleDeals, error))
            return false;
    }
    fra_->board().install(*catalog_);
    irsBoard_->install(*catalog_);
    irsBoard_->keepOwnDeals("irs-board");
    MarketBoard &irsBoard = *irsBoard_;
    irs_->setDealListener([&irsBoard](const std::string &index, const std::string &instrument,
                                      const std::string &time, long long rate, int quantity,
                                      std::vector<Envelope> &out) {
        irsBoard.dealMade(BoardDeal{index, instrument, time, rate, double(quantity)}, out);
    });
    users_->install(*catalog_);
    deals_->install(*catalog_);
    admin_.reset(new AdminQueries(*logic_, *catalog_, *flows_));
    if (!admin_->load(sample, error))
        return false;
    admin_->install();
    // The day's report files per weekday, and the bond spot market.
    reports_.reset(new Reports(*logic_, *catalog_));
    if (!reports_->load(sample, error))
        return false;
    reports_->install();
    bondSpot_.reset(new BondSpotMarket(*logic_, *catalog_));
    if (!bondSpot_->load(sample, options_.sampleMarket, error))
        return false;
    bondSpot_->install();
    // The firms' suspended counterparty lists, kept across starts.
    notices_.reset(new UploadNotices(*logic_, *catalog_));
    suspended_.reset(new SuspendedLists(logic_->data(), keptFile("suspended.csv"), logLine));
    if (options_.sampleMarket && !suspended_->load(sample + "/suspended.csv", error))
        return false;
    suspended_->install(*catalog_, *notices_);
    // The firms' trader and dealer quotas, kept across starts: the kept
    // trader quotas over the users' sample ones.
    quotas_.reset(new QuotaBook(*logic_, *deals_, options_.storeDir, logLine));
    if (!quotas_->load(options_.sampleMarket ? sample + "/dealerquotas.csv" : std::string(), error))
        return false;
    quotas_->install(*catalog_, *notices_);
    notices_->install();
    // The firms' company quote ranges, kept across starts (every range 0
    // without the sample).
    ranges_.reset(new CompanyRanges(*logic_, keptFile("quoteranges.csv"), logLine));
    if (!ranges_->load(options_.sampleMarket ? sample + "/quoteranges.csv" : std::string(), error))
        return false;
    ranges_->install();
    fra_->useCompanyRanges(*ranges_);
    irs_->useCompanyRanges(*ranges_);
    announcements_.reset(new Announcements(*logic_, *book_, *catalog_));

    fraVerbs_.reset(new FraControlVerbs(*logic_));
    fraVerbs_->setFraMarket(*fra_);
    fraVerbs_->setFraInquiries(*inquiries_);
    irsVerbs_.reset(new QuoteBookVerbs(kIrsDesk));
    irsVerbs_->setMarket(*irs_);
    irsInquiryVerbs_.reset(new InquiryVerbs(*logic_, kIrsDesk.verbPrefix));
    irsInquiryVerbs_->setInquiries(*irsInquiries_);

    // Every part has asked for the fields it reads and writes: a name the
    // layouts lack stops korzgw here, before anything is served.
    if (!logic_->fields().complete(error))
        return false;
    // The day so far, when korzgw ran before today: its deals, the numbers
    // the users have used and the open inquiries.
    if (!options_.storeDir.empty())
        logic_->dayStore().open(keptFile("day.store"), logic_->today(), logLine);
    return true;
}

std::vector<ControlVerbs *> ExchangeAssembly::verbs()
{
    // The IRS inquiries' verbs and irs-public before the books', which own
    // every "irs-".
    return {fraVerbs_.get(), irsInquiryVerbs_.get(), irsPublic_.get(),
            irsVerbs_.get(), announcements_.get(),   bondSpot_.get()};
}

void ExchangeAssembly::tick(std::vector<Envelope> &out)
{
    inquiries_->tick(out);
    irsInquiries_->tick(out);
}

} // namespace korzgw
