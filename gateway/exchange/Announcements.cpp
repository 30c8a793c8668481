/*
 * Checks the arguments of the announce control command and turns each text into one fixed-layout
 * line of Bulletin.dat. It appends those lines to the bulletin the market book holds, puts the
 * whole bulletin back into the catalog under the bulletin file code, and sends the 0597 notice.
 * lines() only reads the bulletin, so it can refuse without side effects; run() is where the
 * bulletin grows.
 */
#include "exchange/Announcements.h"

#include "exchange/FileFlows.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"
#include "stores/MarketBook.h"

namespace korzgw
{

namespace
{

const char *const kAnnounceUsage = "announce SERIAL CATEGORY PRODUCT DATE TEXT...";

// Scans the bulletin line by line, splitting at LF, and compares each line's first four bytes (its
// serial) with the given one. A last line without a line end is still checked.
bool alreadyAnnounced(const std::string &bulletin, const std::string &serial)
{
    for (size_t at = 0; at < bulletin.size();) {
        if (bulletin.compare(at, 4, serial) == 0)
            return true;
        const size_t end = bulletin.find('\n', at);
        at = end == std::string::npos ? bulletin.size() : end + 1;
    }
    return false;
}

} // namespace

Announcements::Announcements(ExchangeLogic &logic, MarketBook &book, FileCatalog &catalog)
    : logic_(logic), book_(book), catalog_(catalog)
{
}

std::string Announcements::lines(const std::string &serial, const std::string &category,
                                 const std::string &product, const std::string &date,
                                 const std::vector<std::string> &texts, std::string &error) const
{
    if (serial.size() != 4 || !allDigits(serial)) {
        error = "the serial " + serial + " is not four digits";
        return std::string();
    }
    if (category.size() != 2 || !allDigits(category)) {
        error = "the category " + category + " is not two digits";
        return std::string();
    }
    if (product != "-" && product != "FRA" && product != "IRS" && product != "FOR" &&
        product != "OPT") {
        error = "the product " + product + " is none of FRA, IRS, FOR, OPT and -";
        return std::string();
    }
    if (date.size() != 8 || !allDigits(date)) {
        error = "the date " + date + " is not yyyymmdd";
        return std::string();
    }
    if (texts.empty() || texts.size() > 99) {
        error = "an announcement has 1 to 99 lines";
        return std::string();
    }
    if (alreadyAnnounced(book_.bulletin(), serial)) {
        error = "the serial " + serial + " is announced already";
        return std::string();
    }
    // Each line is the serial (4), the line number from 01 (2), the category (2), the product or
    // three blanks (3), the date (8), eight blanks and "0000", then the Big5 text and CR LF. The
    // text is converted before its length is measured, because the 60-byte limit counts Big5
    // bytes.
    std::string bytes;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string text;
        if (!toBig5(texts[i], text, error))
            return std::string();
        if (text.size() > 60) {
            error = "line " + std::to_string(i + 1) + " is longer than 60 Big5 bytes";
            return std::string();
        }
        bytes += serial + zeroPadded(static_cast<long long>(i + 1), 2) + category +
                 (product == "-" ? std::string(3, ' ') : product) + date + std::string(8, ' ') +
                 "0000" + text + "\r\n";
    }
    return bytes;
}

std::string Announcements::usage(const std::string &verb) const
{
    return owns(verb) ? kAnnounceUsage : std::string();
}

std::string Announcements::run(const std::string &verb, std::istringstream &args,
                               const Deliver &deliver)
{
    std::string serial, category, product, date, word;
    args >> serial >> category >> product >> date;
    std::vector<std::string> texts;
    while (args >> word)
        texts.push_back(word);
    // Fewer than four words leave the date empty. The texts may still be empty, which lines()
    // refuses.
    if (date.empty())
        return refusal(verb);
    std::string error;
    const std::string added = lines(serial, category, product, date, texts, error);
    if (added.empty())
        return "ERR " + error;
    // The catalog gets the grown bulletin after the book does and before the notice goes out, so a
    // client fetching the file on 0597 reads the new lines.
    book_.setBulletin(book_.bulletin() + added);
    catalog_.put(FileCode::Bulletin, book_.bulletin());
    const std::vector<Envelope> out = logic_.notice("0597", "0000");
    return deliver(out) ? "OK " + std::to_string(out.size()) : "ERR not sent";
}

} // namespace korzgw
