// The day's report files korzgw publishes per weekday (reports.csv of the
// sample data, the files' bytes in reports/): the list request 0591 answered
// with 0592 ("0000" the list is ready as file "099", "0001" the weekday has
// no reports, "0002" no weekday digit, "0004" no report right), the list
// "099" and each report file served under its code for the weekday that the
// download's type names, to users with the report right only.
#ifndef KORZGW_REPORTS_H
#define KORZGW_REPORTS_H

#include "exchange/ExchangeLogic.h"

#include <string>
#include <vector>

namespace korzgw
{

class FileCatalog;

struct ReportFile {
    std::string weekdays; // digits, "0" Sunday ... "6" Saturday
    std::string code;     // blank: listed, never served
    std::string title;    // Big5
    std::string name;     // with its four-character extension
    std::string bytes;
};

class Reports
{
  public:
    static constexpr const char *kListCode = "099";

    Reports(ExchangeLogic &logic, FileCatalog &catalog);

    // reports.csv and the files of reports/ in the sample data folder.
    bool load(const std::string &folder, std::string &error);
    // The 0591 handler and the files in the catalog.
    void install();

    // The lines of file "099" for the weekday digit; empty: none.
    std::string listFile(char weekday) const;
    const std::vector<ReportFile> &reports() const { return reports_; }

  private:
    void listRequest(const Request &req, std::vector<Envelope> &out) const;
    // Whether the user holds the report right.
    bool mayFetch(const std::string &user) const;

    ExchangeLogic &logic_;
    FileCatalog &catalog_;
    RecordShape request_, reply_;
    FieldSpot weekday_;
    std::vector<ReportFile> reports_;
};

} // namespace korzgw

#endif
