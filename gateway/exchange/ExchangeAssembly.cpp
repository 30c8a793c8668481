#include "exchange/ExchangeAssembly.h"

#include "exchange/AdminQueries.h"
#include "exchange/Announcements.h"
#include "exchange/BondSpotMarket.h"
#include "exchange/CompanyRanges.h"
#include "exchange/FileFlows.h"
#include "exchange/QuotaBook.h"
#include "exchange/Reports.h"
#include "exchange/StoredProfiles.h"
#include "exchange/SuspendedLists.h"
#include "exchange/UploadNotices.h"
#include "exchange/UserAdmin.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/DeskInquiryAnswers.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/IrsPublicBook.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/OptCalculator.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/OptMarket.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/BaseArchive.h"
#include "stores/DayStore.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"
#include "stores/KeptTables.h"
#include "stores/MarketBook.h"
#include "stores/RecordConverter.h"
#include "stores/RecordLayouts.h"

#include <ctime>
#include <malloc.h>

namespace korzgw
{

struct ExchangeAssembly::Desk {
    const DeskTables &tables;
    std::unique_ptr<QuoteMarket> market;
    std::unique_ptr<DeskInquiries> inquiries;
    std::unique_ptr<DeskInquiryAnswers> answers;
    std::unique_ptr<MarketBoard> board;
    DeskControls controls;
};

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

    // What korzgw keeps across starts: its database, else an older store's
    // tables to take over, else the sample's. The users first, with their
    // day: the day's deals count against their quotas. Nothing is written
    // until the day store is read (a start refused for it leaves the store
    // as it was).
    KeptSource source;
    keptState_.reset(new KeptState);
    if (!options_.storeDir.empty()) {
        makeFolders(options_.storeDir);
        kept_.reset(new KeptTables(options_.storeDir, logLine));
        if (!openKept(*keptState_, source, error))
            return false;
    }
    users_.reset(new UserAdmin(*logic_, kept_.get(), logLine));
    if (!users_->start(source, error))
        return false;

    // The day's deals of every desk, from the sample market's deals; then
    // each desk's books (from the sample market's quotes), inquiries and
    // board.
    std::vector<const DealDesk *> dealDesks;
    for (const DeskTables &d : korzgwDesks())
        dealDesks.push_back(&d.quotes.deals);
    deals_.reset(new DealFile(*logic_, dealDesks));
    if (options_.sampleMarket && !deals_->load(sample, data, error))
        return false;
    for (const DeskTables &d : korzgwDesks())
        if (!buildDesk(d, error))
            return false;
    // The IRS public quotes start from the sample market's.
    irsPublic_.reset(new IrsPublicBook(*logic_, kIrsDesk));
    if (options_.sampleMarket && !irsPublic_->load(book_->quoteFile("IRSPUB"), error))
        return false;
    irsPublic_->keepDay();

