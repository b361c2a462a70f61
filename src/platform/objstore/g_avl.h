#pragma once
// The height-balanced tree steps shared by every tree of atoms (the library's pointer sets, the
// entity trees, both trees of the pair map). They work on node atoms through an adapter, so every
// link, balance and root change goes through the adapter's setters, which back the changed atom
// up first (undo restores the shape exactly).
//
// Adapter A (static): left, right, parent, child(n, side), balance and their setters, side -1 is
// left and +1 right; balance is the right height minus the left height.
// Head H (object): root(), set_root(n), compare(a, b), allow_duplicates().
#include <cstddef>
#include <cstdint>

namespace g_avl {

template <typename A, typename N>
N* AvlRotate(N* s, int d) {  // the child on side d takes s's place; the caller links it upward
    N* c = A::child(s, d);
    N* inner = A::child(c, -d);
    A::set_child(s, d, inner);
    if (inner) A::set_parent(inner, s);
    A::set_parent(c, A::parent(s));
    A::set_child(c, -d, s);
    A::set_parent(s, c);
    return c;
}

template <typename A, typename N>
N* AvlDoubleRotate(N* s, int d) {  // through the child's inner grandchild; balances are the caller's
    N* c = A::child(s, d);
    N* g = AvlRotate<A>(c, -d);
    A::set_child(s, d, g);
    return AvlRotate<A>(s, d);
}

template <typename A, typename H, typename N>
N* AvlInsertAt(H& h, N* s, N* n, bool& grew, bool& failed) {
    if (!s) {
        A::set_child(n, -1, nullptr);
        A::set_child(n, 1, nullptr);
        A::set_balance(n, 0);
        grew = true;
        return n;
    }
    const int c = h.compare(n, s);
    int d = c < 0 ? -1 : 1;
    if (c == 0 && !h.allow_duplicates()) {
        failed = true;
        return s;
    }
    N* sub = AvlInsertAt<A>(h, A::child(s, d), n, grew, failed);
    if (failed) return s;
    A::set_child(s, d, sub);
    A::set_parent(sub, s);
    if (!grew) return s;
    const int b = A::balance(s);
    if (b == 0) {
        A::set_balance(s, static_cast<std::int8_t>(d));
        return s;
    }
    grew = false;
    if (b == -d) {
        A::set_balance(s, 0);
        return s;
    }
    N* ch = A::child(s, d);
    if (A::balance(ch) == d) {
        N* top = AvlRotate<A>(s, d);
        A::set_balance(s, 0);
        A::set_balance(ch, 0);
        return top;
    }
    const int bg = A::balance(A::child(ch, -d));
    N* g = AvlDoubleRotate<A>(s, d);
    A::set_balance(s, static_cast<std::int8_t>(bg == d ? -d : 0));
    A::set_balance(ch, static_cast<std::int8_t>(bg == -d ? d : 0));
    A::set_balance(g, 0);
    return g;
}

// Inserts n (no links yet); false when an equal node is present and duplicates are not allowed.
template <typename A, typename H, typename N>
bool AvlInsert(H& h, N* n) {
    bool grew = false, failed = false;
    A::set_parent(n, nullptr);
    N* root = AvlInsertAt<A>(h, h.root(), n, grew, failed);
    if (failed) return false;
    A::set_parent(root, nullptr);
    h.set_root(root);
    return true;
}

template <typename A, typename N>
int AvlSide(N* parent, N* n) {
    return A::child(parent, -1) == n ? -1 : 1;
}

template <typename A, typename H, typename N>
void AvlLink(H& h, N* parent, int side, N* n) {
    if (parent)
        A::set_child(parent, side, n);
    else
        h.set_root(n);
    if (n) A::set_parent(n, parent);
}

// Takes x out of the links and rebalances; x ends with no links and balance 0.
template <typename A, typename H, typename N>
void AvlRemove(H& h, N* x) {
    if (A::child(x, -1) && A::child(x, 1)) {
        // Exchange places with the in-order predecessor; elements stay in their nodes.
        N* p = A::child(x, -1);
        while (A::child(p, 1)) p = A::child(p, 1);
        N* xp = A::parent(x);
        const int xside = xp ? AvlSide<A>(xp, x) : 0;
        N* xl = A::child(x, -1);
        N* xr = A::child(x, 1);
        N* pp = A::parent(p);
        N* pl = A::child(p, -1);
        const std::int8_t xb = A::balance(x), pb = A::balance(p);
        AvlLink<A>(h, xp, xside, p);
        A::set_child(p, 1, xr);
        if (xr) A::set_parent(xr, p);
        if (xl == p) {
            A::set_child(p, -1, x);
            A::set_parent(x, p);
        } else {
            A::set_child(p, -1, xl);
            A::set_parent(xl, p);
            A::set_child(pp, 1, x);
            A::set_parent(x, pp);
        }
        A::set_child(x, -1, pl);
        if (pl) A::set_parent(pl, x);
        A::set_child(x, 1, nullptr);
        A::set_balance(p, xb);
        A::set_balance(x, pb);
    }
    N* child = A::child(x, -1) ? A::child(x, -1) : A::child(x, 1);
    N* node = A::parent(x);
    int d = node ? AvlSide<A>(node, x) : 0;
    AvlLink<A>(h, node, d, child);
    A::set_child(x, -1, nullptr);
    A::set_child(x, 1, nullptr);
    A::set_parent(x, nullptr);
    A::set_balance(x, 0);
    while (node) {
        N* up = A::parent(node);
        const int upSide = up ? AvlSide<A>(up, node) : 0;
        const int b = A::balance(node);
        if (b == 0) {
            A::set_balance(node, static_cast<std::int8_t>(-d));
            return;
        }
        if (b == d) {
            A::set_balance(node, 0);
        } else {
            N* s = A::child(node, -d);
            const int bs = A::balance(s);
            N* top;
            bool stop = false;
            if (bs == -d) {
                top = AvlRotate<A>(node, -d);
                A::set_balance(node, 0);
                A::set_balance(s, 0);
            } else if (bs == d) {
                N* g = A::child(s, d);
                const int bg = A::balance(g);
                top = AvlDoubleRotate<A>(node, -d);
                A::set_balance(s, static_cast<std::int8_t>(bg == d ? -d : 0));
                A::set_balance(node, static_cast<std::int8_t>(bg == -d ? d : 0));
                A::set_balance(g, 0);
            } else {
                top = AvlRotate<A>(node, -d);
                A::set_balance(s, static_cast<std::int8_t>(d));
                A::set_balance(node, static_cast<std::int8_t>(-d));
                stop = true;
            }
            AvlLink<A>(h, up, upSide, top);
            if (stop) return;
        }
        node = up;
        d = upSide;
    }
}

template <typename A, typename N>
N* AvlFirst(N* n) {
    if (n)
        while (A::child(n, -1)) n = A::child(n, -1);
    return n;
}

template <typename A, typename N>
N* AvlLast(N* n) {
    if (n)
        while (A::child(n, 1)) n = A::child(n, 1);
    return n;
}

// In-order neighbour on side d (+1 next, -1 previous).
template <typename A, typename N>
N* AvlStep(N* n, int d) {
    if (!n) return nullptr;
    if (N* c = A::child(n, d)) {
        while (A::child(c, -d)) c = A::child(c, -d);
        return c;
    }
    N* p = A::parent(n);
    while (p && A::child(p, d) == n) {
        n = p;
        p = A::parent(p);
    }
    return p;
}

// A perfectly balanced skeleton of n nodes made by make(): a node, then (n - 1) / 2 nodes on
// its left and the rest on its right.
template <typename A, typename N, typename Make>
N* AvlSkeleton(std::uint32_t n, N* parent, Make& make, int& height) {
    if (n == 0) {
        height = 0;
        return nullptr;
    }
    N* node = make();
    int hl = 0, hr = 0;
    const std::uint32_t nl = (n - 1) / 2;
    N* l = AvlSkeleton<A>(nl, node, make, hl);
    N* r = AvlSkeleton<A>(n - 1 - nl, node, make, hr);
    A::set_child(node, -1, l);
    A::set_child(node, 1, r);
    A::set_parent(node, parent);
    A::set_balance(node, static_cast<std::int8_t>(hr - hl));
    height = 1 + (hl > hr ? hl : hr);
    return node;
}

// Links nodes that are already in order into a perfectly balanced tree of the same shape as
// AvlSkeleton (the middle node on top, the lower half on its left), in time linear in their
// number and without a single rotation. Answers the root; `parent` becomes the root's parent.
template <typename A, typename N>
N* AvlLinkSorted(N* const* nodes, std::size_t n, N* parent, int& height) {
    if (n == 0) {
        height = 0;
        return nullptr;
    }
    const std::size_t nl = (n - 1) / 2;
    N* node = nodes[nl];
    int hl = 0, hr = 0;
    N* l = AvlLinkSorted<A>(nodes, nl, node, hl);
    N* r = AvlLinkSorted<A>(nodes + nl + 1, n - 1 - nl, node, hr);
    A::set_child(node, -1, l);
    A::set_child(node, 1, r);
    A::set_parent(node, parent);
    A::set_balance(node, static_cast<std::int8_t>(hr - hl));
    height = 1 + (hl > hr ? hl : hr);
    return node;
}

}  // namespace g_avl
