#pragma once
// A centre line between two points (horizontal, vertical or aligned, extended beyond both ends) or
// a centre mark on a circle or arc (crosses, gapped arms, a centre point). Not a text: it owns the
// plain lines and the point that make up its picture, in its own coordinates, and keeps them in
// step with its two locations. A mark's first location is the centre of an arc, from which the
// mark takes its plane, orientation and radius.
#include "entities/object/ZVEntity.h"
#include "platform/objstore/ptr_array_base.h"

#include <vector>

class ZVLine;
class ZVLocation;
class ZVPoint;

namespace ZVS {
// What a centre line draws: 0 horizontal, 1 vertical, 2 aligned line; the marks 3 full cross,
// 4 centre point and gapped arms, 5 small cross and gapped arms, 6 gapped arms, 7 centre point.
enum CenterlineType : unsigned char {
    CL_Horizontal = 0,
    CL_Vertical = 1,
    CL_Aligned = 2,
    CL_Cross = 3,
    CL_PointArms = 4,
    CL_CrossArms = 5,
    CL_Arms = 6,
    CL_Point = 7,
};
}  // namespace ZVS

class ZVCenterLine : public zv_stored<ZVCenterLine, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCenterLine", "CLN", 1};

    ZVCenterLine();  // for the reader
    // The ends follow the locations (either may be null). The line style is the type's.
    ZVCenterLine(ZVBase* parent, const ZVEntityAttrib& attrib, ZVS::CenterlineType type, bool absolute,
                 double extension, ZVLocation* first, ZVLocation* second);
    ZVCenterLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVS::CenterlineType type,
                 bool absolute, double extension, ZVLocation* first, ZVLocation* second);
    // Fixed ends in the centre line's own coordinates (z set to 0); a mark without a second point
    // takes the radius given. Neither a second point nor a radius: the framework's user exception.
    // The attributes' line style is kept.
    ZVCenterLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVS::CenterlineType type,
                 bool absolute, double extension, const ZVCoord& first, const ZVCoord* second,
                 const double* radius);
    ZVCenterLine(const ZVCenterLine& other) = default;
    ZVCenterLine& operator=(const ZVCenterLine& other) = default;

    // Checks the line count against the bytes left, and that the owned atoms are of their types.
    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // From the locations that changed (all with null): a mark takes its frame and radius from the
    // arc, a line its ends; a lost location is forgotten and its last point stays. Then Draw.
    void Update(const ZVBase* changed) override;
    void UpdateAll() const override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(19); }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Types other than the rigid one move the points (and a mark's radius) in world and rebuild
    // the frame from the transformed axes; 29 when no frame can be built.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The owned lines and point as plain entities with the centre line's attributes; 0.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // The points array and the CENTERLINE statement; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // The drag of the end nearer the pick, or a mark put on another arc: carried out by what the
    // command layer registers (SetMoves), 13 without it. 0 when changed, 13-17 as the prompt
    // ended, 29 without a document, without built lines or without a location.
    Events Move(const ZVCoord& pick) override;
    using Moves = Events (*)(ZVCenterLine& line, const ZVCoord& pick);
    static void SetMoves(Moves moves);
    // The attributes with the centre line's line style kept: the style belongs to the type.
    void SetAttrib(const ZVEntityAttrib& attrib) override;
    int SetStyle(unsigned char) override { return 0; }
    void SetStyleFlags(unsigned char) override {}
    bool IsDetailEnt() const override { return true; }
    bool DisplayThroughPartRef() override { return true; }

    ZVS::CenterlineType GetType() const { return static_cast<ZVS::CenterlineType>(type_); }
    void SetType(ZVS::CenterlineType type);
    bool IsAbsolute() const { return absolute_; }
    void SetAbsolute(bool absolute);
    double GetExtension() const { return extension_; }
    void SetExtension(double extension);  // a value that is not finite is ignored
    double GetRadius() const { return radius_; }
    const ZVCoord& GetFirstPoint() const { return first_; }
    const ZVCoord& GetSecondPoint() const { return second_; }
    ZVLocation* GetFirstLocation() const;
    ZVLocation* GetSecondLocation() const;
    std::vector<ZVLine*> GetLines() const;
    ZVPoint* GetPoint() const;

    void SetLocations(ZVLocation* first, ZVLocation* second);
    // A plain location is not kept: its point, when valid, becomes the fixed end.
    void SetLocation(bool first, ZVLocation* location);
    // Brings the owned lines and point in line with the type and places them.
    void Draw();

    // The line style a type draws with: 3 (centre) for the lines and the full cross, 1 otherwise.
    static unsigned char StyleOf(unsigned char type) { return type <= 3 ? 3 : 1; }

protected:
    void CheckEntityCount();
    void SizeLineArray(unsigned count);
    void DrawPoint(bool cross);
    void DrawLines(bool offset);
    // One end read by its location's status: 0 takes the point (for a mark's centre, the arc's
    // frame and radius), 1 (lost) forgets the location and keeps the last point, 2 (not available)
    // and 3 (suppressed) keep both the location and the point until the location reads again. A
    // plain location gives its point once and goes. True when the end was taken.
    bool UpdatePointStatus(bool first);

private:
    void Init(ZVLocation* first, ZVLocation* second);
    void SetLine(unsigned index, const ZVCoord& a, const ZVCoord& b);
    // Reparents the locations and the owned entities to the centre line where they are not yet.
    void Attach();
    bool UpdateMark(ZVLocation* location);
    bool UpdateEnd(bool first, ZVLocation* location);

    unsigned char type_ = 0;
    bool absolute_ = false;
    double extension_ = 0.0;
    double radius_ = 0.0;
    ptr_array<ZVLine> lines_{kPtrOwning};
    g_ptr<ZVPoint> point_{kPtrOwning};
    ZVCoord first_, second_;
    g_ptr<ZVLocation> loc1_{kPtrOwning | kPtrDepends};
    g_ptr<ZVLocation> loc2_{kPtrOwning | kPtrDepends};
    bool updating_ = false;
    mutable bool updatingAll_ = false;
};
