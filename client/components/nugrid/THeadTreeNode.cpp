/*
 * Maintains the multi-level title tree. A host points to one child, the children form a circular
 * singly linked ring through Next, and every node points back to its host. AddChild appends at the
 * end of the ring, InsertHost regroups a contiguous run of children under a new host, and deleting
 * a node frees its whole subtree through FreeAllChild.
 */
#include "components/nugrid/THeadTreeNode.h"

#include <vector>

namespace korz
{

THeadTreeNode::THeadTreeNode(const QString &text, int height, int width)
    : Text(text), Height(height), Width(width)
{
}

THeadTreeNode::~THeadTreeNode()
{
    FreeAllChild();
}

THeadTreeNode *THeadTreeNode::AddChild(const QString &text, int height, int width)
{
    auto *node = new THeadTreeNode(text, height, width);
    node->Host = this;
    // To append, the last node is found by walking until Next returns to the first child, and the
    // new node then closes the ring.
    if (!Child) {
        Child = node;
    } else {
        THeadTreeNode *last = Child;
        while (last->Next != Child)
            last = last->Next;
        last->Next = node;
        node->Next = Child;
    }
    return node;
}

void THeadTreeNode::FreeAllChild()
{
    if (!Child)
        return;
    // The ring is collected before any delete, because each deleted node frees its own children
    // and the walk cannot follow Next through freed nodes.
    std::vector<THeadTreeNode *> ring;
    THeadTreeNode *n = Child;
    do {
        ring.push_back(n);
        n = n->Next;
    } while (n != Child);
    Child = nullptr;
    for (THeadTreeNode *node : ring)
        delete node;
}

bool THeadTreeNode::Find(const THeadTreeNode *node) const
{
    const THeadTreeNode *n = this;
    do {
        if (n == node)
            return true;
        // This node's siblings are searched too, so calling Find on the first child covers the
        // whole child level and everything below it.
        if (n->Child && n->Child->Find(node))
            return true;
        n = n->Next;
    } while (n != this);
    return false;
}

void THeadTreeNode::ForEach(const std::function<void(THeadTreeNode &)> &visit)
{
    visit(*this);
    if (!Child)
        return;
    THeadTreeNode *n = Child;
    do {
        // Next is saved before the visit, so a visitor that relinks n does not change where the
        // walk goes.
        THeadTreeNode *next = n->Next;
        n->ForEach(visit);
        n = next;
    } while (n != Child);
}

int THeadTreeNode::ChildrenWidth() const
{
    if (!Child)
        return 0;
    int sum = 0;
    const THeadTreeNode *n = Child;
    do {
        sum += n->Width + 1;
        n = n->Next;
    } while (n != Child);
    // One is counted between neighbours: widths 50 and 30 give 50+1+30+1, and removing the
    // trailing one leaves 81.
    return sum - 1;
}

THeadTreeNode *THeadTreeNode::InsertHost(THeadTreeNode *from, THeadTreeNode *to,
                                         const QString &text)
{
    if (!from || !Child || from->Host != this || !Child->Find(from))
        throw std::logic_error("Node not in Tree");
    // The run must reach `to` before wrapping round to the first child.
    THeadTreeNode *last = from;
    // Walking from `from` along Next reaches `to` before coming back to the first child only if
    // from..to is a contiguous run in ring order.
    while (last != to) {
        last = last->Next;
        if (last == Child)
            throw std::logic_error("ATo not in level");
    }
    THeadTreeNode *before = nullptr; // sibling in front of the run
    if (from != Child) {
        before = Child;
        while (before->Next != from)
            before = before->Next;
    }
    THeadTreeNode *after = to->Next; // first sibling behind the run
    // When the run covers every child, the host becomes the only child and its ring holds just
    // itself.
    const bool runIsWholeRing = (from == Child && after == Child);

    auto *host = new THeadTreeNode(text, 0, 0);
    host->Host = this;
    host->Child = from;
    // The run's last node is pointed back to its first, so the moved children form their own ring
    // under the host.
    to->Next = from;
    for (THeadTreeNode *n = from;; n = n->Next) {
        n->Host = host;
        if (n == to)
            break;
    }
    if (runIsWholeRing) {
        Child = host;
        host->Next = host;
    } else {
        host->Next = (after == from) ? host : after;
        if (before) {
            before->Next = host;
        } else {
            // The run started at the first child: the host takes its place,
            // and the ring's last node now points to the host.
            THeadTreeNode *last = after;
            while (last->Next != from)
                last = last->Next;
            last->Next = host;
            Child = host;
        }
    }
    // The host's width is the run's widths plus one between neighbours, taken from ChildrenWidth;
    // its height stays 0.
    host->Width = host->ChildrenWidth();
    return host;
}

} // namespace korz
