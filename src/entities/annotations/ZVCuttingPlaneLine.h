#pragma once
// A cutting-plane line: the annotation that marks where a section view cuts the model. A line
// through picked positions (each used as an arrow end, a cutting position, an offset step or the
// centre of an aligned line), drawn with a viewing arrow and the section letter at each end. It
// supplies the section view it defines with the cutting planes and the viewing direction, and
// tells it when it changes. A text only for its text attributes (the labels' font and height);
// its own line style (1 solid, 2 dotted, 3 centre, 4 phantom; any other draws solid) is kept,
// unlike other texts.
//
// Under the ISO-like standards (2, 3, 4) the arrows point at the line with their tips on it and
// short heavy strokes mark the ends and bends; under the others the arrows start on the line and
// point away from it along the viewing direction.
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVAttrib.h"
#include "entities/text/ZVText.h"

#include <string>
#include <vector>

class ZVCuttingPlaneLine;
class ZVFontManager;
class ZVSectionViewLink;

// The interactive drags of a cutting-plane line (the position move and the insertion of an offset
// step), registered by the application; without one both answer 13 and change nothing.
class ZVCuttingPlaneLineMoves {
public:
    virtual ~ZVCuttingPlaneLineMoves() = default;
    virtual Events Move(ZVCuttingPlaneLine& line, const ZVCoord& pick) = 0;
    virtual Events Insert(ZVCuttingPlaneLine& line, unsigned index) = 0;
    static ZVCuttingPlaneLineMoves* Get() { return Slot(); }
    static void Set(ZVCuttingPlaneLineMoves* moves) { Slot() = moves; }

private:
    static ZVCuttingPlaneLineMoves*& Slot() {
        static ZVCuttingPlaneLineMoves* moves = nullptr;
        return moves;
    }
};

class ZVCuttingPlaneLine : public zv_stored<ZVCuttingPlaneLine, ZVText> {
public:
    // Version 2 keeps the arrow lengths and the three component attributes; version 1 kept colours
    // and pens as bytes and took the lengths from the standard.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCuttingPlaneLine", "SL", 2};

    enum Use : unsigned char { ArrowHead = 0, CuttingLine = 1, Offset = 2, AlignedCenter = 3 };
    enum Projection : unsigned char { Horizontal = 0, Vertical = 1, Auxiliary = 2, Aligned = 3 };

    ZVCuttingPlaneLine();  // for the reader; the defaults
    ZVCuttingPlaneLine(ZVBase* parent, unsigned char standard, unsigned char type, const std::string& label,
                       unsigned char placement, const ZVTextAttrib& textAttrib, const ZVEntityAttrib& line,
                       const ZVEntityAttrib& elbow, const ZVEntityAttrib& arrow, const ZVEntityAttrib& text,
                       bool filled, double headLength, double leaderLength, const ZVMatrix& m,
                       ZVDispView* view);
    ZVCuttingPlaneLine(const ZVCuttingPlaneLine& other) = default;
    ZVCuttingPlaneLine& operator=(const ZVCuttingPlaneLine& other) = default;

