#pragma once
// A node of an ordered set (ZVPtrSet): a tree node that is also a link of the set's insertion
// sequence. The sequence links are plain addresses (g_link), backed up like the tree links.
#include "core/ZVAvlTreeNode.h"

class ZVPtrSet;

class ZVSetNode : public zv_stored<ZVSetNode, ZVAvlTreeNode> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSetNode", "SN", 1, true};

    ZVSetNode() = default;
    ZVSetNode(ZVPtrSet* set, const zv_ptr_base& value, std::uint8_t behaviors);
    ZVSetNode(ZVPtrSet* set, const zv_ptr_base& value, std::uint8_t behaviors, bool viaRef);
    ZVSetNode(const ZVSetNode& other);
    ZVSetNode& operator=(const ZVSetNode& other);

    void stream(g_stream& s) override;

    ZVSetNode* prev() const { return prev_.get(); }
    ZVSetNode* next() const { return next_.get(); }
    void prev(ZVSetNode* n);  // backs up and stores only a changed value
    void next(ZVSetNode* n);
    ZVAvlTreeNode* prev_in_sequence() const override { return prev(); }
    ZVAvlTreeNode* next_in_sequence() const override { return next(); }

private:
    g_link<ZVSetNode> prev_;
    g_link<ZVSetNode> next_;
};
