#include "exchange/ControlVerbs.h"

#include <algorithm>

namespace korzgw
{

const size_t ControlVerbs::kAnyWords;

size_t ControlVerbs::mostWords(const std::string &usage)
{
    std::istringstream in(usage);
    std::string verb, word;
    in >> verb;
    size_t most = 0, words = 0;
    bool formStart = false;
    while (in >> word) {
        if (word[0] == '(')
            break;
        if (word == "|") {
            formStart = true;
            most = std::max(most, words);
            words = 0;
            continue;
        }
        // The second form may name the verb again.
        const bool again = formStart && word == verb;
        formStart = false;
        if (again)
            continue;
        if (word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0)
            return kAnyWords;
        ++words;
    }
    return std::max(most, words);
}

} // namespace korzgw
