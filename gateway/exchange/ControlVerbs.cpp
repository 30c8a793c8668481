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

size_t ControlVerbs::fewestWords(const std::string &usage)
{
    std::istringstream in(usage);
    std::string verb, word;
    in >> verb;
    size_t fewest = kAnyWords, words = 0;
    // How deep in brackets the next word stands.
    int depth = 0;
    bool formStart = false;
    while (in >> word) {
        if (word[0] == '(')
            break;
        if (word == "|") {
            formStart = true;
            fewest = std::min(fewest, words);
            words = 0;
            continue;
        }
        const bool again = formStart && word == verb;
        formStart = false;
        const bool optional = depth > 0 || word[0] == '[';
        depth += int(std::count(word.begin(), word.end(), '[')) -
                 int(std::count(word.begin(), word.end(), ']'));
        if (again || optional || (word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0))
            continue;
        ++words;
    }
    return std::min(fewest, words);
}

} // namespace korzgw
