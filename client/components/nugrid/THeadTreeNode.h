#pragma once
// A node of the column grid's multi-level title tree. Siblings form a ring
// (the last one's Next is the first); a host owns its children.
#include <QString>

#include <functional>
#include <stdexcept>

namespace korz
{

class THeadTreeNode
{
  public:
    THeadTreeNode(const QString &text, int height, int width);
    ~THeadTreeNode();
    THeadTreeNode(const THeadTreeNode &) = delete;
    THeadTreeNode &operator=(const THeadTreeNode &) = delete;

    THeadTreeNode *Host = nullptr;
    THeadTreeNode *Child = nullptr;
    THeadTreeNode *Next = this;
    QString Text;
    int Height = 0;
    int Width = 0;
    int Indent = 0;
    bool Drawn = false;

    // Appends a node as the last child of this host.
    THeadTreeNode *AddChild(const QString &text, int height, int width);
    void FreeAllChild();
    // The node itself, its sibling ring and all their descendants.
    bool Find(const THeadTreeNode *node) const;
    // Depth first, each node before its children.
    void ForEach(const std::function<void(THeadTreeNode &)> &visit);
    // Puts a new host with the text over the siblings from..to of this node's
    // children; throws std::logic_error when they are not such a run.
    THeadTreeNode *InsertHost(THeadTreeNode *from, THeadTreeNode *to, const QString &text);
    // Sum of the children's widths, plus one per child, minus one.
    int ChildrenWidth() const;
    // The siblings before this node, from the host's first child on.
    template <typename F> void ForEachPrevious(F f) const
    {
        if (!Host)
            return;
        for (const THeadTreeNode *n = Host->Child; n != this; n = n->Next)
            f(*n);
    }
};

} // namespace korz
