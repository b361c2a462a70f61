/*
 * Stores the scale and centre of a display view on top of its named plane, with undo records for
 * changes.
 */
#include "entities/planes/ZVDispView.h"

#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/g_stream.h"

ZVDispView::ZVDispView(ZVBase* parent, const char* name, ZVPlane* plane) : zv_stored(parent, name, 0, plane) {}
ZVDispView::ZVDispView(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane)
    : zv_stored(parent, name, number, plane) {}

void ZVDispView::stream(g_stream& s) {
    StreamNamedPlane(s);
    s << scale_ << centre_;
}

void ZVDispView::SetScale(double scale) {
    // An equal value returns before backup, so setting the same scale again records nothing for
    // undo.
    if (scale == scale_) return;
    backup();
    scale_ = scale;
}

void ZVDispView::SetCenter(const ZVCoord& centre) {
    if (centre == centre_) return;
    backup();
    centre_ = centre;
}

int ZVDispView::AddToTree(ZVDoctorNode* node, int item) const {
    // Without a node there is nowhere to insert rows.
    if (!node) return 0;
    ZVNamedPlane::AddToTree(node, item);
    node->InsertItem("Scale", item, scale_);
    node->AddToTree(centre_, node->InsertItem("Center", item));
    return 0;
}