    catalog_.reset(new FileCatalog(sample + "/files"));
    catalog_->setLog(logLine);
    if (kept_) {
        profiles_.reset(new StoredProfiles(logic_->data(), *kept_));
        catalog_->keepProfiles(profiles_->profiles());
    }
    flows_.reset(new FileFlows(*logic_, *catalog_, *book_, *base_));
    for (const std::unique_ptr<Desk> &d : desks_) {
        QuoteMarket &market = *d->market;
        flows_->setQuoteFile(d->tables.quotes.name,
                             [&market](const std::string &user) { return market.quoteFile(user); });
    }
    IrsPublicBook &irsPublic = *irsPublic_;
    flows_->setQuoteFile("IRSPUB",
                         [&irsPublic](const std::string &) { return irsPublic.quoteFile(); });
    flows_->install();
    for (const std::unique_ptr<Desk> &d : desks_)
        d->market->addFiles(*catalog_);
    if (!buildBoards(error))
        return false;
    users_->install(*catalog_);
    deals_->install(*catalog_);
    admin_.reset(new AdminQueries(*logic_, *catalog_, *flows_));
    if (!admin_->load(sample, error))
        return false;
    admin_->install();
    // An inquiry's contract date lies within its bond's life.
    const AdminQueries &bonds = *admin_;
    for (const std::unique_ptr<Desk> &d : desks_)
        if (d->inquiries)
            d->inquiries->useMaturities([&bonds](const std::string &bond) {
                const BondInfo *b = bonds.findBond(bond);
                return b ? b->maturity : std::string();
            });
    // The day's report files per weekday, and the bond spot market.
    reports_.reset(new Reports(*logic_, *catalog_));
    if (!reports_->load(sample, error))
        return false;
    reports_->install();
    bondSpot_.reset(new BondSpotMarket(*logic_, *catalog_));
    if (!bondSpot_->load(sample, options_.sampleMarket, error))
        return false;
    bondSpot_->install();
    for (const std::unique_ptr<Desk> &d : desks_)
        d->market->useBondSpot(*bondSpot_);
    // The option calculator prices the option market's bonds on their spot
    // yields, settling on the calendar's business days.
    if (const OptMarket *options = dynamic_cast<const OptMarket *>(desk(kOptDesk).market.get())) {
        calculator_.reset(new OptCalculator(*logic_, *options, *bondSpot_, *admin_));
        calculator_->install();
    }
    // The firms' suspended counterparty lists, kept across starts.
    notices_.reset(new UploadNotices(*logic_, *catalog_));
    suspended_.reset(new SuspendedLists(logic_->data(), kept_.get(), logLine));
    if (!suspended_->load(options_.sampleMarket ? sample + "/suspended.csv" : std::string(), source,
                          error))
        return false;
    suspended_->install(*catalog_, *notices_);
    // The firms' trader and dealer quotas, kept across starts: the kept
    // trader quotas over the users' sample ones.
    quotas_.reset(new QuotaBook(*logic_, *deals_, kept_.get(), logLine));
    UserAdmin &users = *users_;
    if (!quotas_->load(
            options_.sampleMarket ? sample + "/dealerquotas.csv" : std::string(), source,
            [&users](const std::string &id) { return users.ownerOf(id); }, error))
        return false;
    // An older store's profiles, each its user's: read now, so that one
    // korzgw cannot take refuses the start before anything is written.
    if (!source.older.empty()) {
        KeptState owners;
        users_->keptState(owners);
        std::vector<const GatewayUser *> people;
        for (const std::vector<GatewayUser> *list : {&owners.users, &owners.removed})
            for (const GatewayUser &u : *list)
                people.push_back(users_->ownerOf(u.id));
        if (!StoredProfiles::readOlder(keptFile("profiles"), people, olderProfiles_, error))
            return false;
    }
    // What a user's removal takes in its step: his quotas, his stored
    // profile, his answers to inquiries, and what waits for him.
    std::vector<DeskInquiries *> answered;
    for (const std::unique_ptr<Desk> &d : desks_)
        if (d->inquiries)
            answered.push_back(d->inquiries.get());
    users_->removal().holdings(*catalog_, *quotas_, *deals_, answered);
    quotas_->install(*catalog_, *notices_);
    notices_->install();
    for (const std::unique_ptr<Desk> &d : desks_)
        d->market->useQuotas(*quotas_);
    // The firms' company quote ranges, kept across starts (every range 0
    // without the sample).
    ranges_.reset(new CompanyRanges(*logic_, kept_.get(), logLine));
    if (!ranges_->load(options_.sampleMarket ? sample + "/quoteranges.csv" : std::string(), source,
                       error))
        return false;
    ranges_->install();
    for (const std::unique_ptr<Desk> &d : desks_)
        d->market->useCompanyRanges(*ranges_);
    announcements_.reset(new Announcements(*logic_, *book_, *catalog_));

    // Each desk's control commands, as its table makes them.
    for (const std::unique_ptr<Desk> &d : desks_)
        d->controls = d->tables.controls({*logic_, *d->market, d->inquiries.get(), *irsPublic_});

    // Every part has asked for the fields it reads and writes: a name the
    // layouts lack stops korzgw here, before anything is served.
    if (!logic_->fields().complete(error))
        return false;
    // The day so far, when korzgw ran before today: its deals, the numbers
    // the users have used and the open inquiries.
    if (options_.storeDir.empty())
        return true;
    DayStore &day = logic_->dayStore();
    const DayStore::Start started =
        day.open(keptFile("day.store"), logic_->today(), logLine, options_.setAsideUnreadDay);
    // Reading a whole day made and freed many small blocks among those the
    // day keeps: the allocator holds their pages unless asked, and a
    // restarted korzgw would hold more than the running day did.
    malloc_trim(0);
    switch (started) {
    case DayStore::Start::Refused:
        error = "the day store " + day.file() + " cannot be read: " + day.why() +
                "; nothing was changed. Start korzgw with --set-aside-day-store to keep it as " +
                day.file() + ".unread-N and start the day from the sample market, its running " +
                "numbers after the highest in the file";
        return false;
    case DayStore::Start::Short:
        error = "the day store " + day.file() +
                " ends before what korzgw had written: " + day.why() +
                "; nothing was changed. If it was put back or cut on purpose, start " +
                "korzgw with --set-aside-day-store: the day goes on from what the file holds " +
                "(what korzgw wrote after it stays lost), its running numbers after the " +
                "highest korzgw had written (" + DayStore::markFile(day.file()) + ")";
        return false;
    case DayStore::Start::Unopened:
        error = "the day store " + day.file() + ": " + day.why() +
                "; nothing was changed. korzgw must read and write it: mend what the system " +
                "says (its owner, its mode, the disk) and start korzgw again";
        return false;
    case DayStore::Start::NotPlain:
        error = "cannot use the day store: " + day.why() +
                "; korzgw reads and writes a plain file of that name only, never through a " +
                "link or a second name; nothing was changed. Remove it (rm removes a link or " +
                "a second name, not what it names), " +
                "put the store's own file in its place if there is one, and start korzgw again";
        return false;
    case DayStore::Start::MarkRefused:
        error = "the day store's mark " + day.why() +
                "; nothing was changed. Look for what made it so; to start all the same, remove " +
                DayStore::markFile(day.file()) + " on purpose: the day then goes on from " +
                day.file() + " alone";
        return false;
    case DayStore::Start::Unwritten:
        error = "the day store cannot be written: " + day.why();
        return false;
    default:
        // The start goes on: only now is anything else kept written.
        return keepAtStart(source, error);
    }
}

