#pragma once
// The undo record of a tree's bulk insertion, made before the insertion changes anything, so that
// running out of memory for it cannot leave an insertion done that undo does not know of: the
// insertion's report of its elements (ZVAvlTree::call_bulk_added_callbacks) fills the record
// opened for it. Nothing when nothing records the tree's changes.
#include <cstddef>

class ZVAvlTree;

void g_open_bulk_add_record(ZVAvlTree* tree, std::size_t count);
