/*
 * Registers the tests' persistent atom types together; a new one joins the list.
 */
#include "ObjStoreTestAtoms.h"

void RegisterObjStoreTestTypes() {
    g_register_types<TNum, TNode, TSlot, TBag, TVersioned, TTrap>();
}
