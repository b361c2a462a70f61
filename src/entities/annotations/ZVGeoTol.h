#pragma once
// The geometric tolerance: a feature control frame of rows (FeatureControlFrame) drawn as a text
// entity, with options for the whole symbol (drawing standard, boundary, all around, the "between"
// labels), an attached datum feature symbol it owns, and leaders in one of several layouts tying
// the frame to the toleranced feature. The frame's origin is the top-left corner of its first
// row; rows grow downwards; every size is a multiple of the text height h.
//
// Leader types: 0 none; 1 one elbow leader to the first row's side; 2 refused; 3 stacked against
// another text (the base location is an entity location on it); 4 a string of elbow leaders, one
// per location; 5 a horizontal or vertical witness line; 6 linear (two witness lines and arrows
// between them); 7 circular (arrows across a reference circle).
//
// Changes are recorded per group (leaders, frames, other elements), so that a redraw can stay in
// the group that changed.
#include "entities/annotations/ZVFeatureControlFrame.h"
#include "entities/annotations/ZVLocationSlots.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVText.h"
#include "platform/graphics/ZVGMatrix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZVDatum;
struct ZVDimAttrib;

class ZVGeoTol : public zv_stored<ZVGeoTol, ZVText> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVGeoTol", "GT", 1};

    ZVGeoTol();  // for the reader
    ZVGeoTol(ZVBase* parent, const ZVTextAttrib& attrib, double witnessGap, double arrowGap,
             const ZVMatrix& m, ZVDispView* view);
    // Everything but the change records, which start cleared.
    ZVGeoTol(const ZVGeoTol& other);
    ZVGeoTol& operator=(const ZVGeoTol& other) = default;

    void stream(g_stream& s) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    // The attached datum symbol's display goes with the tolerance's.
    void RemovedFromHDB(bool ref) override;
    void OnUpdate() override;
    std::string GetTypeString() const override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Its property sheet inside one undo step: 0 after OK, 13 after cancel or without a sheet.
    Events Edit(const ZVCoord& pick) override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(23); }
    void Reparenting(ZVBase* child) override;
    // The text's arrays, the GEOTOL statement and the statements of its settings, rows, leaders
    // and locations; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;

    // ---- rows
    unsigned GetNumFrames() const { return static_cast<unsigned>(frames_.size()); }
    int GetFrame(FeatureControlFrame& frame, unsigned index) const;  // 29 past the end
    int SetFrame(const FeatureControlFrame& frame, unsigned index);  // 29 past the end
    int AddFrame(const FeatureControlFrame& frame, int index);       // -1 appends; 29 outside
    void ClearFrames();
    void SetNumFrames(int n);  // ignored outside 1..3
    const g_array<FeatureControlFrame>& GetFrames() const { return frames_; }

    // ---- options
    unsigned char GetStandard() const { return standard_; }
    void SetStandard(unsigned char standard);
    bool IsBoundary() const { return boundary_; }
    void SetBoundary(bool boundary);  // the leader type becomes 1
    bool IsAllAround() const { return allAround_; }
    void SetAllAround(bool allAround);
    void GetBetween(std::string& from, std::string& to) const {
        from = betweenFrom_;
        to = betweenTo_;
    }
    void SetBetween(const char* from, const char* to);
    void GetAttrib(ZVDimAttrib& attrib) const;
    using ZVText::GetAttrib;

    // ---- leaders
    unsigned char GetLeaderType() const override { return leaderType_; }
    // 29 for type 2; types 3 and 6 reset the orientation; every type but 1 clears boundary.
    int SetLeaderType(unsigned char type);
    unsigned char GetOrientation() const { return orientation_ == 1 || orientation_ == 2 ? orientation_ : 0; }
    void SetOrientation(unsigned char orientation);  // 1 and 2 kept, else 0
    unsigned char GetStackingAlign() const override { return orientation_ <= 4 ? orientation_ : 0; }
    void SetStackingAlign(unsigned char align) override;  // 1..4 kept, else 0
    unsigned char GetArrowDirection() const { return arrowDirection_; }
    void SetArrowDirection(unsigned char direction);  // 1 and 2 kept, else 0
    double GetWitnessGap() const { return witnessGap_; }
    double GetArrowGap() const { return arrowGap_; }
    void SetWitnessGap(double gap);
    void SetArrowGap(double gap);
    unsigned long GetNumLeaders() const override { return static_cast<unsigned long>(leaders_.size()); }
    // Element i, or the last one past the end; the array must not be empty.
    const ZVLeader& GetLeader(unsigned long i) const {
        return leaders_[i < leaders_.size() ? i : leaders_.size() - 1];
    }
    const ZVWitness& GetWitness(unsigned long i) const {
        return witnesses_[i < witnesses_.size() ? i : witnesses_.size() - 1];
    }
    int GetNumWitnesses() const { return static_cast<int>(witnesses_.size()); }
    unsigned long GetNumLocations() const { return static_cast<unsigned long>(locations_.size()); }
    ZVLocation* GetLocation(unsigned long i) const { return locations_.at(i); }
    // Sets the start of leader `index` and lays the leaders out; a plain (fixed) location is used
    // once and dropped. 0.
    int SetLocation(unsigned long index, ZVLocation* location) override;
    void AppendLocation(ZVLocation* location) override;  // no layout
    void ClearLeaders() override;
    void RemoveLeader(unsigned long index) override;
    void BuildLeaders() { UpdateVector(ZVCoord(0, 0, 0)); }
    // Layout 7's three leaders across the circle of the world centre and radius; the reference arc
    // becomes that full circle.
    void SetCircularLeaders(const ZVCoord& centre, double radius);
    const ZVRefArc& GetRefArc() const { return refArc_; }
    void SetRefArc(const ZVRefArc& arc);

    // ---- the attached datum symbol
    ZVDatum* GetDatum() const;
    void SetDatum(ZVDatum* datum);

    // ---- change records
    std::uint16_t GetLeadersCounter() const { return leadersCount_; }
    std::uint16_t GetFramesCounter() const { return framesCount_; }
    std::uint16_t GetOtherCounter() const { return otherCount_; }
    bool LeadersChanged() const { return leadersChanged_; }
    bool FramesChanged() const { return framesChanged_; }
    bool OtherChanged() const { return otherChanged_; }