std::vector<std::string> ExchangeAssembly::olderFiles() const
{
    static const char *const names[] = {
        "users.csv",          "quotas.csv",          "dealerquotas.csv",
        "suspended.csv",      "quoteranges.csv",     "profiles",
        "users.csv.new",      "quotas.csv.part",     "dealerquotas.csv.part",
        "suspended.csv.part", "quoteranges.csv.part"};
    std::vector<std::string> there;
    for (const char *name : names)
        if (storeEntryThere(keptFile(name)))
            there.push_back(name);
    return there;
}

bool ExchangeAssembly::openKept(KeptState &state, KeptSource &source, std::string &error)
{
    const std::vector<std::string> older = olderFiles();
    std::string names;
    for (const std::string &n : older)
        names += (names.empty() ? "" : ", ") + n;
    if (!kept_->there()) {
        // An older store's tables are taken over once; nothing yet is the
        // sample's to make the database of.
        if (!older.empty())
            source.older = options_.storeDir;
        return true;
    }
    if (!kept_->open(state, error)) {
        error += "; nothing was changed. korzgw refuses a damaged database and repairs nothing "
                 "by guess: put back a copy of the store made while korzgw was stopped, or "
                 "move the store away to start from the sample's (docs/korzgw.md)";
        return false;
    }
    if (!older.empty()) {
        // Files of an older store beside the database: the rest of a
        // takeover the database recorded (its set-aside cut short), or no
        // one's to guess.
        olderFolder_ = kept_->takenOver();
        for (const std::string &n : older)
            if (olderFolder_.empty() || storeEntryThere(keptFile(olderFolder_ + "/" + n))) {
                error = "the store " + options_.storeDir + " holds both korzgw's database " +
                        kept_->path() + " and an older store's " + names +
                        "; nothing was changed. korzgw takes an older store's tables over only "
                        "into a store without a database: move them out of the store (the "
                        "database holds what korzgw keeps), or move the database out to take "
                        "them over again";
                kept_->close();
                return false;
            }
        olderLeft_ = older;
    }
    source.database = &state;
    return true;
}

bool ExchangeAssembly::setOlderAside(const std::vector<std::string> &names,
                                     const std::string &folder, std::string &error)
{
    const std::string into = keptFile(folder);
    makeFolders(into);
    std::string why;
    if (!storeFolder(into, false, why)) {
        error = "cannot set the older store's tables aside in " + into + ": " + why;
        return false;
    }
    for (const std::string &n : names)
        if (!setAsideDurably(keptFile(n), into + "/" + n, error))
            return false;
    if (!syncStoreFolder(into, error))
        return false;
    std::string list;
    for (const std::string &n : names)
        list += (list.empty() ? "" : ", ") + n;
    log("the older store's " + list + " set aside in " + into);
    return true;
}

bool ExchangeAssembly::keepAtStart(const KeptSource &source, std::string &error)
{
    if (!kept_)
        return true;
    if (source.database) {
        if (!olderLeft_.empty() && !setOlderAside(olderLeft_, olderFolder_, error))
            return false;
        if (!users_->keep(error))
            return false;
        kept_->accept();
        return true;
    }
    // The database made whole in one go: the sample's, or the older
    // store's as read and checked above.
    KeptState state;
    users_->keptState(state);
    quotas_->keptState(state);
    suspended_->keptState(state);
    ranges_->keptState(state);
    std::vector<std::string> older;
    if (!source.older.empty()) {
        older = olderFiles();
        state.profiles = olderProfiles_;
        char moment[32];
        const LocalTime t = logic_->now();
        std::snprintf(moment, sizeof moment, "older-tables-%04d%02d%02d%02d%02d%02d", t.year,
                      t.month, t.day, t.hour, t.minute, t.second);
        state.takenOver = moment;
    }
    if (!kept_->make(state, error))
        return false;
    if (older.empty())
        log("korzgw's database " + kept_->path() + " made of the sample data");
    else {
        log("korzgw's database " + kept_->path() + " took over the older store's tables and " +
            std::to_string(state.profiles.size()) + " stored profiles");
        if (!setOlderAside(older, state.takenOver, error))
            return false;
    }
    kept_->accept();
    return true;
}

