/*
 * Loads a folder's firms, holidays and bonds into fixed-width records and answers two requests
 * with them through ExchangeLogic. load reads firms.csv, holidays.csv and bondinfo.csv in that
 * order; install then routes the 0411 firm query and the 0121 file request here and gives the file
 * catalog makers for the calendar and bond-data files. A 0121 checks its parameter and remembers
 * it per user before FileFlows takes the request over, and the makers later build that user's
 * bytes from what was remembered, so a user's 0121 must come before their file is made. The
 * handlers and makers hold this object, which must outlive their use.
 */
#include "exchange/AdminQueries.h"

#include "stores/CsvTable.h"
#include "stores/GatewayText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

// The products in the order of their bits in a firm's type (bit 3 FRA ...
// bit 0 OPT) and the field of each one's terms in the firm's record.
const char *const kProducts[4] = {"FRA", "IRS", "FOR", "OPT"};
// Index p matches kProducts: the terms of kProducts[p] go to kTermsFields[p], and loadFirms tests
// bit 3 - p of brokerType and businessEntity for it.
const char *const kTermsFields[4] = {"FraTerms", "IrsTerms", "ForTerms", "OptTerms"};
// The fields of a firm's record (0412) that its row fills.
const char *const kFirmFields[] = {
    "BrokerID",         "FirmName",    "FirmEName",      "FirmTaxID",     "FirmAddress",
    "FirmBusinessType", "FirmTelArea", "FirmTel",        "ContactPerson", "ContactTelArea",
    "ContactTel",       "ContactExt",  "ContactAddress", "FirmOpened",    "FirmClosed",
    "FirmStatus",       "FraTerms",    "IrsTerms",       "ForTerms",      "OptTerms"};
// The refusal of a 0121 whose parameter names no month or no known bond.
const char *const kBadParameter = "0002";

