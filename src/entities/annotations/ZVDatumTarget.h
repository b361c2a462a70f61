#pragma once
// The datum target symbol: a circle 3.5h across divided by a horizontal line, the target size after
// a diameter sign in the upper half (or outside beside it, with its own small leader), the datum
// identifier in the lower half, and a leader to the target on the part, marked there with a cross
// when wanted. The symbol's origin is the circle's centre; it follows its target location.
//
// Leader styles: 0 none (no layout, nothing drawn), 1 solid with a filled arrowhead, 2 solid with
// an outline arrowhead, 3 solid without arrowhead, 4 dashed without arrowhead. Target marks: 0 none,
// 1 "+", 2 "X".
#include "entities/text/ZVText.h"
#include "entities/text/ZVWitnessArc.h"

#include <string>

class ZVDatumTarget : public zv_stored<ZVDatumTarget, ZVText> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDatumTarget", "DMT", 1};

    ZVDatumTarget();  // for the reader
    ZVDatumTarget(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m);
    ZVDatumTarget(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base,
                  const char* sizeText, const char* datumText, unsigned char leaderStyle,
                  unsigned char targetPoint, bool outside, bool movable, ZVLocation* target,
                  ZVDispView* view);
    ZVDatumTarget(const ZVDatumTarget& other) = default;
    ZVDatumTarget& operator=(const ZVDatumTarget& other) = default;

    // After the text: outside, movable, leader style, target mark, size and datum texts, leader,
    // target location.
    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // The text, the leader (dashed for style 4) with its arrowhead and target mark, then the symbol's
    // include and texts scaled by the text height.
    int AddToHDB(bool ref) override;
    void Update(const ZVBase* changed) override;
    std::string GetTypeString() const override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(21); }
    // Its property sheet inside one undo step: 0 after OK, 13 after cancel or without a sheet.
    Events Edit(const ZVCoord& pick) override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    // The entity's drag move (one undo step, recorded as MOVEENT): the symbol goes where it is
    // dragged, its leader stays on the target.
    Events Move(const ZVCoord& pick) override;

    unsigned char GetLeaderStyle() const { return leaderStyle_; }
    void SetLeaderStyle(unsigned char style);  // 0..4, others ignored
    unsigned char GetTargetPoint() const { return targetPoint_; }
    void SetTargetPoint(unsigned char mark);  // 0..2, others ignored
    bool IsOutside() const { return outside_; }
    void SetOutside(bool outside);
    bool IsMovable() const { return movable_; }
    void SetMovable(bool movable);
    const char* GetSizeText() const { return sizeText_.c_str(); }
    const char* GetDatumText() const { return datumText_.c_str(); }
    void SetSizeText(const char* text);
    void SetDatumText(const char* text);
    ZVLocation* GetTargetLoc() const { return targetLoc_.get(); }
    void SetTargetLoc(ZVLocation* location);                              // no layout
    int SetLocation(unsigned long index, ZVLocation* location) override;  // index 0 only, else 29
    const ZVLeader& GetLeader() const { return leader_; }
    void BuildLeaders() { UpdateVector(ZVCoord(0, 0, 0)); }
    unsigned char GetLeaderType() const override { return 2; }
    unsigned long NearestLeaderPoint(ZVCoord& point) override;
    // Which include the symbol draws: the outside forms only with a size text, the pointed ones only
    // when movable, towards the side of the leader's last point.
    const char* IncludeSegment() const;
    // The symbol as plain geometry in its own coordinates, as drawn: the target mark's two lines,
    // the divider and the pointed side's lines, the small leader of an outside size; the circles in
    // `arcs`; the lower left corners of the size text (the origin without one) and of the datum
    // text. 0.
    int GetExportSymbolGeometry(g_array<ZVWitness>& lines, g_array<ZVWitnessArc>& arcs,
                                ZVCoord& sizeTextPosition, ZVCoord& datumTextPosition) const;

protected:
    void UpdateTextBox() override;
    void UpdateVector(const ZVCoord& shift) override;

private:
    bool outside_ = false;
    bool movable_ = false;
    unsigned char leaderStyle_ = 0;
    unsigned char targetPoint_ = 0;
    std::string sizeText_;
    std::string datumText_;
    ZVLeader leader_;
    g_ptr<ZVLocation> targetLoc_{kPtrOwning};
};
