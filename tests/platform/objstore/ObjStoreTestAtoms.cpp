#include "ObjStoreTestAtoms.h"

void RegisterObjStoreTestTypes() {
    g_register_types<TNum, TNode, TBag, TVersioned, TTrap>();
}
