/*
 * Keeps quote nodes, owned in one vector, sorted by the joined key Key1+Key2+Key3+Key4, and finds
 * or adds them by four keys, optionally with a rate index. Every addition goes through
 * insertSorted, which is what lets FindNode stop early. The other lookups scan the whole vector.
 */
#include "core/products/TQuoteBook.h"

#include <algorithm>

namespace korz
{

TQNode *TQuoteBook::insertSorted(const std::string &K1, const std::string &K2,
                                 const std::string &K3, const std::string &K4,
                                 const std::string &RateIndex)
{
    auto node = std::make_unique<TQNode>();
    node->Key1 = K1;
    node->Key2 = K2;
    node->Key3 = K3;
    node->Key4 = K4;
    node->RateIndex = RateIndex;
    const std::string joined = node->JoinedKey();
    // upper_bound places a new node after any with an equal joined key, so equal keys keep the
    // order they were added in, e.g. one tenor and set under two rate indexes.
    auto at = std::upper_bound(
        nodes.begin(), nodes.end(), joined,
        [](const std::string &k, const std::unique_ptr<TQNode> &n) { return k < n->JoinedKey(); });
    return (*nodes.insert(at, std::move(node))).get();
}

TQNode *TQuoteBook::FindOrAddNode(const std::string &K1, const std::string &K2,
                                  const std::string &K3, const std::string &K4)
{
    // Matches the four keys but not RateIndex, and a new node gets an empty RateIndex.
    for (const auto &n : nodes)
        if (n->Key1 == K1 && n->Key2 == K2 && n->Key3 == K3 && n->Key4 == K4)
            return n.get();
    return insertSorted(K1, K2, K3, K4, std::string());
}

TQNode *TQuoteBook::FindNode(const std::string &K1, const std::string &K2, const std::string &K3,
                             const std::string &K4) const
{
    const std::string joined = K1 + K2 + K3 + K4;
    for (const auto &n : nodes) {
        const std::string k = n->JoinedKey();
        if (k == joined)
            return n.get();
        // Past the first larger joined key no match can follow, given the sorted order. Comparing
        // joined text also matches differently split keys, e.g. "AB"+"C" and "A"+"BC".
        if (k > joined)
            break;
    }
    return nullptr;
}

TQNode *TQuoteBook::FindOrAddIndexedNode(const std::string &K1, const std::string &K2,
                                         const std::string &K3, const std::string &K4,
                                         const std::string &RateIndex)
{
    if (TQNode *n = FindIndexedNode(K1, K2, K3, K4, RateIndex))
        return n;
    return insertSorted(K1, K2, K3, K4, RateIndex);
}

TQNode *TQuoteBook::FindIndexedNode(const std::string &K1, const std::string &K2,
                                    const std::string &K3, const std::string &K4,
                                    const std::string &RateIndex) const
{
    // Full scan requiring all five fields to be equal.
    for (const auto &n : nodes)
        if (n->Key1 == K1 && n->Key2 == K2 && n->Key3 == K3 && n->Key4 == K4 &&
            n->RateIndex == RateIndex)
            return n.get();
    return nullptr;
}

} // namespace korz
