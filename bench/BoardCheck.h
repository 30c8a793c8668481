#pragma once
// A desk's trade window against korzgw's books: its rows by key, korzgw's
// book answers read into each quote kind's best rate and quantity as the
// board shows them, and the comparison of every key of the product list (and
// of further keys) at the end of a bench. Record positions and kinds come
// from the board's profile (TradeDesks.h).
#include "TradeDesks.h"
#include "core/text/CoreText.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

namespace korzbench
{

constexpr const char *kBoardIndex = "01"; // Taibor

// The rate index's part of korzgw's verbs (" 01"); none for a desk without.
inline std::string indexArgument(const TradeDesk &desk)
{
    return desk.profile().rateIndex() ? std::string(" ") + kBoardIndex : std::string();
}

inline std::string rateShown(const TradeDesk &desk, const std::string &text)
{
    char *end = nullptr;
    const double v = strtod(text.c_str(), &end);
    if (text.empty() || !end || *end)
        return std::string();
    char buf[32];
    snprintf(buf, sizeof buf, "%.*f", desk.profile().rateDecimals, v);
    return buf;
}

inline std::string qtyShown(const std::string &text)
{
    return text.empty() ? std::string() : std::to_string(atoi(text.c_str()));
}

// The row of the board that shows the key in the board's view; null
// without one.
inline const korz::TradeBoardEngine::Row *rowOf(const TradeDesk &desk, korz::TDeskTradeForm *w,
                                                const std::string &key)
{
    const BookKeys &k = desk.bookKeys;
    const int term = k.term(key);
    if (term >= 0 && term != w->engine().selectedTerm())
        return nullptr;
    const std::vector<std::string> cells = k.rowCells(desk.profile(), key);
    for (const auto &row : w->engine().rows())
        if (row.size() >= cells.size() && std::equal(cells.begin(), cells.end(), row.begin()))
            return &row;
    return nullptr;
}

// korzgw's book answer ("OK B: ticket firm user rate qty ... | S: ...", the
// sides labelled as the book change names the kinds, after the label's
// prefix of the key where the answer holds several keys' books): each kind's
// best rate and quantity as the board shows them; a kind without quotes has
// none.
inline std::vector<std::pair<std::string, std::string>>
bestOfBook(const TradeDesk &desk, const std::string &book, const std::string &label)
{
    const korz::TradeBoardProfile &p = desk.profile();
    std::vector<std::pair<std::string, std::string>> best(p.kinds.size());
    std::istringstream in(book.size() > 3 ? book.substr(3) : std::string());
    std::string word;
    int kind = -1, field = 0;
    while (in >> word) {
        if (word.size() > 1 && word.back() == ':') {
            kind = word.compare(0, label.size(), label) == 0
                       ? p.kindOfCode(word.substr(label.size(), word.size() - 1 - label.size()))
                       : -1;
            field = 0;
            continue;
        }
        if (word == "|" || kind < 0)
            continue;
        // ticket firm owner rate qty; the first quote is the best
        if (field == 3)
            best[size_t(kind)].first = rateShown(desk, word);
        if (field == 4)
            best[size_t(kind)].second = qtyShown(word);
        ++field;
    }
    return best;
}

struct BoardMatch {
    int keys = 0, mismatches = 0;
    std::string firstMismatch;
    bool exact() const { return mismatches == 0 && keys > 0; }
};

// Every key of the product list and the further keys: the window's row,
// each in the board's view that has it, against korzgw's book (bookOf gives
// korzgw's answer to "PREFIXbook [INDEX] WORDS").
template <class BookOf>
BoardMatch matchBoard(const TradeDesk &desk, korz::TDeskTradeForm *w, std::set<std::string> keys,
                      BookOf bookOf)
{
    BoardMatch m;
    const korz::TradeBoardProfile &p = desk.profile();
    const BookKeys &bookKeys = desk.bookKeys;
    for (const std::string &key : bookKeys.listed(p))
        keys.insert(key);
    std::map<std::string, std::string> books; // by the command's words
    for (const std::string &key : keys) {
        const std::string words = bookKeys.bookWords(key);
        if (!books.count(words))
            books[words] =
                bookOf(std::string(desk.verbPrefix) + "book" + indexArgument(desk) + " " + words);
        const std::string &book = books[words];
        const auto best = bestOfBook(desk, book, bookKeys.label(key));
        const int term = bookKeys.term(key);
        if (w && term >= 0 && term != w->engine().selectedTerm())
            w->cboWeekChange(term);
        const korz::TradeBoardEngine::Row *row = w ? rowOf(desk, w, key) : nullptr;
        bool inBook = false;
        for (const auto &b : best)
            inBook = inBook || !b.first.empty();
        if (!row && !inBook)
            continue;
        ++m.keys;
        bool same = row != nullptr;
        std::string shown, held;
        for (size_t k = 0; k < p.kinds.size(); ++k) {
            const korz::TradeBoardKind &kind = p.kinds[k];
            const std::string rate = row ? (*row)[size_t(kind.rateColumn)] : std::string();
            const std::string qty = row ? (*row)[size_t(kind.quantityColumn)] : std::string();
            same = same && rate == best[k].first && qty == best[k].second;
            shown += std::string(k ? " / " : "") + kind.changeCode + " " + qty + " " + rate;
            held += std::string(k ? " / " : "") + kind.changeCode + " " + best[k].second + " " +
                    best[k].first;
        }
        if (!same) {
            ++m.mismatches;
            if (m.firstMismatch.empty())
                m.firstMismatch = key + ": korzgw " +
                                  (book.compare(0, 3, "OK ") == 0 ? held : book) + "; board " +
                                  (row ? shown : std::string("no row"));
        }
    }
    return m;
}

} // namespace korzbench
