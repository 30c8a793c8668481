/*
 * Loads the report list from reports.csv, with the bytes of each report that has a code, and then
 * registers with the catalog the list file "099" and one typed file per report code, each limited
 * to users whose user type carries the report right bit, and the 0591 handler that answers with a
 * 0592 error code. load() must run before install(), because install() registers codes from the
 * rows reports_ holds at that moment.
 */
#include "exchange/Reports.h"

#include "stores/CsvTable.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <cctype>
#include <cstdlib>

namespace korzgw
{

namespace
{
// The list line: code 3, title 30, name 15.
const size_t kTitleWidth = 30, kNameWidth = 15;

// The weekday checks of load(), listFile(), the downloads and the 0591 request all go through
// this, so '7' or a blank is a weekday nowhere.
bool weekdayDigit(char c)
{
    return c >= '0' && c <= '6';
}

// Bit 16 of the user type: the report right, which opens the report window.
const unsigned long long kReportRight = 0x10000ULL;

// Refuses an empty name, any "..", and any character but letters, digits, '_', '-' and '.', so a
// name joined to "reports/" never holds a slash or a "..".
bool plainName(const std::string &name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}
} // namespace

Reports::Reports(ExchangeLogic &logic, FileCatalog &catalog)
    : logic_(logic), catalog_(catalog), request_(logic.fields().shape("0591")),
      reply_(logic.fields().shape("0592")), weekday_(logic.fields().spot("0591", "ReportWeekday"))
{
}

bool Reports::load(const std::string &folder, std::string &error)
{
    reports_.clear();
    // Adds a slash only when one is missing: "data" becomes "data/", while "data/" and "" stay as
    // they are.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    CsvTable t;
    if (!t.load(dir + "reports.csv",
                {{{"weekdays", CsvCell::Digits, CsvCount::OneOrBlank},
                  {"code", CsvCell::Digits, CsvCount::OneOrBlank},
                  {"title"},
                  keyColumn("name")}},
                error))
        return false;
    // The first bad row ends the load with that row's reason in error.
    for (size_t r = 0; r < t.rowCount(); ++r) {
        ReportFile f;
        f.weekdays = t.cell(r, "weekdays");
        f.code = t.cell(r, "code");
        f.name = t.cell(r, "name");
        for (char c : f.weekdays)
            if (!weekdayDigit(c))
                return t.refuse(r, "the weekdays are digits 0 to 6", error);
        if (!f.code.empty() && f.code.size() != 3)
            return t.refuse(r, "the code is three digits or blank", error);
        // The dot must sit four characters from the end and the name must have five to fifteen
        // characters: "DAY.TXT" has seven characters and name[3] is '.', so it passes, but "a.txt"
        // has five characters and name[1] is 'a', so it fails.
        if (!plainName(f.name) || f.name.size() > kNameWidth || f.name.size() < 5 ||
            f.name[f.name.size() - 4] != '.')
            return t.refuse(r, "the name is a plain file name with a four-character extension",
                            error);
        // The title is converted before its width is checked, so the 30-byte limit counts
        // converted Big5 bytes.
        if (!toBig5(t.cell(r, "title"), f.title, error))
            return t.refuse(r, error, error);
        if (f.title.size() > kTitleWidth)
            return t.refuse(r, "the title is longer than 30 Big5 bytes", error);
        // A row with a blank code only appears in the list, so no file is read for it.
        if (!f.code.empty() && !readFileBytes(dir + "reports/" + f.name, f.bytes, error))
            return false;
        reports_.push_back(f);
    }
    return true;
}

// Lines follow the row order of reports.csv, and a non-digit weekday gives an empty list.
std::string Reports::listFile(char weekday) const
{
    std::string bytes;
    for (const ReportFile &f : reports_)
        if (weekdayDigit(weekday) && f.weekdays.find(weekday) != std::string::npos)
            bytes += (f.code.empty() ? std::string(3, ' ') : f.code) +
                     fitBig5(f.title, kTitleWidth) + fitBig5(f.name, kNameWidth) + "\r\n";
    return bytes;
}

bool Reports::mayFetch(const std::string &userID) const
{
    const GatewayUser *user = logic_.data().findUser(userID);
    // userType is read as decimal text, so "65536" has the right and "65535" does not; text that
    // does not start with digits parses as 0, which gives no right.
    return user && (std::strtoull(user->userType.c_str(), nullptr, 10) & kReportRight) != 0;
}

void Reports::install()
{
    const auto mayFetch = [this](const std::string &user) { return this->mayFetch(user); };
    catalog_.limitTo(kListCode, mayFetch);
    logic_.setHandler("0591", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { listRequest(req, out); });
    // The download's type byte is the weekday digit, and the list is rebuilt on every fetch.
    catalog_.putTypedFile(kListCode, [this](const std::string &, char type, std::string &bytes) {
        if (!weekdayDigit(type))
            return false;
        bytes = listFile(type);
        return true;
    });
    // Only reports with a code are registered, and the code is copied into the lambda by value.
    for (const ReportFile &f : reports_) {
        if (f.code.empty())
            continue;
        const std::string code = f.code;
        catalog_.limitTo(code, mayFetch);
        catalog_.putTypedFile(code,
                              [this, code](const std::string &, char type, std::string &bytes) {
                                  // This scans every row instead of capturing one, so two rows
                                  // with the same code but different weekdays are both served: the
                                  // first row whose weekdays include the type gives the bytes.
                                  for (const ReportFile &r : reports_)
                                      if (r.code == code && weekdayDigit(type) &&
                                          r.weekdays.find(type) != std::string::npos) {
                                          bytes = r.bytes;
                                          return true;
                                      }
                                  return false;
                              });
    }
}

void Reports::listRequest(const Request &req, std::vector<Envelope> &out) const
{
    // The checks run in this order: the right, then the weekday, then an empty list. So a user
    // without the right who asks for weekday "9" gets "0004", not "0002".
    const std::string w = fieldOrBlanks(req.record, weekday_);
    const char *error = "0000";
    if (!mayFetch(req.user))
        error = "0004";
    else if (w.size() != 1 || !weekdayDigit(w[0]))
        error = "0002";
    else if (listFile(w[0]).empty())
        error = "0001";
    // The reply holds only the code, and the list itself is fetched as file "099".
    logic_.send(out, req.terminal, logic_.record(reply_, req.formID(), error));
}

} // namespace korzgw
