#include "ObjStoreTestAtoms.h"

const g_type_of<TNum> TNum::Type("ZV", "TNum", "TNUM", &GAtom::Type, 1);
const g_type_of<TNode> TNode::Type("ZV", "TNode", "TNODE", &GAtom::Type, 1);
const g_type_of<TBag> TBag::Type("ZV", "TBag", "TBAG", &GAtom::Type, 1);
const g_type_of<TVersioned> TVersioned::Type("ZV", "TVersioned", "TVER", &GAtom::Type, 2);
