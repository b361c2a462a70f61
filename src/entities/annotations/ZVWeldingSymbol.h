#pragma once
// A welding symbol: an arrow (the main leader, bent once when asked) from the joint to a stack of
// reference lines carrying the weld symbols, and any number of further leaders from further tips
// to the same line. A text without text of its own: the text part gives the attributes, the
// matrix (its origin is where the leader meets the first reference line) and the leader and arrow
// segments. The tips and the bend may follow associative locations.
//
// The leader's last segment is kept at least 30 degrees off the reference line and the line at
// least a text height off the bend (the layout moves the matrix, not the tip). Reference lines
// stack along the leader's last segment; a horizontal last segment stacks them straight up.
#include "entities/annotations/ZVWeldSymbol.h"
#include "entities/text/ZVText.h"

#include <vector>

class ZVWeldingSymbol : public zv_stored<ZVWeldingSymbol, ZVText> {
public:
    // Version 2; version 1 kept the arrow style as a flag of its own and the component colours of
    // the last drawn witness and arrow.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVWeldingSymbol", "WS", 2};

    ZVWeldingSymbol();  // for the reader
    ZVWeldingSymbol(ZVBase* owner, const ZVTextAttrib& attrib, const ZVMatrix& matrix, double length,
                    double spacing, ZVDispView* view);
    ZVWeldingSymbol(const ZVWeldingSymbol& other) = default;
    ZVWeldingSymbol& operator=(const ZVWeldingSymbol& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(31); }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Its welding symbol sheet inside one undo step: 0 after OK, 13 after cancel or without a sheet
    // (the generic attribute sheet would not keep the symbol's own values).
    Events Edit(const ZVCoord& pick) override;
    // No macro form: nothing is written.
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }

    // ---- leaders and locations
    unsigned long GetNumLeaders() const override { return 1 + static_cast<unsigned long>(leaders_.size()); }
    void ClearLeaders() override;
    void AppendLocation(ZVLocation* location) override;
    // 0 the main tip, 1 the bend when bent, then the further tips; a plain location leaves only its
    // point. Always 0.
    int SetLocation(unsigned long index, ZVLocation* location) override;
    unsigned long NearestLeaderPoint(ZVCoord& point) override;
    int SetFirstTip(ZVLocation* location);
    int SetLeaderBreak(ZVLocation* location);
    void BuildLeaders();

    const ZVLeader& GetMainLeader() const { return mainLeader_; }
    const std::vector<ZVLeader>& GetLeaders() const { return leaders_; }
    // 29 when not bent; else the bend in local coordinates.
    int GetLeaderBreak(ZVCoord& out) const;

    // ---- reference lines
    int GetNumRefLines() const { return static_cast<int>(refLines_.size()); }
    // Index -1 or the count appends, else inserts before the index; 29 below -1 or past the count.
    int AddRefLine(const WeldRefLine& line, int index);
    int GetRefLine(WeldRefLine& out, unsigned index) const;
    int ReplaceRefLine(const WeldRefLine& line, unsigned index);
    // Index -1 the last; 29 below -1, at or past the count, or when only one line is left.
    int RemoveRefLine(int index);

    // 29 unless the value is finite and above 0.
    int SetRefLineLength(double length);
    int SetRefLineSpacing(double spacing);
    double GetRefLineLength() const { return length_; }
    double GetRefLineSpacing() const { return spacing_; }
    void SetLeftArrow(bool left);
    void SetBentArrow(bool bent);
    void SetDashUp(bool up);
    void SetDraftStandard(unsigned char standard) { standard_ = standard; }
    bool IsLeftArrow() const { return leftArrow_; }
    bool IsBentArrow() const { return bent_; }
    bool IsDashUp() const { return dashUp_; }
    unsigned char GetDraftStandard() const { return standard_; }

protected:
    void UpdateVector(const ZVCoord& offset) override;
    void UpdateMainLeader(const ZVCoord& offset);
    void UpdateLeader(unsigned index, const ZVCoord& offset);

private:
    // The index of reference line 0's attachment point on the main leader.
    unsigned FirstAttachment() const { return bent_ ? 2 : 1; }
    // The point of a location for the leaders (local when valid); a lost or plain location is
    // forgotten and the pointer emptied. False without a location.
    bool TakeLocation(g_ptr<ZVLocation>& holder, ZVCoord& point);
    // The stacking step between reference lines along the leader's last segment.
    ZVCoord StackStep() const;

    ZVLeader mainLeader_;
    g_ptr<ZVLocation> firstTip_{kPtrStandard};
    g_ptr<ZVLocation> leaderBreak_{kPtrStandard};
    std::vector<g_ptr<ZVLocation>> tipLocations_;
    std::vector<ZVLeader> leaders_;
    bool bent_ = false;
    bool leftArrow_ = true;
    unsigned char standard_ = 1;
    bool dashUp_ = true;
    std::vector<WeldRefLine> refLines_;
    double spacing_ = 0.0;
    double length_ = 0.0;
};
