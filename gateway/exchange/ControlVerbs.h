// A set of control commands that a part of the exchange brings with it (the
// FRA market's "fra-" commands): the control channel hands it the lines of
// its verbs and sends what they make through the deliverer it is given.
#ifndef KORZGW_CONTROLVERBS_H
#define KORZGW_CONTROLVERBS_H

#include "exchange/ExchangeLogic.h"

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class ControlVerbs
{
  public:
    // Sends records to the terminals; false when they could not go out.
    using Deliver = std::function<bool(const std::vector<Envelope> &)>;

    virtual ~ControlVerbs() = default;

    // Its verbs, in the order in which the list of commands names them.
    virtual std::vector<std::string> verbs() const = 0;
    // Whether the verb is one of its own (a mistyped one among them).
    virtual bool owns(const std::string &verb) const = 0;
    // The verb's usage: the verb and the words it takes, as its refusal
    // shows them ("fra-trade TICKET QTY [TAKER]"); empty for a verb it does
    // not know. The control refuses a line with more words than the usage
    // names, or fewer than it needs, before the verb runs (mostWords(),
    // fewestWords()).
    virtual std::string usage(const std::string &verb) const = 0;
    // The answer line ("OK ..." or "ERR ...") of a verb it owns; args holds
    // the rest of the line.
    virtual std::string run(const std::string &verb, std::istringstream &args,
                            const Deliver &deliver) = 0;

    // The answer refusing a line of the verb: "ERR usage: " and its usage.
    std::string refusal(const std::string &verb) const { return refusalOf(usage(verb)); }
    static std::string refusalOf(const std::string &usage) { return "ERR usage: " + usage; }

    // The most words after the verb that a usage names: a word in brackets
    // counts (it may be left out), "WORD..." takes the rest of the line
    // (kAnyWords), " | " parts two forms (each may repeat the verb), and a
    // note in parentheses ends the words.
    static const size_t kAnyWords = static_cast<size_t>(-1);
    static size_t mostWords(const std::string &usage);
    // The fewest words after the verb that a usage needs: a word in
    // brackets may be left out, "WORD..." may stand for none, of two forms
    // the one of fewer counts, and a note in parentheses ends the words.
    static size_t fewestWords(const std::string &usage);
};

} // namespace korzgw

#endif
