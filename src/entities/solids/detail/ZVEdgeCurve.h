#pragma once
// What the four solid-edge curves (arc, ellipse, line and spline edges) add to their curve class: the
// flow-line, smooth, add-on and dirty flags, the hidden-line face, and the link to the solid's modeller
// edge. Copies made for the user (ModelizeCopy) are plain curves of the base class.
#include "base/ZVResultCode.h"
#include "entities/solids/ZVSolid.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

template <class Curve>
class ZVEdgeCurve : public Curve {
public:
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool IsHLRSmooth() const { return smooth_; }
    void SetHLRSmooth(bool smooth) {
        this->backup_geometry();
        smooth_ = smooth;
    }
    bool IsSolidFlowline() const { return flowLine_; }
    const ZVSolidFace* GetHLRFace() const { return face_; }
    void SetHLRFace(const ZVSolidFace* face) const { face_ = face; }
    bool IsVelmoraEntity() const override {
        if (addOn_) return true;
        const ZVBase* parent = this->Parent();
        return parent && parent->IsVelmoraEntity();
    }
    void SetVelmoraEntity(bool addOn) {
        this->backup_geometry();
        addOn_ = addOn;
    }

    // The solid's edge for this curve; none for a flow line or a curve outside a solid.
    const ZVModellerShape* GetEdge() const {
        if (flowLine_) return nullptr;
        const ZVSolid* solid = ZVSolid::downcast(this->Parent());
        return solid ? solid->GetEdge(this) : nullptr;
    }
    int MakeEdge(ZVModellerShape& edge) const override {
        const ZVModellerShape* own = GetEdge();
        if (!own) return Curve::MakeEdge(edge);
        edge = own->IsEdge() ? *own : ZVModellerShape();
        return edge.IsEdge() ? 0 : kZVInvalid;
    }
    // An edge curve is never trimmed itself.
    int Trim(bool, int, double) override { return 37; }
    ZVMaskTypes GetMaskType() const override {
        if (!g_bSelectingEdges) return Curve::GetMaskType();
        return addOn_ ? ZVMask_None : static_cast<ZVMaskTypes>(flowLine_ ? 45 : 42);
    }
    std::string GetTypeString() const override { return ZVWinApp::LoadString(flowLine_ ? FlowString() : EdgeString()); }
    // A free curve of the base class, transformed and trimmed as asked.
    int ModelizeCopy(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, bool trimStart, int seg1, double t1,
                     bool trimEnd, int seg2, double t2) override {
        copy = nullptr;
        ZVStore* store = this->molecule();
        if (!store) return kZVInvalid;
        Curve* made = Curve::downcast(store->adopt(std::make_unique<Curve>(static_cast<const Curve&>(*this))));
        if (!made) return kZVInvalid;
        if (made->XForm(world, type, nullptr, nullptr) != 0) {
            g_forget(made);
            return kZVInvalid;
        }
        if (trimStart) (void)made->Trim(true, seg1, t1);
        if (trimEnd) (void)made->Trim(false, seg2, t2);
        copy = made;
        return 0;
    }

protected:
    using Curve::Curve;
    ZVEdgeCurve() = default;
    ZVEdgeCurve(const ZVEdgeCurve&) = default;
    ZVEdgeCurve& operator=(const ZVEdgeCurve&) = default;

    virtual unsigned EdgeString() const = 0;
    virtual unsigned FlowString() const = 0;
    // The curves made for a solid take its attributes, carry the flow-line flag and start dirty.
    static ZVEntityAttrib Inherited(ZVEntityAttrib attrib) {
        attrib.basic.colour = attrib.basic.style = attrib.basic.width = attrib.basic.pen = 255;
        return attrib;
    }
    void StartAsEdge(bool flowLine) {
        flowLine_ = flowLine;
        dirty_ = true;
    }
    // After the base curve's fields: flow line, smooth, and from version 2 the add-on flag.
    void StreamEdgeFields(g_stream& s, const g_type& type) {
        s << flowLine_ << smooth_;
        if (!s.is_reading() || s.type_version(type) > 1)
            s << addOn_;
        else
            addOn_ = false;
    }

private:
    bool flowLine_ = false;
    bool smooth_ = false;
    bool addOn_ = false;
    bool dirty_ = false;
    mutable const ZVSolidFace* face_ = nullptr;  // not owned, not stored
};