std::vector<ControlVerbs *> ExchangeAssembly::verbs()
{
    // The desks' in the desk list's order, each in its own order.
    std::vector<ControlVerbs *> all;
    for (const std::unique_ptr<Desk> &d : desks_)
        all.insert(all.end(), d->controls.order.begin(), d->controls.order.end());
    all.push_back(announcements_.get());
    all.push_back(bondSpot_.get());
    return all;
}

void ExchangeAssembly::tick(std::vector<Envelope> &out)
{
    for (const std::unique_ptr<Desk> &d : desks_)
        if (d->inquiries)
            d->inquiries->tick(out);
}

bool ExchangeAssembly::buildDesk(const DeskTables &tables, std::string &error)
{
    const auto logLine = [this](const std::string &line) { log(line); };
    desks_.emplace_back(new Desk{tables, nullptr, nullptr, nullptr, nullptr, {}});
    Desk &d = *desks_.back();
    if (tables.market)
        d.market = tables.market({*logic_, tables.quotes, *deals_, *book_}, error);
    else
        d.market.reset(new QuoteMarket(*logic_, tables.quotes, *deals_));
    if (!d.market)
        return false;
    if (options_.sampleMarket && !d.market->loadQuotes(book_->quoteFile(tables.quotes.name), error))
        return false;
    d.market->install();
    d.market->setLog(logLine);
    if (!tables.inquiries)
        return true;
    d.inquiries.reset(new DeskInquiries(*logic_, *tables.inquiries, *d.market));
    d.inquiries->install();
    d.inquiries->setLog(logLine);
    d.answers.reset(new DeskInquiryAnswers(*logic_, *d.inquiries));
    d.answers->install();
    d.answers->setLog(logLine);
    const auto scripted = options_.scripted.find(tables.quotes.verbPrefix);
    // Yields rank the other way: there the firm buys at the higher one.
    const bool yields = !tables.quotes.bestBuyHighest;
    if (scripted != options_.scripted.end() && !scripted->second.firm.empty())
        d.inquiries->setScripted(
            scripted->second.firm, scripted->second.delay,
            yields ? tables.inquiries->scriptedAsk : tables.inquiries->scriptedBid,
            yields ? tables.inquiries->scriptedBid : tables.inquiries->scriptedAsk);
    return true;
}

bool ExchangeAssembly::buildBoards(std::string &error)
{
    // The day before's figures from the sample market. A board reads the
    // day's deals of its desk where the deal query does, or keeps those it
    // is told of itself from the sample's on; every deal of the desk's
    // market reaches it.
    std::string previous, sampleDeals;
    const std::string sample = options_.sampleDataDir();
    if (options_.sampleMarket && (!readFileBytes(sample + "/market.csv", previous, error) ||
                                  !readFileBytes(sample + "/deals.csv", sampleDeals, error)))
        return false;
    for (const std::unique_ptr<Desk> &d : desks_) {
        if (!d->tables.board)
            continue;
        const MarketBoardDesk &table = *d->tables.board;
        d->board.reset(new MarketBoard(*logic_, table));
        MarketBoard &board = *d->board;
        board.useBooks(*d->market);
        if (options_.sampleMarket &&
            (!board.loadPrevious(sample + "/market.csv", previous, error) ||
             (table.ownSection && !board.loadDeals(sample + "/deals.csv", sampleDeals, error))))
            return false;
        if (table.ownSection)
            board.keepOwnDeals(table.ownSection);
        else
            board.readDeals(*deals_, d->tables.quotes.deals);
        board.install(*catalog_);
        d->market->readCloses(board);
        d->market->setDealListener(
            [&board](const Deal &deal, std::vector<Envelope> &out) { board.dealMade(deal, out); });
    }
    return true;
}

ExchangeAssembly::Desk &ExchangeAssembly::desk(const QuoteDesk &quotes)
{
    for (const std::unique_ptr<Desk> &d : desks_)
        if (&d->tables.quotes == &quotes)
            return *d;
    // Every desk of the list is built with the exchange.
    return *desks_.front();
}

QuoteMarket &ExchangeAssembly::market(const QuoteDesk &quotes)
{
    return *desk(quotes).market;
}

DeskInquiries &ExchangeAssembly::inquiries(const QuoteDesk &quotes)
{
    return *desk(quotes).inquiries;
}

DeskInquiryAnswers &ExchangeAssembly::answers(const QuoteDesk &quotes)
{
    return *desk(quotes).answers;
}

MarketBoard &ExchangeAssembly::board(const QuoteDesk &quotes)
{
    return *desk(quotes).board;
}

} // namespace korzgw
