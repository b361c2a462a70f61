#pragma once
// An arc's centre, or the point of its circle at an angle.
// Recomputed whenever the arc changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVArc;

class ZVRadialLoc : public zv_stored<ZVRadialLoc, ZVLinkedLoc<ZVArc>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVRadialLoc", "RL", 1};

    ZVRadialLoc();
    // Computes the point at once.
    ZVRadialLoc(const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner);
    // Keep the given point until the first update.
    ZVRadialLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance, ZVBase* owner);
    ZVRadialLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool centre, double angle, ZVDrawInst* instance,
        ZVBase* owner);
    ZVRadialLoc(const ZVRadialLoc& other) = default;
    ZVRadialLoc& operator=(const ZVRadialLoc& other) = default;

    void stream(g_stream& s) override;

    const zv_ptr<ZVArc>& GetArc() const { return link_; }
    zv_ptr<ZVArc>& GetArc() { return link_; }
    void SetArc(const zv_ptr<ZVArc>& arc) { SetLink(arc); }
    bool IsCenter() const { return centre_; }
    double GetAngle() const { return angle_; }
    // Normalised into one turn.
    void SetAngle(double angle);

private:
    void AddValueRows(ZVDoctorNode* node, int row) const override;
    const char* LinkLabel() const override { return "Arc"; }
    bool Compute(const ZVArc& entity, ZVCoord& p) const override;

    bool centre_ = false;
    double angle_ = 0.0;
};
