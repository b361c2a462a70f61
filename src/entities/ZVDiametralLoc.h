#pragma once
// A point of an arc's circle at an angle, or the point opposite it.
// Recomputed whenever the arc changes (see ZVLocation for the shared rules).
#include "entities/ZVLocation.h"

#include <cstdint>

class ZVArc;

class ZVDiametralLoc : public ZVLocation {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVDiametralLoc", "DL", &ZVLocation::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVDiametralLoc();
    // Computes the point at once.
    ZVDiametralLoc(const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner);
    // Keeps the given point until the first update.
    ZVDiametralLoc(const ZVCoord& point, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance, ZVBase* owner);
    ZVDiametralLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVArc>& arc, bool first, double angle, ZVDrawInst* instance,
        ZVBase* owner);
    ZVDiametralLoc(const ZVDiametralLoc& other) = default;
    ZVDiametralLoc& operator=(const ZVDiametralLoc& other) = default;

    static ZVDiametralLoc* downcast(GAtom* atom);
    static const ZVDiametralLoc* downcast(const GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVPartDoc* doc) override;
    Result GetStatus() const override;

    const zv_ptr<ZVArc>& GetArc() const { return arc_; }
    zv_ptr<ZVArc>& GetArc() { return arc_; }
    bool IsFirstPoint() const { return first_; }
    double GetAngle() const { return angle_; }
    // Normalised into one turn.
    void SetAngle(double angle);
    void SetArc(const zv_ptr<ZVArc>& arc);

private:
    zv_ptr<ZVArc> arc_{std::uint8_t{6}};
    bool first_ = true;
    double angle_ = 0.0;
};
