#include "exchange/ControlVerbs.h"

#include <algorithm>

namespace korzgw
{

const size_t ControlVerbs::kAnyWords;

namespace
{

// The words of each form of a usage, after its verb: take(optional, many)
// for each (optional: in brackets; many: "WORD...", the rest of the line),
// then formEnd() at the end of each form. A note in parentheses ends the
// words, and a form after the first may name the verb again.
template <typename Take, typename FormEnd>
void eachWord(const std::string &usage, Take take, FormEnd formEnd)
{
    std::istringstream in(usage);
    std::string verb, word;
    in >> verb;
    // How deep in brackets the next word stands.
    int depth = 0;
    bool formStart = false;
    while (in >> word && word[0] != '(') {
        if (word == "|") {
            formStart = true;
            formEnd();
            continue;
        }
        const bool again = formStart && word == verb;
        formStart = false;
        const bool optional = depth > 0 || word[0] == '[';
        depth += int(std::count(word.begin(), word.end(), '[')) -
                 int(std::count(word.begin(), word.end(), ']'));
        if (!again)
            take(optional, word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0);
    }
    formEnd();
}

} // namespace

size_t ControlVerbs::mostWords(const std::string &usage)
{
    size_t most = 0, words = 0;
    bool any = false;
    eachWord(
        usage,
        [&](bool, bool many) {
            any = any || many;
            ++words;
        },
        [&] {
            most = std::max(most, words);
            words = 0;
        });
    return any ? kAnyWords : most;
}

size_t ControlVerbs::fewestWords(const std::string &usage)
{
    size_t fewest = kAnyWords, words = 0;
    eachWord(
        usage, [&](bool optional, bool many) { words += !optional && !many; },
        [&] {
            fewest = std::min(fewest, words);
            words = 0;
        });
    return fewest;
}

} // namespace korzgw
