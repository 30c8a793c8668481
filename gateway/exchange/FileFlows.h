// The records around the files the main window fetches: file requests
// (0121 -> 0122 + 0115, then 0116), the all-quotes queries (0511, 0531,
// 0544, 0551, 0571 and the option bonds 0583) answered with the code of their
// file, and the day's deals (0595 -> 0596). Puts every file it names into the
// file server's catalog. The notices of new announcements (0597) and of a
// file to fetch (0599) go out through the control commands "notice" and "push".
#ifndef KORZGW_FILEFLOWS_H
#define KORZGW_FILEFLOWS_H

#include "exchange/ExchangeLogic.h"
#include "stores/BaseArchive.h"
#include "stores/FileCatalog.h"
#include "stores/MarketBook.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

// File codes of the files korzgw makes.
namespace FileCode
{
const char *const BaseData = "001";
const char *const Bulletin = "003";
const char *const LoginTable = "004";
const char *const Quotas = "022";
const char *const FraQuotes = "512";
const char *const IrsQuotes = "532";
const char *const IrsPublicQuotes = "545";
const char *const ForQuotes = "552";
const char *const OptQuotes = "572";
const char *const OptionBonds = "584";
// The day's deals of FRA, IRS, bond forward and bond option ("961" to "964").
std::string dailyTrades(char productDigit);
} // namespace FileCode

class FileFlows
{
  public:
    // The objects must outlive this one.
    FileFlows(ExchangeLogic &logic, FileCatalog &catalog, const MarketBook &book,
              const BaseArchive &base);

    // Puts the files into the catalog and the handlers into the logic.
    void install();
    // An all-quotes file made for each user from a live book (the FRA books)
    // in place of the sample one; set before install().
    using QuoteFileSource = std::function<std::string(const std::string &user)>;
    void setQuoteFile(const std::string &book, QuoteFileSource source)
    {
        liveQuotes_[book] = std::move(source);
    }

    // A 0121: 0122 and 0115 when the catalog has the file for the user,
    // else 0122 with the refusal.
    void fileRequest(const Request &req, std::vector<Envelope> &out) const;

  private:
    // Where the fields of the file records lie, resolved by name when the
    // flows are made: the file request (0121), its answer (0122), the file
    // made ready (0115), the answers that name a file (0512 ... 0596, by
    // their function code) and the day's deals' product (0595).
    struct Fields {
        explicit Fields(RecordFields &f);
        RecordShape request;
        FieldSpot requestedFile;
        RecordShape answer;
        FieldSpot answeredFile;
        RecordShape ready;
        FieldSpot readyFile;
        struct Named {
            RecordShape shape;
            FieldSpot file;
        };
        std::map<std::string, Named> named;
        FieldSpot dealsProduct;
    };

    // The answer of this function code that names the file.
    RecordBuilder naming(const Request &req, const std::string &answer,
                         const std::string &errorCode, const std::string &file) const;
    void quoteQuery(const Request &req, std::vector<Envelope> &out) const;
    void dailyTrades(const Request &req, std::vector<Envelope> &out) const;

    ExchangeLogic &logic_;
    const Fields f_;
    FileCatalog &catalog_;
    const MarketBook &book_;
    const BaseArchive &base_;
    std::map<std::string, QuoteFileSource> liveQuotes_;
};

} // namespace korzgw

#endif
