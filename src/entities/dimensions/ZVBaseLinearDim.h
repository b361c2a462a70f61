#pragma once
// A baseline dimension set: several points measured along one axis from one base point. One class
// plays both roles: the base dimension (the set's parent: the base point, the frame whose X axis is
// the measuring axis, the style and the base witness line, and the children in ascending order of
// actual value) and a child (one measured point, its geometry in the base dimension's frame). The
// role follows the database parent: a member whose parent is a ZVBaseLinearDim is a child.
//
// Styles: 2 stacks a dimension line per child from the base witness line; 0, 1 and 3 put every
// member's text on one common line, pushed apart along the axis (3 chains dimension lines to the
// neighbour nearer the base); in 0 and 1 the values count from the offset value.
// Defined in ZVBaseLinearDim.cpp (data, values, the set, following the points, stream, export) and
// ZVBaseLinearDimDisplay.cpp (alignment and components).
#include "entities/dimensions/ZVDimension.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/text/ZVWitness.h"

class ZVBaseLinearDim : public zv_stored<ZVBaseLinearDim, ZVDimension> {
public:
    // Version 2 stores the allow-jogging flag.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVBaseLinearDim", "BLD", 2};

    ZVBaseLinearDim();  // for the reader
    // The creation commands' base dimension on its base point (outside mode 2 an associative one
    // is required, else g_error: the creating command is abandoned).
    ZVBaseLinearDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, ZVLocation* textLocation,
                    ZVLocation* basePoint, unsigned char style, unsigned char actualUnits,
                    double actualUnitScale, double axisAngle, ZVDispView* view);
    // A free base dimension (mode 2 only, else g_error) whose base point is `coordinate` in its
    // frame.
    ZVBaseLinearDim(const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char style,
                    unsigned char actualUnits, double actualUnitScale, const ZVCoord& coordinate,
                    const ZVCoord& textPosition);
    // A child of `parent` taking the set's settings, made by AddDimension and AddFreeDimension (which
    // put it in the set); outside mode 2 the point is required (else g_error).
    ZVBaseLinearDim(ZVBaseLinearDim* parent, const ZVDimAttrib& attrib, ZVLocation* point,
                    const ZVCoord& coordinate);
    ZVBaseLinearDim(const ZVBaseLinearDim& other) = default;
    ZVBaseLinearDim& operator=(const ZVBaseLinearDim& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void Reparenting(ZVBase* child) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    // The children's segments go with the set's: they forget theirs with it.
    void RemovedFromHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(14); }
    bool IsAttached() const override { return location_.get() != nullptr; }
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Stretch of the member's point when it lies inside the box (world): a child measures from
    // its moved point; a base dimension's frame moves with its point while the children and its
    // text keep their places in the world. 0; a point left where it was changes nothing.
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // The base dimension's frame carries the set. A rigid transform moves only that frame (a child
    // does nothing). Any other: the base's frame takes what it can (a mirror only turns and moves
    // it, so that the texts still read from the front) and the rest of the transform is applied to
    // the base point and to every child's point and text in the frame; values are measured again.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // A base dimension: BASEDIM, then ADDBASEDIM per child in ascending actual value; a child only
    // its arrays. -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    void RefreshDisplay() override;
    void UpdateDisplayValue() override;
    double GetAxisAngle() const override { return axisAngle_; }

    // ---- roles and the set
    bool IsChildDim() const { return GetParentDim() != nullptr; }
    bool IsParentDim() const { return !IsChildDim(); }
    ZVBaseLinearDim* GetParentDim() const;
    // Children in ascending actual value (live ones only).
    std::vector<ZVBaseLinearDim*> Children() const { return children_.elements(); }
    // A new child on `point` (null on a child or without a point; null when the child is refused).
    ZVBaseLinearDim* AddDimension(ZVLocation* textLocation, const char* prefix, const char* suffix,
                                  ZVLocation* point, const ZVDimAttrib* attrib);
    // A free child at `coordinate` (base frame) with its text at `textPosition` (mode 2 only; null
    // on a child or when refused).
    ZVBaseLinearDim* AddFreeDimension(const ZVCoord& coordinate, const ZVCoord& textPosition,
                                      const ZVDimAttrib* attrib);
    // A child brought from another format, under its own entity ID (0: the part numbers it), with
    // its text and affixes as given and its text exactly at `textPosition` (base frame): the set
    // does not realign it. Null on a child, without an attribute set, without `point` outside
    // style 3, or when the child is refused.
    ZVBaseLinearDim* AddConvertedDimension(unsigned long id, const ZVCoord& textPosition,
                                           const zv_string& text, const char* prefix, const char* suffix,
                                           const char* positive, const char* negative, ZVLocation* point,
                                           const ZVDimAttrib* attrib);
    // The neighbour nearer the base on the child's side; null for the innermost or on a child.
    ZVBaseLinearDim* GetPriorDim(const ZVBaseLinearDim* child) const;

    // ---- values and settings
    // With x >= 0 the measured value (plus the offset value in styles 0 and 1); below, minus it.
    double ActualValue() const;
    const ZVCoord& GetCoord() const { return coord_; }
    double GetOffsetValue() const { return offset_; }
    int SetOffsetValue(double value);  // 29 in styles 2 and 3
    unsigned char GetDimStyle() const { return style_; }
    bool AllowJogging() const { return allowJogging_; }
    void SetAllowJogging(bool allow) { allowJogging_ = allow; }
    double GetWitHeight() const { return witHeight_; }
    const ZVWitness& GetWitness() const { return witness_; }
    const ZVLeader& GetLeader(int index) const { return index == 1 ? leader2_ : leader1_; }
    ZVLocation* GetLocation() const { return location_.get(); }
    // The point behind the second arrowhead.
    void GetArrowTip(ZVCoord& out) const;

    // Realigns the texts of the whole set; 0.
    int AlignText();
    // Realigns the texts of the set this base dimension carries, after which no text of the set
    // stays held to a location.
    void RealignTexts();
    // The measured point (a child) or the base point (a base dimension) on `location`: 0, or 29
    // outside mode 2 when no associative point could be kept.
    int SetLocation(ZVLocation* location) { return SetLocationPtr(location, location_); }
    // A child becomes the base of its set, and the base a child measuring the child's old point:
    // the two exchange their points (copies of their locations; a free point stays free) and the
    // places of their texts, which drop their base locations; the other members' texts stay where
    // they are in the world. 0; 29 on a base dimension, or when a point could not be kept.
    int MakeBase();

protected:
    bool IsLocationPointer(const g_ptr_base* pointer) const override { return pointer == &location_; }

private:
    void CalculateValue();
    void SortChild(ZVBaseLinearDim* child);
    void OffsetPositions(const ZVCoord& d);
    void XFormChild(const ZVMatrix& m, ZVS::XFormType type, const ZVMatrix& rest);
    void SetTextAngleForStyle();
    void AlignElement(ZVBaseLinearDim* neighbour, bool after);
    void RefreshBaselineDisplay();
    void RefreshNonBaselineDisplay();
    int AdjustTextHorizontal(const double span[3], double allowance, bool inside, double low, double high);
    void MoveTextX(double dx);

    ZVWitness witness_;
    double witHeight_ = 0.0;
    ZVLeader leader1_, leader2_;
    zv_dim_loc_ptr location_;
    ZVCoord coord_{0, 0, 0};
    double offset_ = 0.0;
    double axisAngle_ = 0.0;
    unsigned char style_ = 2;
    bool allowJogging_ = true;
    ZVAtomSet<ZVBaseLinearDim> children_{kPtrOwning};
};
