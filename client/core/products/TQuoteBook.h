#pragma once
// The nodes of a quote book, kept sorted by their joined keys (byte order);
// nodes whose keys join to the same text stay in insertion order.
#include "core/products/TQNode.h"

#include <memory>
#include <vector>

namespace korz
{

class TQuoteBook
{
  public:
    // The node with these four keys; a new empty node at its sorted place
    // when there is none.
    TQNode *FindOrAddNode(const std::string &K1, const std::string &K2, const std::string &K3,
                          const std::string &K4);
    // Scans in order and stops at the first node whose joined key equals the
    // joined arguments (found) or sorts after them (none).
    TQNode *FindNode(const std::string &K1, const std::string &K2, const std::string &K3,
                     const std::string &K4) const;
    // The same with the rate index as a fifth key; the lookup scans every node.
    TQNode *FindOrAddIndexedNode(const std::string &K1, const std::string &K2,
                                 const std::string &K3, const std::string &K4,
                                 const std::string &RateIndex);
    TQNode *FindIndexedNode(const std::string &K1, const std::string &K2, const std::string &K3,
                            const std::string &K4, const std::string &RateIndex) const;

    void Clear() { nodes.clear(); }
    int Count() const { return static_cast<int>(nodes.size()); }
    TQNode &operator[](int i) const { return *nodes[static_cast<size_t>(i)]; }

  private:
    TQNode *insertSorted(const std::string &K1, const std::string &K2, const std::string &K3,
                         const std::string &K4, const std::string &RateIndex);
    std::vector<std::unique_ptr<TQNode>> nodes;
};

} // namespace korz
