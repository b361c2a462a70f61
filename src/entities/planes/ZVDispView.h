#pragma once
// A named, numbered viewing direction with a scale and a centre; the plane entity it owns gives the
// orientation.
#include "core/ZVCoord.h"
#include "entities/planes/ZVNamedPlane.h"

class ZVDispView : public ZVNamedPlane {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVDispView", "DVW", &ZVBase::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVDispView() = default;
    ZVDispView(ZVBase* parent, const char* name, ZVPlane* plane);
    ZVDispView(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVDispView(const ZVDispView& other) = default;
    static ZVDispView* downcast(GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    double GetScale() const { return scale_; }
    void SetScale(double scale);
    const ZVCoord& GetCenter() const { return centre_; }
    void SetCenter(const ZVCoord& centre);

private:
    double scale_ = 1.0;
    ZVCoord centre_;
};
