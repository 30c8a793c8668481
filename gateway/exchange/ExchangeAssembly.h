// korzgw's exchange put together from its options: the record layouts and
// the sample data read, the logic table with every desk's and
// administration's handlers installed and wired to each other, the files they
// serve in one catalog and the day store opened. The program builds it before
// its servers, and korzgw's tests build it as the program does.
#ifndef KORZGW_EXCHANGEASSEMBLY_H
#define KORZGW_EXCHANGEASSEMBLY_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korzgw
{

class AdminQueries;
class Announcements;
class BondSpotMarket;
class OptCalculator;
class Reports;
class CompanyRanges;
class BaseArchive;
class DealFile;
class FileCatalog;
class FileFlows;
class DeskInquiries;
class DeskInquiryAnswers;
class IrsPublicBook;
class MarketBoard;
class MarketBook;
class QuoteMarket;
class RecordConverter;
class RecordLayouts;
class QuotaBook;
class SuspendedLists;
class UploadNotices;
class UserAdmin;
class KeptTables;
class StoredProfiles;
struct DeskTables;
struct KeptSource;
struct KeptState;
struct QuoteDesk;

// A firm that answers every inquiry of a desk sent to it after delay seconds.
struct ScriptedDealer {
    std::string firm;
    int delay = 3;
};

struct ExchangeOptions {
    // Holds the record layouts (layouts/), ziravor.ini and the sample data
    // folder gateway/.
    std::string dataDir;
    // The record-layout profile of the message conversion; empty:
    // dataDir + "/ziravor.ini".
    std::string profile;
    // Where korzgw keeps what lasts across starts (its database of users,
    // quotas, lists, ranges and profiles; the day store); empty: nothing is
    // kept.
    std::string storeDir;
    ExchangeLogic::Clock clock = &ExchangeLogic::systemClock;
    // Where the parts write what they refuse and what they keep; none: nowhere.
    std::function<void(const std::string &)> log;
    // The firms, users and markets in place of the sample data's (a test's
    // own); copied while the exchange is built.
    const GatewayData *data = nullptr;
    // The sample market's FRA and IRS quotes, its FRA deals, the day before's figures of
    // the board and the suspended lists; without them the day starts empty.
    bool sampleMarket = true;
    // The scripted inquiry counterparty of a desk, by the desk's control
    // prefix ("fra-"); none for a desk without one.
    std::map<std::string, ScriptedDealer> scripted;
    // A day store that cannot be read is set aside and the day starts
    // afresh after its numbers, one that ends short is taken as it is with
    // its numbers after the mark's; else the exchange does not start.
    bool setAsideUnreadDay = false;

    std::string profilePath() const;
    std::string layoutsDir() const;
    std::string sampleDataDir() const;
};

class ExchangeAssembly
{
  public:
    explicit ExchangeAssembly(ExchangeOptions options);
    ~ExchangeAssembly();
    ExchangeAssembly(const ExchangeAssembly &) = delete;
    ExchangeAssembly &operator=(const ExchangeAssembly &) = delete;

    // Reads, builds and installs everything; false with the reason the
    // exchange cannot start. Once only.
    bool build(std::string &error);

    // The parts, once built.
    ExchangeLogic &logic() { return *logic_; }
    const RecordLayouts &layouts() const { return *layouts_; }
    const RecordConverter &converter() const { return *converter_; }
    const BaseArchive &base() const { return *base_; }
    MarketBook &book() { return *book_; }
    FileCatalog &catalog() { return *catalog_; }
    FileFlows &flows() { return *flows_; }
    UserAdmin &users() { return *users_; }
    DealFile &deals() { return *deals_; }
    // A desk's quote books, inquiries, their answers and market board (only
    // of a desk that has them: the bond forward desk has books alone).
    QuoteMarket &market(const QuoteDesk &desk);
    DeskInquiries &inquiries(const QuoteDesk &desk);
    DeskInquiryAnswers &answers(const QuoteDesk &desk);
    MarketBoard &board(const QuoteDesk &desk);
    IrsPublicBook &irsPublic() { return *irsPublic_; }
    AdminQueries &admin() { return *admin_; }
    UploadNotices &notices() { return *notices_; }
    SuspendedLists &suspended() { return *suspended_; }
    QuotaBook &quotas() { return *quotas_; }
    CompanyRanges &ranges() { return *ranges_; }
    Reports &reports() { return *reports_; }
    BondSpotMarket &bondSpot() { return *bondSpot_; }
    // The control commands the markets bring.
    std::vector<ControlVerbs *> verbs();

    // Once a second: what the markets do by the clock (scripted answers,
    // quotes whose validity ran out).
    void tick(std::vector<Envelope> &out);

  private:
    void log(const std::string &line) const;
    std::string keptFile(const std::string &name) const;
    // What the store holds: korzgw's database (opened, checked and read into
    // state), an older store's tables (source.older), or nothing yet; false
    // with the reason (a database that is damaged, a store of both forms).
    bool openKept(KeptState &state, KeptSource &source, std::string &error);
    // Once the start is accepted: the start's day turn committed, or the
    // database made (of the sample's, or of an older store's tables, which
    // are then set aside in a folder of their own).
    bool keepAtStart(const KeptSource &source, std::string &error);
    // An older store's files that are there, by their names in the store.
    std::vector<std::string> olderFiles() const;
    // Moves them into the folder of the store, each renamed, the folders
    // synced; false with the reason.
    bool setOlderAside(const std::vector<std::string> &names, const std::string &folder,
                       std::string &error);
    // A desk's markets made and installed; false with the reason.
    bool buildDesk(const DeskTables &tables, std::string &error);
    // The boards' day before and their deals, and their files in the catalog.
    bool buildBoards(std::string &error);

    // The parts of one desk.
    struct Desk;
    Desk &desk(const QuoteDesk &quotes);

    ExchangeOptions options_;
    std::unique_ptr<KeptTables> kept_;
    std::unique_ptr<KeptState> keptState_;
    std::unique_ptr<StoredProfiles> profiles_;
    // An older store's profiles, read at the start to go into the database.
    std::map<std::pair<std::string, std::string>, std::string> olderProfiles_;
    // The older store's files still there beside a database that took them
    // over, and the folder it set them aside in.
    std::vector<std::string> olderLeft_;
    std::string olderFolder_;
    std::unique_ptr<RecordLayouts> layouts_;
    std::unique_ptr<RecordConverter> converter_;
    std::unique_ptr<BaseArchive> base_;
    std::unique_ptr<MarketBook> book_;
    std::unique_ptr<ExchangeLogic> logic_;
    std::unique_ptr<UserAdmin> users_;
    std::unique_ptr<DealFile> deals_;
    std::vector<std::unique_ptr<Desk>> desks_;
    std::unique_ptr<IrsPublicBook> irsPublic_;
    std::unique_ptr<FileCatalog> catalog_;
    std::unique_ptr<FileFlows> flows_;
    std::unique_ptr<AdminQueries> admin_;
    std::unique_ptr<UploadNotices> notices_;
    std::unique_ptr<SuspendedLists> suspended_;
    std::unique_ptr<QuotaBook> quotas_;
    std::unique_ptr<CompanyRanges> ranges_;
    std::unique_ptr<Announcements> announcements_;
    std::unique_ptr<Reports> reports_;
    std::unique_ptr<BondSpotMarket> bondSpot_;
    std::unique_ptr<OptCalculator> calculator_;
};

} // namespace korzgw

#endif