// Splits on whitespace; a blank cell gives no words, so the lists built from it fall back to their
// defaults.
std::vector<std::string> words(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// A UTF-8 cell in Big5, fitted to width; false with the reason.
bool big5Field(const std::string &utf8, size_t width, std::string &out, std::string &error)
{
    std::string big5;
    if (!toBig5(utf8, big5, error))
        return false;
    out = fitBig5(big5, width);
    return true;
}

// snprintf cuts output at 63 characters; a value printed wider than its intended width still comes
// back whole and lengthens the bond line.
std::string printfText(const char *format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A number right-aligned in width with as many of four decimals as fit.
std::string amountField(double v, size_t width)
{
    // Width 10: 12345.6789 fits with four decimals; 123456.5 gives 123456.5000 (11 characters), so
    // three are used, 123456.500. Blanks pad on the left, and when even no decimals fit the field
    // is all nines.
    for (int decimals = 4; decimals >= 0; --decimals) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%*.*f", int(width), decimals, v);
        if (std::string(buf).size() <= width)
            return buf;
    }
    return std::string(width, '9');
}

// A month-end date of the same day in an earlier month (the day capped).
std::string monthsBefore(const std::string &yyyymmdd, int months, int day)
{
    // Months are borrowed by whole years: 20240315 six months back gives m = -3, which becomes
    // month 9 of 2023, so 20230915; day 31 in February 2024 is capped to 29.
    int y = std::atoi(yyyymmdd.substr(0, 4).c_str());
    int m = std::atoi(yyyymmdd.substr(4, 2).c_str()) - months;
    while (m < 1) {
        m += 12;
        --y;
    }
    const int d = std::min(day, AdminQueries::daysOfMonth(y, m));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// The payment entries from the issue to the maturity: interest every
// 12/frequency months back from the maturity, the principal at the end.
std::string payments(const std::string &issue, const std::string &maturity, double amountYuan,
                     double couponRate, int frequency, bool zeroCoupon)
{
    std::vector<std::string> dates;
    // Interest dates exist only for a coupon bond whose frequency divides 12 (1, 2, 3, 4, 6 or
    // 12); otherwise the schedule holds the principal alone.
    if (!zeroCoupon && frequency > 0 && 12 % frequency == 0) {
        const int step = 12 / frequency;
        // Each date is counted back from the maturity with the maturity's own day, so a day capped
        // in a short month returns to 31 in the next long month instead of drifting.
        const int day = std::atoi(maturity.substr(6, 2).c_str());
        for (int k = 0;; ++k) {
            const std::string d = monthsBefore(maturity, k * step, day);
            // Dates compare as yyyymmdd text; the first on or before the issue ends the list, and
            // k > 400 bounds it at 401 dates. Issue 20200115, maturity 20220115, frequency 2:
            // 20220115, 20210715, 20210115, 20200715 are kept, then 20200115 stops.
            if (d <= issue || k > 400)
                break;
            // Inserting at the front leaves the dates ascending; k = 0 is the maturity itself, so
            // the maturity carries an interest entry before the principal entry.
            dates.insert(dates.begin(), d);
        }
    }
    // Amounts are in ten-thousands of yuan: 50,000,000 yuan is 5000, and at 2% paid twice a year
    // each interest entry is 5000 * 2 / 100 / 2 = 50.
    const double tenThousands = amountYuan / 10000.0;
    std::string out;
    int n = 0;
    // A rate not fixed yet (negative) pays an amount not known yet.
    const double interest = couponRate < 0 ? 0.0 : tenThousands * couponRate / 100.0 / frequency;
    for (const std::string &d : dates) {
        out += d + "I" + amountField(interest, 10);
        ++n;
    }
    out += maturity + "P" + amountField(tenThousands, 10);
    ++n;
    char count[16];
    std::snprintf(count, sizeof count, "%03d", n);
    return count + out;
}

bool loadHolidays(const std::string &path, std::map<std::string, std::string> &holidays,
                  std::string &error)
{
    CsvTable t;
    if (!t.load(path,
                {{keyColumn("date", CsvCell::Digits),
                  {"types", CsvCell::Digits, CsvCount::OneOrBlank}}},
                error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string date = t.cell(r, "date");
        if (date.size() != 8)
            return t.refuse(r, "the date is not yyyymmdd", error);
        const std::string types = t.cell(r, "types");
        // A holiday's types are the calendar type characters it closes; a blank types cell stores
        // 13, closing the day for both types 1 and 3 that calendarLine looks up.
        holidays[date] = types.empty() ? "13" : types;
    }
    return true;
}

bool loadBonds(const std::string &path, std::vector<BondInfo> &bonds, std::string &error)
{
    // These four columns must be eight characters and go into the line unchanged.
    const char *const dates[] = {"issue", "maturity", "firstTrade", "ratingDate"};
    CsvForm form{{keyColumn("id"),
                  {"domestic", CsvCell::Digits},
                  {"taxRate", CsvCell::Number},
                  // Negative: not fixed yet.
                  {"couponRate", CsvCell::SignedNumber},
                  {"denominations", CsvCell::Digits, CsvCount::Words},
                  {"term", CsvCell::Number},
                  {"couponFreq", CsvCell::Digits},
                  {"compoundFreq", CsvCell::Digits},
                  {"issueAmount", CsvCell::Digits},
                  {"auctionRate", CsvCell::Number},
                  {"auctionPrice", CsvCell::Number}}};
    for (const char *d : dates)
        form.columns.push_back({d, CsvCell::Digits});
    for (const char *c :
         {"type", "short", "full", "currency", "form", "coupon", "rateKind", "interestKind", "tax",
          "redemption", "rating", "remarks", "bank", "put", "benchmark", "whenIssued"})
        form.columns.push_back({c});
    CsvTable t;
    if (!t.load(path, form, error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        auto cell = [&](const char *name) { return t.cell(r, name); };
        auto num = [&](const char *name) { return std::atof(cell(name).c_str()); };
        const std::string id = cell("id");
        for (const char *d : dates)
            if (cell(d).size() != 8)
                return t.refuse(r, std::string(d) + " is not yyyymmdd", error);
        std::string shortName, fullName, redemption, rating, remarks;
        if (id.size() != 7)
            return t.refuse(r, "the bond ID is not seven characters", error);
        // Text columns are converted from UTF-8 to Big5 and fitted to their record widths; a
        // conversion failure refuses the row with the conversion's reason.
        if (!big5Field(cell("short"), 16, shortName, error) ||
            !big5Field(cell("full"), 48, fullName, error) ||
            !big5Field(cell("redemption"), 40, redemption, error) ||
            !big5Field(cell("rating"), 10, rating, error) ||
            !big5Field(cell("remarks"), 40, remarks, error))
            return t.refuse(r, error, error);
        std::string denominations;
        const std::vector<std::string> d = words(cell("denominations"));
        // Six denomination slots of five characters: the first six words zero-padded, missing
        // slots blank, further words ignored.
        for (size_t i = 0; i < 6; ++i)
            denominations += i < d.size() ? padLeft(d[i], 5, '0') : std::string(5, ' ');
        const int couponFreq = std::atoi(cell("couponFreq").c_str());
        char freqs[32];
        std::snprintf(freqs, sizeof freqs, "%03d%03d", couponFreq,
                      std::atoi(cell("compoundFreq").c_str()));
        // The slot widths add up to 290, so a value printed wider than its slot, such as a coupon
        // rate of 100 or more in %7.4f or an issue amount over 12 digits, lengthens the line and
        // the row is refused below.
        std::string line =
            id + fitBig5(cell("domestic"), 1) + fitBig5(cell("type"), 2) + shortName + fullName +
            fitBig5(cell("currency"), 3) + cell("issue") + cell("maturity") + cell("firstTrade") +
            fitBig5(cell("form"), 1) + fitBig5(cell("coupon"), 1) + fitBig5(cell("rateKind"), 1) +
            fitBig5(cell("interestKind"), 1) + fitBig5(cell("tax"), 1) +
            printfText("%6.3f", num("taxRate")) + printfText("%7.4f", num("couponRate")) +
            denominations + printfText("%6.2f", num("term")) + redemption + freqs +
            padLeft(cell("issueAmount"), 12, '0') + rating + cell("ratingDate") + remarks +
            printfText("%7.4f", num("auctionRate")) + printfText("%8.4f", num("auctionPrice")) +
            fitBig5(cell("bank"), 1) + fitBig5(cell("put"), 1) + fitBig5(cell("benchmark"), 1) +
            fitBig5(cell("whenIssued"), 1);
        if (line.size() != 290)
            return t.refuse(r, "a field does not fit", error);
        // A coupon cell of 2 is taken as zero coupon; the payment schedule follows the 290 fixed
        // characters.
        line += payments(cell("issue"), cell("maturity"), num("issueAmount"), num("couponRate"),
                         couponFreq, cell("coupon") == "2");
        bonds.push_back({id, line, cell("maturity")});
    }
    return true;
}

} // namespace

AdminQueries::Fields::Fields(RecordFields &f)
{
    // Shapes and spots are looked up once by name so the handlers need no search per request; put
    // in loadFirms looks field names up in firm and refuses any not found.
    firmQuery = f.shape("0411");
    queriedFirm = f.spot("0411", "BrokerID");
    firmAnswer = f.shape("0412");
    for (const char *name : kFirmFields)
        firm[name] = f.spot("0412", name);
    fileQuery = f.shape("0121");
    fileCode = f.spot("0121", "FileCode");
    fileParameter = f.spot("0121", "FileParameter");
    fileAnswer = f.shape("0122");
    answeredFile = f.spot("0122", "FileCode");
}

AdminQueries::AdminQueries(ExchangeLogic &logic, FileCatalog &catalog, FileFlows &flows)
    : logic_(logic), f_(logic.fields()), catalog_(catalog), flows_(flows)
{
}

bool AdminQueries::loadFirms(const std::string &path, std::string &error)
{
    // The firm's details the record carries; its terms from its markets
    // (bits of brokerType and businessEntity), limits and quote ranges.
    const auto optional = [](const char *name, CsvCell cell = CsvCell::Text,
                             CsvCount count = CsvCount::One) {
        return CsvColumn{name, cell, count, true};
    };
    CsvTable t;
    if (!t.load(path,
                {{keyColumn("firm", CsvCell::Digits),
                  {"name"},
                  optional("ename"),
                  optional("taxId"),
                  optional("address"),
                  optional("businessType"),
                  optional("tel"),
                  optional("contact"),
                  optional("contactTel"),
                  optional("contactExt"),
                  optional("contactAddress"),
                  optional("opened", CsvCell::Digits, CsvCount::OneOrBlank),
                  optional("closed", CsvCell::Digits, CsvCount::OneOrBlank),
                  optional("status"),
                  optional("brokerType", CsvCell::Digits, CsvCount::OneOrBlank),
                  optional("businessEntity", CsvCell::Digits, CsvCount::OneOrBlank),
                  optional("contracted"),
                  optional("limits", CsvCell::Digits, CsvCount::Words),
                  optional("quoteRanges", CsvCell::Digits, CsvCount::Words)}},
                error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        auto cell = [&](const char *name) { return t.cell(r, name); };
        FirmDetails firm;
        firm.code = cell("firm");
        // A value goes to its field whole or the row is refused.
        auto put = [&](const char *field, const std::string &value) {
            // A shorter value is accepted; the width is checked in bytes after any Big5
            // conversion, and a refusal ends the row and the whole load.
            const auto spot = f_.firm.find(field);
            if (spot == f_.firm.end() || value.size() > spot->second.width)
                return t.refuse(r, std::string(field) + " does not fit its field", error);
            firm.fields.push_back({field, value});
            return true;
        };
        auto text = [&](const char *field, const char *column) {
            std::string big5;
            if (!toBig5(cell(column), big5, error))
                return t.refuse(r, error, error);
            return put(field, big5);
        };
        // A telephone "area-number".
        auto tel = [&](const char *areaField, const char *numberField, const char *column) {
            // 02-12345678 gives area 02 and number 12345678; without a dash the area is empty and
            // the whole cell is the number, each checked against its own field's width.
            const std::string t = cell(column);
            const size_t dash = t.find('-');
            return put(areaField, dash == std::string::npos ? std::string() : t.substr(0, dash)) &&
                   put(numberField, dash == std::string::npos ? t : t.substr(dash + 1));
        };
        // A blank closed date becomes 00000000 only when an opened date is given; with both blank
        // both fields stay empty.
        const std::string opened = cell("opened");
        // The first field that fails ends loadFirms with false, leaving the firms of earlier rows
        // in firms_.
        if (!put("BrokerID", firm.code) || !text("FirmName", "name") ||
            !text("FirmEName", "ename") || !put("FirmTaxID", cell("taxId")) ||
            !text("FirmAddress", "address") || !put("FirmBusinessType", cell("businessType")) ||
            !tel("FirmTelArea", "FirmTel", "tel") || !text("ContactPerson", "contact") ||
            !tel("ContactTelArea", "ContactTel", "contactTel") ||
            !put("ContactExt", cell("contactExt")) || !text("ContactAddress", "contactAddress") ||
            !put("FirmOpened", opened) ||
            !put("FirmClosed", cell("closed").empty() && !opened.empty() ? std::string("00000000")
                                                                         : cell("closed")) ||
            !put("FirmStatus", cell("status")))
            return false;
        // A blank cell reads as 0, so every product then gets N for may-trade and business entity.
        const unsigned long brokerType = std::strtoul(cell("brokerType").c_str(), nullptr, 10);
        const unsigned long entity = std::strtoul(cell("businessEntity").c_str(), nullptr, 10);
        const std::vector<std::string> contracted = words(cell("contracted"));
        const std::vector<std::string> limits = words(cell("limits"));
        const std::vector<std::string> ranges = words(cell("quoteRanges"));
        for (int p = 0; p < 4; ++p) {
            // p = 0 (FRA) tests bit 8 and p = 3 (OPT) bit 1: brokerType 10 lets FRA and FOR trade.
            const unsigned long bit = 1ul << (3 - p);
            bool isContracted = false;
            for (const std::string &c : contracted)
                isContracted = isContracted || c == kProducts[p];
            // A missing limit defaults to 0 and a missing range to blanks, by position in product
            // order.
            const std::string limit = size_t(p) < limits.size() ? limits[size_t(p)] : "0";
            const std::string range = size_t(p) < ranges.size() ? ranges[size_t(p)] : "";
            // The terms' own form: may trade, contracted, a business entity
            // (Y/N each), the limit in 12 digits and the quote range in 3
            // (blanks: none).
            if (limit.size() > 12 || range.size() > 3)
                return t.refuse(
                    r, std::string("the ") + kProducts[p] + " limit or quote range is too long",
                    error);
            // Each terms value is 18 characters: FRA with brokerType 8, contracted FRA, entity 0,
            // limit 500000 and range 5 gives YYN000000500000005.
            if (!put(kTermsFields[p],
                     std::string(1, (brokerType & bit) ? 'Y' : 'N') + (isContracted ? "Y" : "N") +
                         ((entity & bit) ? "Y" : "N") + padLeft(limit, 12, '0') +
                         (range.empty() ? std::string("   ") : padLeft(range, 3, '0'))))
                return false;
        }
        firms_.push_back(firm);
    }
    return true;
}

bool AdminQueries::load(const std::string &folder, std::string &error)
{
    // All three sets are emptied first; the && stops at the first failing file, so the files after
    // it stay empty and those before keep what was read.
    firms_.clear();
    bonds_.clear();
    holidays_.clear();
    // A slash is added unless the folder is empty or ends in one; an empty folder leaves the bare
    // file names.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return loadFirms(dir + "firms.csv", error) &&
           loadHolidays(dir + "holidays.csv", holidays_, error) &&
           loadBonds(dir + "bondinfo.csv", bonds_, error);
}

const BondInfo *AdminQueries::findBond(const std::string &id) const
{
    // Linear search; the first bond with the ID wins.
    for (const BondInfo &b : bonds_)
        if (b.id == id)
            return &b;
    return nullptr;
}

int AdminQueries::daysOfMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Out-of-range months give 0; February gains a day in Gregorian leap years, so 2000 has 29
    // days and 1900 has 28.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

int AdminQueries::weekday(int year, int month, int day)
{
    // Days from 1970-01-01 (a Thursday) by the civil calendar.
    year -= month <= 2;
    // With years counted from March, February comes last and its leap day needs no special case;
    // years split into 400-year eras of 146097 days, and -399 makes the division round down for
    // negative years.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    // Day of the March-based year: March 1 is 0, since (153 * 0 + 2) / 5 = 0.
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = era * 146097 + doe - 719468;
    // 0 is Sunday through 6 Saturday: 1970-01-01 gives days 0 and (0 + 11) % 7 = 4, Thursday;
    // adding 11 keeps a negative remainder from going below zero.
    return int(((days % 7) + 11) % 7);
}

std::string AdminQueries::calendarLine(int year, int month, char type,
                                       const std::map<std::string, std::string> &holidays)
{
    // One character per day 1 to 31; weekends, holidays of the type and days past the month's end
    // stay 0, so February 2024 ends in 00 for days 30 and 31.
    std::string line(31, '0');
    const int days = daysOfMonth(year, month);
    for (int d = 1; d <= days; ++d) {
        const int w = weekday(year, month, d);
        if (w == 0 || w == 6)
            continue;
        char date[40];
        std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, d);
        auto h = holidays.find(date);
        // The holiday's types string is searched for the type character, so 13 closes the day in
        // both calendars.
        if (h != holidays.end() && h->second.find(type) != std::string::npos)
            continue;
        line[size_t(d - 1)] = '1';
    }
    return line;
}

bool AdminQueries::isSettlementDay(const std::string &yyyymmdd) const
{
    // Anything but eight digits naming a real date is no settlement day; a real one is a weekday
    // not closed by a holiday of type 3.
    if (yyyymmdd.size() != 8 || yyyymmdd.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int year = std::atoi(yyyymmdd.substr(0, 4).c_str());
    const int month = std::atoi(yyyymmdd.substr(4, 2).c_str());
    const int day = std::atoi(yyyymmdd.substr(6, 2).c_str());
    if (month < 1 || month > 12 || day < 1 || day > daysOfMonth(year, month))
        return false;
    return calendarLine(year, month, '3', holidays_)[size_t(day - 1)] == '1';
}

void AdminQueries::install()
{
    logic_.setHandler("0411", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { firmQuery(req, out); });
    logic_.setHandler("0121", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { fileRequest(req, out); });
    // The calendar is built from what this user last asked in 0121, seven characters of year,
    // month and type; a user who asked nothing gets no file.
    catalog_.putUserFile(FileCode::Calendar, [this](const std::string &user, std::string &bytes) {
        auto asked = calendarAsked_.find(trimBlanks(user));
        if (asked == calendarAsked_.end())
            return false;
        const std::string &p = asked->second;
        bytes = calendarLine(std::atoi(p.substr(0, 4).c_str()), std::atoi(p.substr(4, 2).c_str()),
                             p[6], holidays_) +
                "\r\n";
        return true;
    });
    // Bond data likewise: the remembered ID is looked up again and the file is its line with
    // payments, ended by CRLF.
    catalog_.putUserFile(FileCode::BondData, [this](const std::string &user, std::string &bytes) {
        auto asked = bondAsked_.find(trimBlanks(user));
        const BondInfo *bond = asked == bondAsked_.end() ? nullptr : findBond(asked->second);
        if (bond)
            bytes = bond->line + "\r\n";
        return bond != nullptr;
    });
}

void AdminQueries::firmQuery(const Request &req, std::vector<Envelope> &out) const
{
    // Blanks around the queried ID are trimmed before it is matched against the firm codes from
    // firms.csv.
    const std::string code = trimBlanks(fieldOrBlanks(req.record, f_.queriedFirm));
    for (const FirmDetails &f : firms_) {
        if (f.code == code) {
            // The first matching firm answers 0000 with every field loaded for it; with no match
            // the answer is 0003 with no firm fields.
            RecordBuilder answer = logic_.record(f_.firmAnswer, req.formID(), "0000");
            for (const auto &field : f.fields)
                answer.set(f_.firm.at(field.first), field.second);
            logic_.send(out, req.terminal, answer);
            return;
        }
    }
    logic_.send(out, req.terminal, logic_.record(f_.firmAnswer, req.formID(), "0003"));
}

void AdminQueries::fileRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string code = fieldOrBlanks(req.record, f_.fileCode);
    const std::string parameter = fieldOrBlanks(req.record, f_.fileParameter);
    const std::string user = trimBlanks(req.user);
    bool known = true;
    // A calendar parameter needs six digits of year and month (year above 0, month 1 to 12) and
    // type 1 or 3 as its seventh character; 2024031 asks March 2024, type 1.
    if (code == FileCode::Calendar) {
        const int year = std::atoi(parameter.substr(0, 4).c_str());
        const int month = std::atoi(parameter.substr(4, 2).c_str());
        const char type = parameter[6];
        known = allDigits(parameter.substr(0, 6)) && year > 0 && month >= 1 && month <= 12 &&
                (type == '1' || type == '3');
        // Remembered per trimmed user name; a later request replaces the earlier one.
        if (known)
            calendarAsked_[user] = parameter.substr(0, 7);
    } else if (code == FileCode::BondData) {
        // Other file codes skip these checks and go straight to FileFlows.
        known = findBond(trimBlanks(parameter)) != nullptr;
        if (known)
            bondAsked_[user] = trimBlanks(parameter);
    }
    // A refused parameter answers 0122 with 0002 and the asked code echoed, and FileFlows never
    // sees the request.
    if (!known) {
        logic_.send(
            out, req.terminal,
            logic_.record(f_.fileAnswer, req.formID(), kBadParameter).set(f_.answeredFile, code));
        return;
    }
    flows_.fileRequest(req, out);
}

} // namespace korzgw
