/*
 * Enters the root atom type, then the pointer containers' atom types, through g_type.
 */
#include "platform/objstore/ZVRegisterObjStoreTypes.h"

#include "platform/objstore/g_ptr_map_node.h"
#include "platform/objstore/g_ptr_set.h"
#include "platform/objstore/g_ptr_set_node.h"

// The root's construct() returns null, so its registration never yields a plain GAtom.
void ZVRegisterObjStoreTypes() {
    g_type::register_type(GAtom::Type);
    g_register_types<g_ptr_set, g_ptr_set_node, g_ptr_map_node>();
}
