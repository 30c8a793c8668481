/*
 * Wires the main window's file records into the exchange logic and fills the file catalog. The
 * constructor resolves every field it reads or writes by name, once. install() then puts
 * whole-market files from the market book and base archive, per-user files (login table, quotas,
 * live quote books) and handlers for 0121, 0116, the quote queries, 0583 and 0595 into the logic.
 * Each handler answers through ExchangeLogic::send with a record naming a file code, which the
 * terminal then fetches with a 0121. Live sources must be set with setQuoteFile before install(),
 * which copies them as it finds them.
 */
#include "exchange/FileFlows.h"

#include "stores/GatewayText.h"
#include "stores/MemberFiles.h"

#include <cstdlib>

namespace korzgw
{

namespace
{

// Bit 16 of the user type: the back-office right, the only one that may ask
// for the day's deals of the whole market.
const unsigned long long kBackOfficeBit = 0x10000ULL;

// One all-quotes query: the function codes of its request and answer, the book whose quotes it
// names, and the code of the file that holds them.
struct QuoteQuery {
    const char *query;
    const char *reply;
    const char *book;
    const char *file;
};

const QuoteQuery kQuoteQueries[] = {
    {"0511", "0512", "FRA", FileCode::FraQuotes},
    {"0531", "0532", "IRS", FileCode::IrsQuotes},
    {"0544", "0545", "IRSPUB", FileCode::IrsPublicQuotes},
    {"0551", "0552", "FOR", FileCode::ForQuotes},
    {"0571", "0572", "OPT", FileCode::OptQuotes},
};

// Indexed by the product digit less '1' ('1' FRA to '4' OPT), the same digit that
// FileCode::dailyTrades turns into "961" to "964".
const char *const kDealProducts[] = {"FRA", "IRS", "FOR", "OPT"};

} // namespace

// The product digit appended to "96": '2' gives "962".
std::string FileCode::dailyTrades(char productDigit)
{
    return std::string("96") + productDigit;
}

FileFlows::Fields::Fields(RecordFields &f)
{
    request = f.shape("0121");
    requestedFile = f.spot("0121", "FileCode");
    answer = f.shape("0122");
    answeredFile = f.spot("0122", "FileCode");
    ready = f.shape("0115");
    readyFile = f.spot("0115", "FileCode");
    // Every answer that names a file is kept by its function code so naming() can find it; 0584
    // and 0596 are not in the query table and are added by hand.
    for (const QuoteQuery &q : kQuoteQueries)
        named[q.reply] = {f.shape(q.reply), f.spot(q.reply, "FileCode")};
    named["0584"] = {f.shape("0584"), f.spot("0584", "FileCode")};
    named["0596"] = {f.shape("0596"), f.spot("0596", "FileCode")};
    dealsProduct = f.spot("0595", "ProductDigit");
}

FileFlows::FileFlows(ExchangeLogic &logic, FileCatalog &catalog, const MarketBook &book,
                     const BaseArchive &base)
    : logic_(logic), f_(logic.fields()), catalog_(catalog), book_(book), base_(base)
{
}

RecordBuilder FileFlows::naming(const Request &req, const std::string &answer,
                                const std::string &errorCode, const std::string &file) const
{
    // at() throws for a code Fields did not add, so only the answers named in the Fields
    // constructor may be passed.
    const Fields::Named &n = f_.named.at(answer);
    RecordBuilder b = logic_.record(n.shape, req.formID(), errorCode);
    b.set(n.file, file);
    return b;
}

void FileFlows::install()
{
    // Whole-market files: one content for every user, put once at install.
    catalog_.put(FileCode::BaseData, base_.gzip());
    catalog_.put(FileCode::Bulletin, book_.bulletin());
    catalog_.put(FileCode::OptionBonds, book_.optionBonds());
    for (const QuoteQuery &q : kQuoteQueries) {
        // A book with a live source is built per user when it is downloaded; any other book serves
        // the market book's quote file.
        auto live = liveQuotes_.find(q.book);
        if (live == liveQuotes_.end()) {
            catalog_.put(q.file, book_.quoteFile(q.book));
            continue;
        }
        // The source is copied into the lambda, so a setQuoteFile after install() does not change
        // an installed file.
        QuoteFileSource source = live->second;
        catalog_.putUserFile(q.file, [source](const std::string &user, std::string &bytes) {
            bytes = source(user);
            return true;
        });
    }
    for (int p = 0; p < 4; ++p)
        catalog_.put(FileCode::dailyTrades(static_cast<char>('1' + p)),
                     book_.dailyTrades(kDealProducts[p]));

    // The lambdas hold references to the logic and its data, so the logic must outlive the
    // catalog's use of them.
    const GatewayData &data = logic_.data();
    ExchangeLogic &logic = logic_;
    catalog_.putUserFile(FileCode::LoginTable,
                         [&data, &logic](const std::string &id, std::string &bytes) {
                             // An unknown ID returns false and leaves bytes as they were; the
                             // login table's running numbers start after those the user noted
                             // today (dayNumber).
                             const GatewayUser *u = data.findUser(id);
                             if (u)
                                 bytes = loginTable(data, *u, [&](const std::string &key) {
                                     return logic.dayNumber(u->id, key);
                                 });
                             return u != nullptr;
                         });
    catalog_.putUserFile(FileCode::Quotas, [&data](const std::string &id, std::string &bytes) {
        const GatewayUser *u = data.findUser(id);
        if (u)
            bytes = quotaList(data, *u);
        return u != nullptr;
    });

    logic_.setHandler("0121", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { fileRequest(req, out); });
    // The download is acknowledged; no answer follows.
    logic_.setHandler("0116", [](ExchangeLogic &, const Request &, std::vector<Envelope> &) {});
    for (const QuoteQuery &q : kQuoteQueries)
        logic_.setHandler(q.query, [this](ExchangeLogic &, const Request &req,
                                          std::vector<Envelope> &out) { quoteQuery(req, out); });
    logic_.setHandler("0583", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { quoteQuery(req, out); });
    logic_.setHandler("0595", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { dailyTrades(req, out); });
}

void FileFlows::fileRequest(const Request &req, std::vector<Envelope> &out) const
{
    // The file code as the terminal wrote it; both answers echo it back.
    const std::string code = fieldOrBlanks(req.record, f_.requestedFile);
    std::string bytes;
    const std::string status = catalog_.download(code, req.user, bytes);
    auto answer = [&](const char *errorCode) {
        logic_.send(out, req.terminal,
                    logic_.record(f_.answer, req.formID(), errorCode).set(f_.answeredFile, code));
    };
    // Empty gives "0001", Denied "0004", any other status that is not Ok "0003"; only 0122 goes
    // out then, no 0115.
    if (status != FileStatus::Ok) {
        // An empty file ("0001": no data) and a file the user may not fetch
        // ("0004") are told apart from an unknown code.
        answer(status == FileStatus::Empty    ? "0001"
               : status == FileStatus::Denied ? "0004"
                                              : "0003");
        return;
    }
    answer("0000");
    // "fail 0115": the request is taken, the file then not made ready.
    std::string readyError = "0000";
    // readyError stays "0000" unless a failure for 0115 was queued with failNext; takeFailure
    // consumes it, so only this one download is affected.
    logic_.takeFailure("0115", readyError);
    logic_.send(out, req.terminal,
                logic_.record(f_.ready, req.formID(), readyError).set(f_.readyFile, code));
}

void FileFlows::quoteQuery(const Request &req, std::vector<Envelope> &out) const
{
    const std::string code = req.funCode();
    // 0583 answers "0001" when the book has no option bonds, still naming the file "584".
    if (code == "0583") {
        const bool any = !book_.optionBonds().empty();
        logic_.send(out, req.terminal,
                    naming(req, "0584", any ? "0000" : "0001", FileCode::OptionBonds));
        return;
    }
    // A query code that matches no table entry sends nothing.
    for (const QuoteQuery &q : kQuoteQueries) {
        if (code == q.query)
            logic_.send(out, req.terminal, naming(req, q.reply, "0000", q.file));
    }
}

void FileFlows::dailyTrades(const Request &req, std::vector<Envelope> &out) const
{
    // Only the first character of the product field is read.
    const char digit = fieldOrBlanks(req.record, f_.dealsProduct)[0];
    const GatewayUser *user = logic_.data().findUser(req.user);
    // The user type is read as decimal bits; an unknown user or a type that does not parse has no
    // rights.
    const unsigned long long rights =
        user ? std::strtoull(user->userType.c_str(), nullptr, 10) : 0ULL;
    std::string errorCode = "0000";
    // Checked in order: the right ("0004"), the digit's range ("0002"), an empty day's file
    // ("0001"); a back-office user asking '3' on a day with no FOR deals gets "0001".
    if (!(rights & kBackOfficeBit))
        errorCode = "0004";
    else if (digit < '1' || digit > '4')
        errorCode = "0002";
    else if (book_.dailyTrades(kDealProducts[digit - '1']).empty())
        errorCode = "0001";
    // Only a "0000" answer names the file; a refusal carries an empty file code.
    logic_.send(out, req.terminal,
                naming(req, "0596", errorCode,
                       errorCode == "0000" ? FileCode::dailyTrades(digit) : std::string()));
}

} // namespace korzgw
