// The administration queries korzgw answers: a dealer firm's master data
// (0411 -> 0412, from firms.csv), and the files prepared on request through
// the file query records: the business-day calendar of any month ("073",
// weekdays less the holidays of holidays.csv) and a bond's master data with
// its payment schedule ("035", from bondinfo.csv). The file of a request is
// kept per user until his next request of that code.
#ifndef KORZGW_ADMINQUERIES_H
#define KORZGW_ADMINQUERIES_H

#include "exchange/ExchangeLogic.h"
#include "exchange/FileFlows.h"
#include "stores/FileCatalog.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

namespace FileCode
{
const char *const Calendar = "073";
const char *const BondData = "035";
} // namespace FileCode

// A firm's master data as its record (0412) carries it: each field's Big5
// value by the field's name.
struct FirmDetails {
    std::string code;
    std::vector<std::pair<std::string, std::string>> fields;
};

// One row of bondinfo.csv, ready for the 035 line.
struct BondInfo {
    std::string id;
    std::string line;     // the whole file line, Big5, without its line end
    std::string maturity; // yyyymmdd
};

class AdminQueries
{
  public:
    AdminQueries(ExchangeLogic &logic, FileCatalog &catalog, FileFlows &flows);

    // firms.csv, holidays.csv and bondinfo.csv of the sample data folder.
    bool load(const std::string &folder, std::string &error);
    // Handlers 0411 and 0121 (its other file codes go on to the file flows)
    // and the two files in the catalog.
    void install();

    // 31 characters: "1" a business day, "0" not (and the days past the
    // month's end). type '1' trading, '3' settlement; holidays "yyyymmdd"
    // with the types they close ("13").
    static std::string calendarLine(int year, int month, char type,
                                    const std::map<std::string, std::string> &holidays);
    // 0 Sunday .. 6 Saturday.
    static int weekday(int year, int month, int day);
    static int daysOfMonth(int year, int month);
    // True when the date (yyyymmdd) is a weekday that holidays.csv does not
    // close for settlement; false for no valid date.
    bool isSettlementDay(const std::string &yyyymmdd) const;

    const std::vector<FirmDetails> &firms() const { return firms_; }
    const std::vector<BondInfo> &bonds() const { return bonds_; }
    const BondInfo *findBond(const std::string &id) const;

  private:
    // Where the fields of the administration records lie, resolved by name
    // when the queries are made: the firm query (0411) and its answer (0412),
    // the file request (0121) and its refusal (0122).
    struct Fields {
        explicit Fields(RecordFields &f);
        RecordShape firmQuery;
        FieldSpot queriedFirm;
        RecordShape firmAnswer;
        std::map<std::string, FieldSpot> firm;
        RecordShape fileQuery;
        FieldSpot fileCode, fileParameter;
        RecordShape fileAnswer;
        FieldSpot answeredFile;
    };

    // firms.csv: a row whose value does not fit its field is refused.
    bool loadFirms(const std::string &path, std::string &error);
    void firmQuery(const Request &req, std::vector<Envelope> &out) const;
    void fileRequest(const Request &req, std::vector<Envelope> &out);

    ExchangeLogic &logic_;
    const Fields f_;
    FileCatalog &catalog_;
    FileFlows &flows_;
    std::vector<FirmDetails> firms_;
    std::vector<BondInfo> bonds_;
    std::map<std::string, std::string> holidays_;
    // The last 073 parameter and 035 bond ID each user asked for.
    std::map<std::string, std::string> calendarAsked_;
    std::map<std::string, std::string> bondAsked_;
};

} // namespace korzgw

#endif
