// ZVDrawInstAttribMod: a drawing view's attribute override of one model entity.
#include "entities/drawing/ZVDrawInstAttribMod.h"

#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/g_stream.h"

void ZVDrawInstAttribMod::stream(g_stream& s) {
    ZVBase::stream(s);
    s << attrib_;
}

int ZVDrawInstAttribMod::AddToTree(ZVDoctorNode* node, int item) const {
    ZVBase::AddToTree(node, item);
    // A null node still reaches the base call but skips the attribute; the result is 0 either way.
    if (node) attrib_.AddToTree(node, item, nullptr);
    return 0;
}

void ZVDrawInstAttribMod::SetAttrib(const ZVAttrib& attrib) {
    // Must precede the assignment, which overwrites the old attribute that undo needs.
    backup();
    attrib_ = attrib;
}
