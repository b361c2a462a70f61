/*
 * Runs the object store's registration first, then passes the core's tree, set, map and node types
 * to one g_register_types call.
 */
#include "core/ZVRegisterCoreTypes.h"

#include "core/ZVAvlTree.h"
#include "core/ZVAvlTreeNode.h"
#include "core/ZVPtrMap.h"
#include "core/ZVPtrMapNode.h"
#include "core/ZVPtrSet.h"
#include "core/ZVSetNode.h"
#include "platform/objstore/ZVRegisterObjStoreTypes.h"

void ZVRegisterCoreTypes() {
    ZVRegisterObjStoreTypes();
    g_register_types<ZVAvlTree, ZVAvlTreeNode, ZVPtrSet, ZVSetNode, ZVPtrMap, ZVPtrMapNode>();
}
