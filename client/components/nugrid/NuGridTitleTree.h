#pragma once
// The multi-level title tree of the column grid, built from the columns'
// captions: "Buy|Rate" and "Buy|Amount" side by side get one host "Buy" over
// the leaves "Rate" and "Amount". Widget-free: measuring takes the text
// height function from the grid.
#include "components/nugrid/THeadTreeNode.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace korz
{

class NuGridTitleTree
{
  public:
    struct Leaf {
        QString caption;
        int width = 0;
        bool marker = false; // the title shows a sort marker
    };
    // Height of word-wrapped text in a box of the given width.
    using TextHeight = std::function<int(const QString &text, int width)>;

    NuGridTitleTree();

    THeadTreeNode &Root() { return *root_; }
    const THeadTreeNode &Root() const { return *root_; }
    // One leaf node per column, in column order.
    int LeafCount() const { return static_cast<int>(leaves_.size()); }
    THeadTreeNode *LeafAt(int col) const;

    void Build(const std::vector<Leaf> &columns);
    // Sets every node's band height; returns the root's height.
    int Measure(const TextHeight &textHeight, int vTitleMargin);
    void ClearDrawn();

    // The words of a caption are separated by one or more "|".
    static QString FirstWord(const QString &text);
    // 0-based position of the second word, -1 when there is none.
    static int SecondWordPos(const QString &text);

  private:
    bool groupOnce();
    int measure(THeadTreeNode &host, const TextHeight &textHeight, int vTitleMargin);

    std::unique_ptr<THeadTreeNode> root_;
    std::vector<THeadTreeNode *> leaves_;
};

} // namespace korz
