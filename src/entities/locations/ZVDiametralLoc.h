#pragma once
// A point of an arc's circle at an angle, or the point opposite it.
// Recomputed whenever the arc changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVArc;

class ZVDiametralLoc : public zv_stored<ZVDiametralLoc, ZVLinkedLoc<ZVArc>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDiametralLoc", "DL", 1};

    ZVDiametralLoc();
    // Computes the point at once.
    ZVDiametralLoc(const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner);
    // Keep the given point until the first update.
    ZVDiametralLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner);
    ZVDiametralLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance,
        ZVBase* owner);
    ZVDiametralLoc(const ZVDiametralLoc& other) = default;
    ZVDiametralLoc& operator=(const ZVDiametralLoc& other) = default;

    void stream(g_stream& s) override;

    const zv_ptr<ZVArc>& GetArc() const { return link_; }
    zv_ptr<ZVArc>& GetArc() { return link_; }
    void SetArc(const zv_ptr<ZVArc>& arc) { SetLink(arc); }
    bool IsFirstPoint() const { return first_; }
    double GetAngle() const { return angle_; }
    // Normalised into one turn.
    void SetAngle(double angle);

private:
    void AddValueRows(ZVDoctorNode* node, int row) const override;
    const char* LinkLabel() const override { return "Arc"; }
    bool Compute(const ZVArc& entity, ZVCoord& p) const override;

    bool first_ = true;
    double angle_ = 0.0;
};