    // Counts are checked against the bytes left; fewer uses than positions refuse the line.
    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // Follows the associative positions; a lost location is dropped, its position kept.
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The drawn line as a polyline (or the aligned line's lines and arcs), lines for the shafts,
    // the arrowheads' entities and a note per label; 0.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(51); }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // No macro form.
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // The line's sheet as one undo step: 0 after OK; 13, with nothing changed, after Cancel or
    // without a document.
    Events Edit(const ZVCoord&) override;
    // The registered drag of the nearest position; 13 without one.
    Events Move(const ZVCoord& pick) override;
    // The registered insertion of an offset step before the index; 13 without one.
    Events Insert(unsigned index);

    // The line keeps its own style; the text's style rules do not apply.
    void SetAttrib(const ZVEntityAttrib& attrib) override;
    void GetNetAttrib(ZVEntityAttrib& attrib) const override;
    void GetNetAttrib(ZVBasicAttrib& attrib) const override;
    unsigned char GetNetStyle() const override { return ZVEntity::GetNetStyle(); }
    int SetStyle(unsigned char style) override { return ZVEntity::SetStyle(style); }
    // 0 the line, 1 elbows, 2 arrows, 3 labels; other indexes are ignored.
    void GetSubAttrib(int index, ZVAttrib& out) const;
    void SetSubAttrib(int index, const ZVAttrib& attrib);
    // The same through the entity's own interface, which the sub-attribute pages use: 255 reads as
    // inherited and, when set, leaves that value unchanged.
    void GetSubAttrib(int index, ZVEntityAttrib& out) const override;
    void SetSubAttrib(int index, const ZVEntityAttrib& attrib) override;

    // ---- positions
    const g_array<ZVCoord>& GetCoords() const { return positions_; }
    ZVCoord GetCoord(unsigned index) const {
        return index < positions_.size() ? positions_[index] : ZVCoord();
    }
    unsigned char GetUse(unsigned index) const { return index < uses_.size() ? uses_[index] : 0; }
    bool LocationValid(unsigned index) const { return index < locations_.size() && locations_[index].get(); }
    unsigned GetNumPositions() const { return static_cast<unsigned>(positions_.size()); }
    void AddPosition(unsigned char use);
    // x and y in units of four text heights.
    void AddSamplePosition(double x, double y, unsigned char use);
    void PopBack(unsigned n);
    void ClearPositions();
    void RemoveAllPositions();
    // Removes a pair of positions around the index and the section view's plane there; nothing
    // past the last position. At the last position the pair is the one ending there.
    void RemovePosition(unsigned index);
    void SetCoord(unsigned index, const ZVCoord& point);
    void SetLocation(unsigned index, ZVLocation* location);
    void SetLastLocation(ZVLocation* location);
    void ReverseOrder();
    // The index of the position nearest a world point (the first of equals); 0 without positions.
    unsigned NearestPosition(const ZVCoord& world) const;
    // Inserts the offset step of an insertion before the index (0 is taken as 1): a cutting
    // position two thirds and an offset one third of the way from the position before, and the
    // section view's new plane. False (nothing changed) with fewer than two positions.
    bool InsertStep(unsigned index);
    // Tells the section view that the line changed.
    void NotifySectionView();

    // ---- settings
    unsigned char GetType() const { return type_; }
    const std::string& GetLabel() const { return label_; }
    unsigned char GetTextPlacement() const { return placement_; }
    bool GetFilledArrowHead() const { return filled_; }
    double GetArrowHeadLength() const { return headLength_; }
    double GetArrowLeaderLength() const { return leaderLength_; }
    unsigned char GetStandard() const { return standard_; }
    bool Is_ISO_Like() const { return standard_ >= 2 && standard_ <= 4; }
    ZVEntity* GetSectionView() const { return sectionView_.get(); }
    void SetStandard(unsigned char standard);
    void SetType(unsigned char type);
    void SetTextPlacement(unsigned char placement);
    void SetFilledArrowHead(bool filled);
    void SetArrowHeadLength(double length);
    void SetArrowLeaderLength(double length);
    void SetSectionView(ZVEntity* view);
    // The label, and "B-B" for the section view's second note.
    void SetLabel(const std::string& label);

    // ---- the section view's questions
    int GetNumPlanes() const;
    // The viewing direction: world for the horizontal, vertical and auxiliary lines, the line's own
    // coordinates for an aligned one.
    ZVCoord GetPlaneNormal() const;
    ZVCoord GetArrowHeadDirection() const { return GetPlaneNormal(); }
    // Plane a: its two points (world) and uses, and the normal; an aligned line's plane also gives
    // the angle its leg is turned by from the first leg (`rotation`, untouched for the other
    // types). 29 when the plane needs more positions than there are, or when an aligned plane ends
    // at an arrow within the largest offset radius.
    int GetPlaneData(int a, unsigned char& firstUse, ZVCoord& first, unsigned char& secondUse,
                     ZVCoord& second, ZVCoord& normal, double& rotation) const;
    int GetAlignedPlaneData(int a, unsigned char& firstUse, ZVCoord& first, unsigned char& secondUse,
                            ZVCoord& second, ZVCoord& normal, double& rotation) const;
    // The section view's orientation: a quarter turn from the standard view about the axis across
    // the drawing view's viewing axis (m applied to z) and the line's viewing direction.
    void CalcSectionViewMatrix(ZVMatrix& m) const;

    // ---- geometry shared by the drawing, the extents and the burst (line coordinates)
    struct Arrow {
        ZVCoord p, d, along;  // the point on the line, the viewing direction, along the line
    };
    struct ArcPiece {
        ZVCoord centre;
        double radius = 0, start = 0, sweep = 0;
    };
    struct Geometry {
        std::vector<ZVCoord> vertices;                  // horizontal, vertical, auxiliary
        std::vector<std::pair<ZVCoord, ZVCoord>> legs;  // aligned
        std::vector<ArcPiece> arcs;                     // aligned, as drawn (split at angle 0)
        std::vector<Arrow> arrows;
    };
    // False (and nothing) with fewer than two positions or an unknown type.
    bool ComputeGeometry(Geometry& g) const;
    // The pieces of the shorter arc between two angles, as drawn: one piece, or two pieces split
    // at angle 0 (each left out within 0.001 of it).
    static std::vector<std::pair<double, double>> NormalizedArc(double a0, double a1);
    // Where one arrow's label is centred.
    ZVCoord LabelAnchor(const Arrow& arrow) const;

private:
    bool SetFont(ZVFontManager& fm) const;
    void DrawArrow(ZVFontManager& fm, const Arrow& arrow) const;
    void TakeLocation(unsigned index, ZVLocation* location);
    ZVSectionViewLink* Link() const;
    const ZVAttrib* SubAttrib(int index) const;

    g_array<ZVCoord> positions_;
    std::vector<g_ptr<ZVLocation>> locations_;
    g_array<unsigned char> uses_;
    std::string label_;
    unsigned char type_ = Horizontal;
    unsigned char placement_ = 0;
    ZVAttrib elbow_{0, 1, 1, 1, 1, 1, 1, 1};
    ZVAttrib arrow_{0, 1, 1, 1, 1, 1, 1, 1};
    ZVAttrib text_{0, 1, 1, 1, 1, 1, 1, 1};
    bool filled_ = true;
    g_ptr<ZVEntity> sectionView_{kPtrStandard};
    unsigned char standard_ = 0;
    double headLength_ = 0.3;
    double leaderLength_ = 0.2;
};
