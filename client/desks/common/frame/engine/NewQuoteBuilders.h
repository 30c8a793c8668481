#pragma once
// The new quotes of the desks as the quote load generator asks for them: each
// desk enters, when it is registered, one builder made on its quote window's
// profile, under its product digit (1 FRA, 2 IRS, 3 bond forward, 4 bond
// option). Administration reaches the desks' records only through here, in
// plain types. Builders run on the user-interface thread (they read the
// product objects).
#include <functional>
#include <string>
#include <vector>

namespace korz
{

// One new quote of a load run.
struct NewQuoteOrder {
    std::string instrument; // as Test.ini names it ("1x4", "03", "A140101"), Big5
    std::string price;      // the rate, yield or volatility as written
    int term = 1;           // k, 1 to 4: the side, the tenor or term
    int strike = 1;         // s, the place in the bond's strike list
    // Counterparty codes (4 bytes each); none: the whole market.
    std::vector<std::string> members;
    std::string sequence; // 5 digits
    std::string ticket;   // "Q" and 4 digits
    std::string key;      // the window's registry key (4 digits)
};

enum class NewQuoteResult {
    Built,
    NoStrike, // the bond has no s-th strike: nothing to send
    Refused,  // a value does not fit its field (refused names it)
};

struct NewQuoteBuilder {
    // How many strikes a term runs through (1: the product has none).
    int strikes = 0;
    // A run sends to the members of a quote group it names (else always to
    // the whole market).
    bool toGroups = false;
    std::function<NewQuoteResult(const NewQuoteOrder &order, std::string &record,
                                 std::string &refused)>
        build;
};

// Enters (or replaces) the builder of a digit; digits outside 1-4 are ignored.
void setNewQuoteBuilder(int digit, NewQuoteBuilder builder);
// nullptr when no desk entered one.
const NewQuoteBuilder *newQuoteBuilder(int digit);
// Forgets every builder (tests).
void clearNewQuoteBuilders();

} // namespace korz
