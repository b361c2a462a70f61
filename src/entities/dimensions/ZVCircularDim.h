#pragma once
// A radius or diameter dimension of an arc or circle. It keeps the arc in its own frame (the
// reference arc: the frame's origin is the arc's centre and its plane the arc's plane after every
// update), draws one leader to the circle for a radius and two opposite ones for a diameter, a
// landing from a text outside the circle, and a witness arc where the leader meets the circle
// beyond the arc's sweep. A bent radius runs its leader through an elbow line to a reference
// centre instead of the true centre. Defined in ZVCircularDim.cpp (data, following the arc,
// stream, export) and ZVCircularDimDisplay.cpp (the layout and drawing).
#include "core/zv_ptr_base.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVWitness.h"
#include "entities/text/ZVWitnessArc.h"

class ZVArc;

class ZVCircularDim : public zv_stored<ZVCircularDim, ZVDimension> {
public:
    // Version 2 stores whether the first arrow is displayed.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCircularDim", "CD", 2};

    enum Kind : unsigned char { kRadius = 1, kDiameter = 2, kBentRadius = 3 };

    ZVCircularDim();  // for the reader
    // The creation command's form: style 4 a diameter (modifier 1), any other a radius (modifier
    // 3); a bent radius takes its reference centre from `referenceCentre` (a location, or null) and
    // its elbow from the two world points. Outside mode 2 the arc is required (else g_error).
    ZVCircularDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                  const char* suffix, ZVLocation* textLocation, const zv_ptr<ZVArc>& arc, unsigned char style,
                  unsigned char actualUnits, double actualUnitScale, bool bentRadial,
                  ZVLocation* referenceCentre, const ZVCoord& elbow1, const ZVCoord& elbow2,
                  ZVDispView* view);
    // A free dimension of a reference arc (mode 2 only, else g_error); a bent radius with its
    // reference centre and elbow points (frame coordinates).
    ZVCircularDim(const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char actualUnits,
                  double actualUnitScale, const ZVCoord& textPosition, const ZVRefArc& arc, Kind kind,
                  const ZVCoord& referenceCentre, const ZVCoord& elbow1, const ZVCoord& elbow2);
    ZVCircularDim(const ZVCircularDim& other) = default;
    ZVCircularDim& operator=(const ZVCircularDim& other) = default;

    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // The arc lost: outside mode 2 (a pointer made then) the dimension goes with it, in mode 2 it
    // stays as an orphan.
    void forget(const g_forget_event& event) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(13); }
    bool IsAttached() const override;
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // The dimension's arrays, adRefArc (and adRefPnt for a bent radius), CIRDIM and DIMEXTRA; -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    void RefreshDisplay() override;
    // The dimension's, keeping its modifier unless the record's fits the kind.
    void SetAttrib(const ZVDimAttrib& attrib) override;
    using ZVDimension::SetAttrib;
    // 0 and, for a diameter 1 or 2, for a radius 3, 4 or 5: stored and redrawn, 0; anything else 1.
    int SetModifier(unsigned char modifier);

    const zv_ptr<ZVArc>& GetArc() const { return arc_; }
    void SetArc(const zv_ptr<ZVArc>& arc);
    ZVLocation* GetLocation() const { return refCentreLoc_.get(); }
    void SetLocation(ZVLocation* location);
    const ZVRefArc& GetRefArc() const { return refArc_; }
    const ZVWitness& GetWitness() const { return witness_; }
    const ZVWitnessArc& GetWitnessArc() const { return witnessArc_; }
    // Index 1 the second leader, any other the first.
    const ZVLeader& GetLeader(unsigned index) const { return index == 1 ? leader2_ : leader1_; }
    // Index 0 or 1; others are ignored.
    void SetLeader(unsigned index, const ZVLeader& leader);
    const ZVRefLine& GetElbow() const { return elbow_; }
    const ZVCoord& GetRefCenterCoord() const { return refCentre_; }
    bool IsBentRadial() const { return bentRadial_; }
    bool IsDiametral() const { return diametral_; }
    bool IsShortened() const { return shortened_; }
    bool IsFirstArrowDisplayed() const { return firstArrowDisplayed_; }
    Kind GetKind() const { return diametral_ ? kDiameter : bentRadial_ ? kBentRadius : kRadius; }

    // Where the segment from..to crosses the text box: the crossing nearer the origin in `near`,
    // the other in `far`; (0, 0, 0) for a crossing not found.
    void LeaderBreakPoints(ZVCoord& near, ZVCoord& far, const ZVCoord& from, const ZVCoord& to) const;

private:
    void CalculateValue();
    void UpdateToArc();
    void HandleAlignedText(double& angle, double gap, const ZVCoord& centre);
    void MakeWitness(bool inside, double gap, const ZVCoord& centre, double& angle, ZVCoord& point,
                     g_array<ZVCoord>& landing);
    void MakeWitnessArc(bool& throughCentre, double angle, bool arrowsOutside);

    ZVRefArc refArc_;
    ZVWitness witness_;  // the landing
    ZVWitnessArc witnessArc_{ZVCoord(0, 0, 0), 0.0, 0.0, 0.0};
    ZVLeader leader1_, leader2_;
    zv_ptr<ZVArc> arc_{static_cast<std::uint8_t>(ZVWinApp::s_nDimAssociativity == 2 ? 2 : 6)};
    g_ptr<ZVLocation> refCentreLoc_{kPtrOwning};
    bool bentRadial_ = false;
    bool shortened_ = false;
    bool diametral_ = false;
    bool firstArrowDisplayed_ = true;
    ZVRefLine elbow_;
    ZVCoord refCentre_{0, 0, 0};
};
