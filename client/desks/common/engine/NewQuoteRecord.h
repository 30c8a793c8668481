#pragma once
// The new quote of the quote window family, built from its values alone: the
// quote window sends it for a side the dealer posts, and the quote load
// generator through the builder each desk enters (NewQuoteBuilders) for the
// orders of its runs.
#include "desks/common/engine/QuoteProfile.h"
#include "desks/common/frame/engine/NewQuoteBuilders.h"

#include <memory>
#include <string>
#include <vector>

namespace korz
{

struct NewQuoteValues {
    std::string key;  // the window's registry key (4 digits)
    std::string time; // "hhmmss"
    std::string sequence, ticket;
    std::vector<std::string> rowKeys; // in key-column order, as the row holds them
    int side = 0;
    long long quantity = 1;
    double rate = 0;
    char anonymity = 'Y';
    long long range = 0;
    std::string rateIndex; // the desks whose record has one
    // Counterparty codes; none, or one holding "A" (the whole market): n = 0.
    std::vector<std::string> members;
};

// The record into w (of the profile's new-quote length). False when a value
// does not fit its field: w.refused() names it.
bool BuildNewQuote(const QuoteProfile &p, const NewQuoteValues &q, RecordWriter &w);

// The load generator's builder of the desk of this profile: quantity 1,
// anonymous, range 0, the product's first rate index, the row keys and side
// of the profile's loadOrder hook.
NewQuoteBuilder NewQuoteBuilderOf(std::shared_ptr<const QuoteProfile> profile);
// Enters it under the profile's digit.
void enterNewQuoteBuilder(std::shared_ptr<const QuoteProfile> profile);

} // namespace korz
