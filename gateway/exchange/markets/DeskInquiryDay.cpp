// A desk's open inquiries in korzgw's day store (FRA's section
// "fra-inquiries", IRS's "irs-inquiries", bond forward's "for-inquiries"), so
// that a restart on the same day keeps them and their answers (the serials
// and tickets they drew are kept with korzgw's other running numbers, in the
// day counters). Lines, each its kind first:
//   inquiry   user, firm, trader, window, inquiry number, instrument,
//             amount, rate index (empty for a desk without), time
//   to        serial, firm, answer, arrival, scripted answer done (1/0)
//   quote     ticket, side, rate, amount, answerer (user, firm, trader,
//             window), sent, state, end told (1/0)
// A "to" belongs to the inquiry before it, a "quote" to the "to" before it.
#include "exchange/markets/DeskInquiries.h"

#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

namespace
{

const char *const kInquiryStates[] = {"live", "replaced", "withdrawn", "dealt", "expired"};

bool dayNumber(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

bool inquiryState(const std::string &s, InquiryQuote::State &state)
{
    for (int i = 0; i < 5; ++i)
        if (s == kInquiryStates[i]) {
            state = InquiryQuote::State(i);
            return true;
        }
    return false;
}

bool flag(const std::string &s, bool &value)
{
    value = s == "1";
    return s == "0" || s == "1";
}

// The number of a letter and four digits ("I0007": 7); 0 for none.
long long letterNumber(const std::string &s, char letter)
{
    return s.size() == 5 && s[0] == letter && allDigits(s.substr(1)) ? std::atoll(s.c_str() + 1)
                                                                     : 0;
}

bool isSerial(const std::string &s)
{
    return s.size() == 5 && allDigits(s);
}

} // namespace

void DeskInquiries::keepDay()
{
    for (DayCounter *c : counters())
        logic_.dayCounters().add(*c);
    answered_.keepIn(logic_.dayStore(), desk_.resendSection);
    logic_.dayStore().addSection(
        desk_.daySection,
        [this](std::vector<DayStore::Entry> &entries) {
            // Each inquiry an entry with its counterparties and quotes, under
            // its first serial (serials are never given twice in a day).
            for (const DeskInquiry &inq : inquiries_) {
                entries.push_back({inq.counterparties.empty()
                                       ? DayStore::fields({inq.user, inq.inquiryNo, inq.time})
                                       : inq.counterparties.front().serial,
                                   {}});
                std::vector<std::string> &lines = entries.back().lines;
                lines.push_back(DayStore::fields({"inquiry", inq.user, inq.firm, inq.trader,
                                                  inq.formID, inq.inquiryNo, inq.contract,
                                                  inq.amount, inq.index, inq.time}));
                for (const InquiryCounterparty &cp : inq.counterparties) {
                    lines.push_back(DayStore::fields({"to", cp.serial, cp.firm, cp.answer,
                                                      std::to_string(cp.arrivedAt),
                                                      cp.scriptedDone ? "1" : "0"}));
                    for (const InquiryQuote &q : cp.quotes)
                        lines.push_back(DayStore::fields(
                            {"quote", q.ticket, std::string(1, q.side), std::to_string(q.rate),
                             q.amount, q.answerer.user, q.answerer.firm, q.answerer.trader,
                             q.answerer.formID, std::to_string(q.sentAt),
                             kInquiryStates[int(q.state)], q.endTold ? "1" : "0"}));
                }
            }
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::vector<DeskInquiry> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                const std::string kind = line.substr(0, line.find('\t'));
                bool ok = false;
                if (kind == "inquiry" && DayStore::split(line, 10, f)) {
                    DeskInquiry inq;
                    inq.user = f[1];
                    inq.firm = f[2];
                    inq.trader = f[3];
                    inq.formID = f[4];
                    inq.inquiryNo = f[5];
                    inq.contract = f[6];
                    inq.amount = f[7];
                    inq.index = f[8];
                    inq.time = f[9];
                    ok = inq.formID.size() == 8 && inq.inquiryNo.size() == 5 &&
                         inq.contract.size() == f_.instrumentWidth && inq.amount.size() == 4 &&
                         inq.index.size() == f_.index.width && inq.time.size() == 6;
                    if (ok)
                        kept.push_back(inq);
                } else if (kind == "to" && DayStore::split(line, 6, f) && !kept.empty()) {
                    InquiryCounterparty cp;
                    cp.serial = f[1];
                    cp.firm = f[2];
                    cp.answer = f[3];
                    ok = cp.serial.size() == 5 && allDigits(cp.serial) &&
                         (cp.answer.empty() || cp.answer == "0" || cp.answer == "1") &&
                         dayNumber(f[4], 18) && flag(f[5], cp.scriptedDone);
                    cp.arrivedAt = ok ? std::atoll(f[4].c_str()) : 0;
                    if (ok)
                        kept.back().counterparties.push_back(cp);
                } else if (kind == "quote" && DayStore::split(line, 12, f) && !kept.empty() &&
                           !kept.back().counterparties.empty()) {
                    InquiryQuote q;
                    q.ticket = f[1];
                    q.side = f[2].empty() ? ' ' : f[2][0];
                    q.amount = f[4];
                    q.answerer = InquiryAnswerer{f[5], f[6], f[7], f[8]};
                    ok = q.ticket.size() == 5 && (f[2] == "B" || f[2] == "S") &&
                         dayNumber(f[3], 7) && q.amount.size() == 4 && dayNumber(f[9], 18) &&
                         inquiryState(f[10], q.state) && flag(f[11], q.endTold);
                    q.rate = ok ? std::atoll(f[3].c_str()) : 0;
                    q.sentAt = ok ? std::atoll(f[9].c_str()) : 0;
                    if (ok)
                        kept.back().counterparties.back().quotes.push_back(q);
                }
                if (!ok) {
                    error = "not a line of the open inquiries: [" + line + "]";
                    return false;
                }
            }
            take = [this, kept] { inquiries_ = kept; };
            return true;
        });
    salvageNumbers();
}

