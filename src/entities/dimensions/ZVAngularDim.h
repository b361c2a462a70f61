#pragma once
// An angular dimension: the angle between two lines, each given by two associative points. Its
// frame keeps the lines' crossing (the vertex) at the origin; the value is the angle in radians,
// the inner one (below a half turn) or the reflex one. It draws a dimension arc about the vertex
// through the text: two leader arcs with arrowheads ending on the lines (or on their extensions,
// reached by witness lines), arrows inside or outside the angle, optionally a solid arc. An
// angular dimension never shows a dual value.
#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVWitness.h"
#include "entities/text/ZVWitnessArc.h"

class ZVAngularDim : public zv_stored<ZVAngularDim, ZVDimension> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVAngularDim", "AD", 1};

    ZVAngularDim();  // for the reader
    // The form the creation command uses: the first line through locations 0 and 1, the second
    // through 2 and 3. Outside mode 2 all four must be associative (else g_error: the creating
    // command is abandoned).
    ZVAngularDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                 const char* suffix, ZVLocation* textLocation, ZVLocation* l0, ZVLocation* l1, ZVLocation* l2,
                 ZVLocation* l3, bool innerAngle, ZVDispView* view);
    // A free dimension between two reference lines (mode 2 only, else g_error).
    ZVAngularDim(const ZVDimAttrib& attrib, const ZVMatrix& m, const ZVCoord& textPosition,
                 const ZVRefLine& first, const ZVRefLine& second, bool innerAngle);
    ZVAngularDim(const ZVAngularDim& other) = default;
    ZVAngularDim& operator=(const ZVAngularDim& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(12); }
    bool IsAttached() const override;
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Stretch: each of the four reference points lying inside the box (world) moves by offset,
    // then the angle is measured and laid out again; 0. Nothing inside: nothing changes.
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // The dimension's arrays, adRefLn, the ANGDIM statement and DIMEXTRA; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // The layout; nothing changes while the lines are parallel.
    void RefreshDisplay() override;
    // The dimension's, with dual values kept off.
    void SetAttrib(const ZVDimAttrib& attrib) override;
    using ZVDimension::SetAttrib;

    // 0; 29 outside mode 2 when a location could not be kept (the dimension may be gone).
    int SetLocations(ZVLocation* l0, ZVLocation* l1, ZVLocation* l2, ZVLocation* l3);
    // Index 0..3; any other index answers 0 and changes nothing.
    int SetLocation(unsigned index, ZVLocation* location);
    ZVLocation* GetLocation(int index) const;
    // Index 0 or 1; any other index gives the first.
    const ZVRefLine& GetRefLine(int index) const { return index == 1 ? ref2_ : ref1_; }
    const ZVWitness& GetWitness(int index) const { return index == 1 ? witness2_ : witness1_; }
    const ZVLeaderArc& GetLeaderArc(int index) const { return index == 1 ? arc2_ : arc1_; }
    const ZVWitnessArc& GetSolidArc() const { return solidArc_; }
    bool IsInnerAngle() const { return inner_; }
    void SetInnerAngle(bool inner);

protected:
    bool IsLocationPointer(const g_ptr_base* pointer) const override {
        for (const zv_dim_loc_ptr& p : locs_)
            if (pointer == &p) return true;
        return false;
    }

private:
    void PositionText(double bisector);
    void TextToAnglePlacement(double ta, double t0, double t1, double phi, bool small, bool& inSector,
                              bool& flip, bool& side) const;
    bool ArrowsInside(double ta, const ZVCoord& e0, const ZVCoord& e1) const;
    void GetTextBoxAngles(double ta, double& r, bool inSector, double& tb0, double& tb1) const;
    void MakeWitness(ZVWitness& witness, const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& end) const;

    ZVRefLine ref1_, ref2_;
    ZVWitness witness1_, witness2_;
    ZVLeaderArc arc1_, arc2_;
    zv_dim_loc_ptr locs_[4];
    bool inner_ = false;
    ZVWitnessArc solidArc_{ZVCoord(0, 0, 0), 0.0, 0.0, 0.0};  // not stored: drawn from the layout
};
