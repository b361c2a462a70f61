#pragma once
// A point target of drawings: a small symbol from the include library (a filled disc, a quartered
// ring or a quartered circle) scaled to its outer diameter and placed at a point. The point may be
// an associative location: the target then sits on it, follows it and refuses transforms of its
// own, until the location loses its entity and the target becomes free where it stands. Drawn
// view-dependently in its display view.
#include "entities/object/ZVEntity.h"

#include <cstdint>
#include <string>

class ZVDispView;
class ZVLocation;

class ZVTarget : public zv_stored<ZVTarget, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVTarget", "TG", 1};

    enum PointType : unsigned char { Solid = 0, QuadRing = 1, Quad = 2 };
    static constexpr double kMinDiameter = 1e-8;
    static constexpr double kMaxDiameter = 1e10;

    // The include segment each type draws; null for none.
    static const char* IncludeName(unsigned char type);

    ZVTarget();  // for the reader
    ZVTarget(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
             double diameter, PointType type);
    // Sits on the location; a fixed point gives its point and is not kept.
    ZVTarget(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
             ZVLocation* location, double diameter, PointType type);
    ZVTarget(const ZVTarget& other) = default;
    ZVTarget& operator=(const ZVTarget& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // Moves onto the base location (when `changed` is null or is it); a location that lost its
    // entity is let go and the target stays where it is.
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(29); }
    bool IsDetailEnt() const override { return true; }
    // 29 while the target sits on a location. Other than rigid transforms rebuild the frame from
    // the transformed origin and axis points.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The drawn symbol as plain entities with the target's attributes; 0.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }

    unsigned char GetType() const { return type_; }
    double GetDiameter() const { return diameter_; }
    ZVLocation* GetBaseLoc() const;
    // 1 and 2 are kept; anything else is stored as 0 (solid).
    void SetType(PointType type);
    // -1 and nothing changed outside 1e-8..1e10 (or not a number); else 0.
    int SetDiameter(double diameter);
    void SetBaseLoc(ZVLocation* location);
    void SetDispView(ZVDispView* view);
    unsigned long GetDispViewNumber() const;

private:
    void StoreDispView(ZVDispView* view);
    void DropFixedPoint();
    void ForgetBase();

    g_ptr<ZVLocation> base_{kPtrOwning};
    double diameter_ = 1.0;
    unsigned char type_ = Solid;
    g_ptr<ZVDispView> dispView_{kPtrStandard};
    std::uint32_t dispViewNumber_ = 0;
};
