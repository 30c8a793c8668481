/*
 * Builds the multi-level title tree from the column captions. Build hangs one leaf per column
 * under the root. It then calls groupOnce until that returns false: each pass takes the first leaf
 * whose caption still has a second word, cuts the shared first word from the run of adjacent
 * sibling leaves, and asks their host to insert a node with that word over the run. Measure then
 * walks the tree bottom-up to give every node its band height, and ClearDrawn resets every node's
 * Drawn flag.
 */
#include "components/nugrid/NuGridTitleTree.h"

#include <algorithm>

namespace korz
{

NuGridTitleTree::NuGridTitleTree()
    : root_(std::make_unique<THeadTreeNode>(QStringLiteral("Root"), 10, 0))
{
}

THeadTreeNode *NuGridTitleTree::LeafAt(int col) const
{
    // An index outside 0..LeafCount()-1 gives null, not an exception.
    if (col < 0 || col >= LeafCount())
        return nullptr;
    return leaves_[static_cast<size_t>(col)];
}

QString NuGridTitleTree::FirstWord(const QString &text)
{
    // Leading separators are skipped, so "||Buy|Rate" gives "Buy"; a caption of only "|" gives an
    // empty word.
    int start = 0;
    while (start < text.size() && text[start] == QLatin1Char('|'))
        ++start;
    int end = start;
    while (end < text.size() && text[end] != QLatin1Char('|'))
        ++end;
    return text.mid(start, end - start);
}

int NuGridTitleTree::SecondWordPos(const QString &text)
{
    int i = 0;
    const int n = text.size();
    auto skipSeparators = [&] {
        while (i < n && text[i] == QLatin1Char('|'))
            ++i;
    };
    skipSeparators();
    while (i < n && text[i] != QLatin1Char('|'))
        ++i;
    skipSeparators();
    // For "Buy||Rate" the scan passes "Buy" to 3, skips "||" to 5 and returns 5; for "Buy|" the
    // trailing separators reach the end, so -1.
    return i < n ? i : -1;
}

void NuGridTitleTree::Build(const std::vector<Leaf> &columns)
{
    // The old nodes are freed here, so the stale leaf pointers must be dropped before new leaves
    // are added.
    root_->FreeAllChild();
    leaves_.clear();
    for (const Leaf &c : columns) {
        THeadTreeNode *leaf = root_->AddChild(c.caption, 0, c.width);
        // The indent keeps room for the sort marker; measure subtracts it from the width available
        // for wrapped text.
        leaf->Indent = c.marker ? 16 : 0;
        leaves_.push_back(leaf);
    }
    // Each pass shortens the captions of at least one leaf, so the loop ends once no leaf has a
    // second word left.
    while (groupOnce()) {
    }
}

bool NuGridTitleTree::groupOnce()
{
    for (size_t i = 0; i < leaves_.size(); ++i) {
        THeadTreeNode *first = leaves_[i];
        const int pos = SecondWordPos(first->Text);
        if (pos < 0)
            continue;
        const QString word = FirstWord(first->Text);
        // The run stays among the siblings of its first leaf: a host can only
        // be put over nodes of one level.
        size_t last = i;
        while (last + 1 < leaves_.size() && leaves_[last + 1]->Host == first->Host &&
               FirstWord(leaves_[last + 1]->Text) == word)
            ++last;
        // The first leaf's offset is cut from every leaf in the run, so "Buy|Rate" and
        // "Buy|Amount" become "Rate" and "Amount".
        for (size_t k = i; k <= last; ++k)
            leaves_[k]->Text.remove(0, pos);
        first->Host->InsertHost(first, leaves_[last], word);
        return true;
    }
    return false;
}

int NuGridTitleTree::Measure(const TextHeight &textHeight, int vTitleMargin)
{
    return measure(*root_, textHeight, vTitleMargin);
}

int NuGridTitleTree::measure(THeadTreeNode &host, const TextHeight &textHeight, int vTitleMargin)
{
    // A leaf has no band below it, so its subtree height is 0.
    if (!host.Child)
        return 0;
    struct Part {
        THeadTreeNode *node;
        int sub;
    };
    std::vector<Part> parts;
    int level = 0;
    THeadTreeNode *n = host.Child;
    // Siblings form a ring through Next, so the walk stops on returning to the first child.
    do {
        const int sub = measure(*n, textHeight, vTitleMargin);
        // The text box is 4 pixels narrower than the node, less its indent, and is never below 1.
        const int h =
            n->Text.isEmpty() ? 0 : textHeight(n->Text, std::max(1, n->Width - 4 - n->Indent));
        // A leaf 20 high with margin 2 needs 22; a host 20 high over a 22 subtree needs 44; the
        // level is then 44.
        level = std::max(level, h > 0 ? sub + h + vTitleMargin : sub);
        parts.push_back({n, sub});
        n = n->Next;
    } while (n != host.Child);
    for (const Part &p : parts)
        p.node->Height = p.node->Child ? level - p.sub : level;
    host.Height = level;
    return level;
}

void NuGridTitleTree::ClearDrawn()
{
    root_->ForEach([](THeadTreeNode &node) { node.Drawn = false; });
}

} // namespace korz