protected:
    void UpdateTextBox() override;
    void UpdateVector(const ZVCoord& shift) override;

private:
    void backup_leaders();
    // `row`: the one row changed, whose neighbours keep their drawing; -1 for all of them.
    void backup_frames(int row = -1);
    void backup_other();
    void DrawLeaders() const;
    struct LeadersDrawn;
    LeadersDrawn LeadersDrawnNow() const;
    // Draws the rows in `rows` (bit k for row k) into their segments; the others keep theirs, and
    // only their depth places the rows under them. With `keep`, a row drawn before keeps the
    // segments of its strings that come again the same at the same place.
    void DrawFrames(unsigned rows = kAllRows, bool keep = false) const;
    void DrawRow(unsigned row, const FeatureControlFrame& frame, ZVFontManager& font, const ZVCoord& origin,
                 ZVCoord& cursor, bool keep) const;
    void DrawOther() const;
    // The elbow layouts (types 1 and 4), the frame stacked on another text (3), one horizontal or
    // vertical witness line (5), the linear layout between two features (6) and the arrows across
    // the reference circle (7).
    void UpdateElbowString(const ZVCoord& shift);
    void UpdateStack();
    void UpdateHorzVert(const ZVCoord& shift);
    void UpdateLinear(const ZVCoord& shift);
    void UpdateCircular();
    // Where a leader's start point comes from: location i when usable (lost ones are forgotten,
    // fixed ones used once), else `fallback`. In the tolerance's coordinates.
    ZVCoord StartPoint(unsigned long i, const ZVCoord& fallback);
    // The points of a leader with its arrowhead turned along the first segment and, where the arrow
    // style sets the line back from the tip, the set-back point inserted with segment 0 blanked.
    void SetLeaderPoints(ZVLeader& leader, const g_array<ZVCoord>& points) const;
    void MoveFrame(const ZVCoord& t);
    double AttachLevel(bool left) const;
    void Rebind();

    bool leadersChanged_ = false;
    std::uint16_t leadersCount_ = 0;
    bool framesChanged_ = false;
    std::uint16_t framesCount_ = 0;
    static constexpr unsigned kAllRows = 7;
    // What this symbol's own segments were drawn from. A copy or an assignment holds none: the
    // segments it would describe are another symbol's, and its own are all drawn again.
    template <typename T>
    struct DrawnRecord {
        std::optional<T> value;
        DrawnRecord() = default;
        DrawnRecord(const DrawnRecord&) {}
        DrawnRecord& operator=(const DrawnRecord&) {
            value.reset();
            return *this;
        }
    };
    unsigned rowsChanged_ = 0;  // of the frames' groups, the rows to draw again
    // What the rows were last drawn with: when any of it differs, every row is drawn again.
    struct RowsDrawnWith {
        double x = 0, y = 0, z = 0, height = 0, aspect = 0;
        std::string font;
        unsigned char standard = 0;
        bool boundary = false;
        // The rest of the lettering.
        double lineSpacing = 0, slant = 0;
        unsigned char justification = 0, path = 0;
        bool mirrored = false, filled = false, underlined = false, strikeThrough = false;
        bool operator==(const RowsDrawnWith&) const = default;
    };
    RowsDrawnWith RowsDrawnNow() const;
    mutable DrawnRecord<RowsDrawnWith> rowsDrawnWith_;
    // Each row's pieces as last drawn, the segment each string was drawn into (none for a line)
    // and how it was placed before being moved to its place (ZVFontManager::LastTextPlacing).
    struct RowDrawn {
        std::vector<FeatureControlFrame::Piece> pieces;
        std::vector<long> keys;  // a string's segment; 0 for a line
        std::vector<std::optional<ZVGMatrix>> placings;
        std::vector<long> lines;  // the lines' keys, in the order of their pieces
    };
    mutable DrawnRecord<std::array<RowDrawn, 3>> rowPieces_;
    // The leaders, witnesses and arrowheads as last drawn: laid out again the same, they keep
    // their segments.
    struct LeadersDrawn {
        std::vector<ZVLeader> leaders;
        std::vector<ZVWitness> witnesses;
        unsigned char leaderType = 0, arrowStyle = 0;
        double arrowHeight = 0;
        bool operator==(const LeadersDrawn&) const = default;
    };
    mutable DrawnRecord<LeadersDrawn> leadersDrawn_;
    bool otherChanged_ = false;
    std::uint16_t otherCount_ = 0;
    ZVRefArc refArc_{ZVCoord(0, 0, 0), 0.0, 0.0, 0.0};
    unsigned char standard_ = 0;
    g_array<ZVWitness> witnesses_;
    g_array<ZVLeader> leaders_;
    ZVLocationSlots locations_;
    bool boundary_ = false;
    bool allAround_ = false;
    std::string betweenFrom_;
    std::string betweenTo_;
    g_ptr<ZVDatum> datum_{kPtrOwning};
    unsigned char leaderType_ = 0;
    unsigned char orientation_ = 0;
    unsigned char arrowDirection_ = 0;
    double witnessGap_ = 0.0;
    double arrowGap_ = 0.0;
    g_array<FeatureControlFrame> frames_;
    bool updating_ = false;  // not stored: an update in progress
};
