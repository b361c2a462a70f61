#pragma once
// A coordinate dimension: labels a point with its offsets from an origin, "IN(x, y)" or with z, in
// primary units, dual units or both, optionally shrunk, one line each by the display type, with a
// leader from the point to the text. The point is associative; the origin may follow a location
// or stay a fixed world point (which then moves along with the point). It has no macro export.
#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVWitness.h"

class ZVCoordinateDim : public zv_stored<ZVCoordinateDim, ZVDimension> {
public:
    // Version 2 stores the offset vector.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCoordinateDim", "COD", 2};

    // 0 primary; 1 primary shrunk; 2 dual; 3 dual shrunk; 4 primary over dual; 5 dual over primary;
    // 6 primary over primary shrunk; 7 dual over dual shrunk; 8 primary, dual, primary shrunk;
    // 9 dual, primary, dual shrunk.
    using DisplayType = unsigned char;

    ZVCoordinateDim();  // for the reader
    // Outside mode 2 the dimensioned location is required, and a fixed point there is refused
    // (g_error: the creating command is abandoned).
    ZVCoordinateDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char actualUnits,
                    double actualUnitScale, bool threeD, double shrink, DisplayType type, ZVLocation* origin,
                    ZVLocation* dimensioned, ZVDispView* view);
    ZVCoordinateDim(const ZVCoordinateDim& other) = default;
    ZVCoordinateDim& operator=(const ZVCoordinateDim& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(17); }
    bool IsAttached() const override { return dimLoc_.get() != nullptr; }
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Its own sheet (ZVTextEdit) in one undo step: 0 after OK; 13 after cancel, the dimension as it was.
    Events Edit(const ZVCoord& pick) override;
    // Its text moves as any text does, with its leader (ZVTextMoves), not as a dimension's.
    Events Move(const ZVCoord& pick) override { return ZVText::Move(pick); }
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    void RefreshDisplay() override;
    void SetAttrib(const ZVDimAttrib& attrib) override;
    using ZVDimension::SetAttrib;

    double GetShrink() const { return shrink_; }
    void SetShrink(double shrink);
    bool Is3D() const { return threeD_; }
    void Set3D(bool threeD);
    DisplayType GetDisplayType() const { return displayType_; }
    void SetDisplayType(DisplayType type);  // 0..9; others change nothing
    ZVLocation* GetOriginLoc() const { return originLoc_.get(); }
    void SetOriginLoc(ZVLocation* origin);
    ZVLocation* GetDimensionLoc() const { return dimLoc_.get(); }
    // 0; 29 outside mode 2 when the location is a fixed point (the pointer is emptied).
    int SetDimensionLoc(ZVLocation* location);
    const ZVCoord& GetOriginCoord() const { return originCoord_; }
    const ZVCoord& GetDimensionCoord() const { return dimCoord_; }
    const ZVCoord& GetOffsetVector() const { return offset_; }
    const ZVLeader& GetLeader() const { return leader_; }

    void RefreshText();
    void RefreshLeaders();

protected:
    bool IsLocationPointer(const g_ptr_base* pointer) const override { return pointer == &dimLoc_; }

private:
    // The offset vector from the two world points; true when it changed.
    bool ComputeOffset();

    g_ptr<ZVLocation> originLoc_{kPtrOwning};
    zv_dim_loc_ptr dimLoc_;
    double shrink_ = 0.0;
    bool threeD_ = false;
    bool multiLine_ = false;
    ZVCoord originCoord_{0, 0, 0};
    ZVCoord dimCoord_{0.5, 0.5, 0};
    ZVCoord offset_{0, 0, 0};
    ZVLeader leader_;
    DisplayType displayType_ = 0;
};