void DeskInquiries::salvageNumbers()
{
    // A day store set aside unread: the serials go on after every one found
    // in it (an inquiry's key, its counterparties' lines), korzgw's own
    // inquiry numbers and quote tickets after every one its inquiries,
    // quotes and its side of a deal hold.
    const auto drawn = [this](const std::string &ticket) {
        const long long n = letterNumber(ticket, 'Q');
        if (n > 9000)
            drawnTickets_.continueAfter(n - 9000);
    };
    DayStore &store = logic_.dayStore();
    store.addSalvage(desk_.daySection, [this, drawn](const std::vector<std::string> &keys,
                                                     const std::vector<std::string> &lines) {
        for (const std::string &key : keys)
            if (isSerial(key))
                serials_.continueAfter(std::atoll(key.c_str()));
        std::vector<std::string> f;
        for (const std::string &line : lines) {
            if (!DayStore::splitAll(line, f))
                continue;
            if (f[0] == "to" && f.size() == 6 && isSerial(f[1]))
                serials_.continueAfter(std::atoll(f[1].c_str()));
            else if (f[0] == "inquiry" && f.size() == 10 && f[1].empty())
                houseInquiries_.continueAfter(letterNumber(f[5], 'I'));
            else if (f[0] == "quote" && f.size() == 12 && f[5].empty())
                drawn(f[1]);
        }
    });
    store.addSalvage(desk_.quotes.deals.daySection, [drawn](const std::vector<std::string> &,
                                                            const std::vector<std::string> &lines) {
        DealParty buyer, seller;
        for (const std::string &line : lines)
            if (DealFile::dayParties(line, buyer, seller))
                for (const DealParty *p : {&buyer, &seller})
                    if (p->user.empty())
                        drawn(p->ticket);
    });
}

} // namespace korzgw
