#pragma once
// A linear dimension: the distance between two associative points along one axis. Its frame puts
// the first point at the origin with the dimension line along x, so the value is the x distance
// to the second point; witness lines are vertical in the frame. RefreshDisplay lays it out: text
// angle, arrows inside or outside, the text fitted between or beside the ends, and the two leader
// halves of the dimension line with their arrowheads.
#include "core/ZVMath.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVWitness.h"

class ZVArc;
class ZVDrawInst;

class ZVLinearDim : public zv_stored<ZVLinearDim, ZVDimension> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLinearDim", "LD", 2};

    ZVLinearDim();  // for the reader
    // The form the creation command uses. Outside mode 2 both locations are required (else the
    // creating command is abandoned: g_error).
    ZVLinearDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                const char* suffix, ZVLocation* textLocation, ZVLocation* first, ZVLocation* second,
                unsigned char actualUnits, double actualUnitScale, double axisAngle, ZVDispView* view,
                bool constMode3D, unsigned char creationStyle);
    // A free dimension over a reference line (mode 2 only, else g_error): the axis angle is the
    // text angle of the record, the value is measured from the line.
    ZVLinearDim(const ZVDimAttrib& attrib, const ZVMatrix& m, const zv_string& text,
                unsigned char actualUnits, double actualUnitScale, const ZVCoord& textPosition,
                const ZVRefLine& refLine);
    ZVLinearDim(const ZVLinearDim& other) = default;
    ZVLinearDim& operator=(const ZVLinearDim& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(11); }
    // Both locations present; outside mode 2 neither may be a fixed point.
    bool IsAttached() const override;
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Stretch: a reference-line end lying inside the box (world) moves by offset. A moved start
    // takes the frame with it; the text and the other end keep their place in the world. 0.
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // The dimension's arrays, adRefLn, the LINDIM statement and DIMEXTRA with what LINDIM has no
    // field for; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    void RefreshDisplay() override;
    void SetAttrib(const ZVDimAttrib& attrib) override;
    using ZVDimension::SetAttrib;
    double GetAxisAngle() const override { return axisAngle_; }

    // 0; 29 outside mode 2 when a location could not be kept (the dimension may be gone).
    int SetLocations(ZVLocation* first, ZVLocation* second);
    // Index 0 or 1; any other index answers 0 and changes nothing.
    int SetLocation(unsigned index, ZVLocation* location);
    ZVLocation* GetLocation(int index) const;
    const ZVWitness& GetWitness(int index) const { return index == 0 ? witness1_ : witness2_; }
    const ZVLeader& GetLeader(int index) const { return index == 0 ? leader1_ : leader2_; }
    const ZVRefLine& GetRefLine() const { return refLine_; }
    void SetRefLine(const ZVRefLine& line);
    void SetAxisAngle(double angle);
    unsigned char GetCreationStyle() const { return creationStyle_; }
    // A dimension measured on an arc (creation style 1 across it, 2 along a radius) measures
    // `arc` instead, in the direction at `angle` (radians, counter-clockwise from the x axis of
    // the plane the dimension lies in): style 1 between the two points of the circle on that
    // direction, style 2 from the centre to the point of the circle on it. The dimension turns to
    // that direction, then its radial location takes the side of the arc its text is on
    // (CorrectRadialLocation). 0; 29, with nothing changed, for another style or an arc that
    // cannot be placed; else what SetLocations answers.
    int AttachToArc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, double angle);
    // The angle (radians, normalised) of the dimension's axis in the plane it lies in.
    double GetPlaneAngle() const { return ZVMath::Normalize(-axisAngle_); }
    // When both locations are radial ones on the same arc and not both its centre: the one on the
    // circle (the second, or the first when the second is the centre) goes over to the opposite
    // point of the circle when it lies off the arc or on the other side of the text, as long as
    // that point is on the arc (or, for a location on the text's other side, off it as the
    // location was).
    void CorrectRadialLocation();

    // Fits the text box {left, centre, right} between or beside the ends x1 <= x2 (inside arrows
    // take `allowance` off each end): 1 the text lies between them, 0 before the first, 2 beyond
    // the second, -1 when it cannot tell. Moves the text position as needed.
    int AdjustTextHorizontal(const double box[3], double allowance, bool inside, double x1, double x2);

protected:
    bool IsLocationPointer(const g_ptr_base* pointer) const override {
        return pointer == &loc1_ || pointer == &loc2_;
    }

private:
    void CalculateValue();
    void MoveTextBy(double dx);

    ZVRefLine refLine_;
    ZVWitness witness1_, witness2_;
    ZVLeader leader1_, leader2_;
    zv_dim_loc_ptr loc1_, loc2_;
    double axisAngle_ = 0.0;
    unsigned char creationStyle_ = 0;
};
