#include "entities/object/ZVPartReference.h"

#include "platform/objstore/GAtom.h"

// The part reference is an entity that also implements this interface: the cast crosses over from
// the atom to the interface.
ZVPartReference* ZVPartReference::Of(GAtom* atom) {
    return dynamic_cast<ZVPartReference*>(atom);
}
