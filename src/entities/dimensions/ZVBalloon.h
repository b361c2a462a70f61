#pragma once
// The item balloon of a drawing: a short text (an item number) inside an outline, with leaders
// running to the points it refers to, or stacked against another text without leaders. The text
// box is the outline's box, centred on the balloon's origin; leader i ends at location i when it
// has one.
//
// The location list keeps the leaders' order: a slot without a location holds a plain
// ZVLocation, which never stands for a point (a tip given as a plain location is taken as a fixed
// tip at once). A tip location that deletes itself is replaced by such a slot, so that the
// locations after it stay with their leaders.
#include "entities/settings/zv_string.h"
#include "entities/text/ZVText.h"
#include "entities/text/ZVWitnessArc.h"
#include "platform/objstore/ptr_array_base.h"

#include <vector>

class ZVLocation;

class ZVBalloon : public zv_stored<ZVBalloon, ZVText> {
public:
    // Version 3 stores the leaders from their tips; 1 and 2 from the balloon, with the leader
    // and arrow attributes in the leaders and a byte of arrow style.
    static constexpr g_type_tag kStoredAs{"ZV", "ZVBalloon", "BAL", 3};

    ZVBalloon();  // for the reader: an empty balloon
    // With a base location, the balloon sits at its point (a lost one is dropped).
    ZVBalloon(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base,
              unsigned char balloonType, unsigned char leaderType, double diameterRatio,
              const zv_string& primary, const zv_string& split, ZVDispView* view);
    ZVBalloon(const ZVBalloon& other);
    ZVBalloon& operator=(const ZVBalloon& other);

    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // Follows the base location (the leader tips without a location keep their place), then
    // rebuilds the box and the leaders. A nested update (a balloon stacked, through others, on
    // itself) drops the base location and ends there.
    void Update(const ZVBase* changed) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(18); }
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Other transforms than the rigid one move the leaders with the text.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The balloon sheet (ZVTextEdit) in one undo step: 0 after OK, else 13.
    Events Edit(const ZVCoord& pick) override;
    // The text's burst, then the outline's lines and arcs.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // No statement of its own.
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }

    // ---- outline and texts
    unsigned char GetBalloonType() const { return balloonType_; }
    void SetBalloonType(unsigned char type);  // above 9 ignored
    const zv_string& GetPrimaryText() const { return primary_; }
    const zv_string& GetSplitText() const { return split_; }
    void SetPrimaryText(const char* text);
    void SetSplitText(const char* text);
    double GetDiameterRatio() const { return diameterRatio_; }
    void SetDiameterRatio(double ratio);  // a value that is not finite is ignored
    // The outline's size: diameter ratio times the text height; half of it is the inner radius.
    double GetHeight() const { return diameterRatio_ * ZVText::GetHeight(); }
    double GetHalfHeight() const { return GetHeight() / 2; }
    // The outline in the balloon's coordinates: closed polylines and arcs.
    void GetExportSymbolGeometry(std::vector<ZVWitness>& lines, std::vector<ZVWitnessArc>& arcs) const;

    // ---- leaders: 0 none, 1 one elbow leader, 2 one straight leader, 3 stacked, 4 an elbow leader a
    // location
    unsigned char GetLeaderType() const override { return leaderType_; }
    void SetLeaderType(unsigned char type);  // above 4 ignored
    const g_array<ZVLeader>& GetLeaders() const { return leaders_; }
    // The last leader for an index beyond the list; a default leader when there is none.
    const ZVLeader& GetLeader(unsigned long index) const;
    unsigned long GetNumLeaders() const override { return static_cast<unsigned long>(leaders_.size()); }
    unsigned long GetNumLocations() const { return locations_.size(); }
    const ptr_array<ZVLocation>& GetLocations() const { return locations_; }
    // The location of leader `index`; null beyond the list or for a slot without one.
    ZVLocation* GetLocation(unsigned long index) const;
    void SetStackingAlign(unsigned char side) override;
    unsigned char GetStackingAlign() const override {
        return stackSide_ >= 1 && stackSide_ <= 4 ? stackSide_ : 0;
    }
    void ClearLeaders() override;
    void RemoveLeader(unsigned long index) override;
    void AppendLocation(ZVLocation* location) override;
    // Leader `index`'s tip location (the list grows to it); a plain location is a fixed tip. 0.
    int SetLocation(unsigned long index, ZVLocation* location) override;
    unsigned long NearestLeaderPoint(ZVCoord& point) override {
        return ZVText::NearestLeaderPoint(leaders_, point);
    }
    void BuildLeaders() { UpdateVector(ZVCoord(0, 0, 0)); }

protected:
    void UpdateTextBox() override;
    // Rebuilds the leaders, the tips without a location moved by `offset` (balloon coordinates).
    void UpdateVector(const ZVCoord& offset) override;
    void UpdateElbowString(const ZVCoord& offset);
    void UpdateStraight(const ZVCoord& offset);
    void UpdateStack();

private:
    void HookLocations();
    static void LocationLeaving(void* container, void* callData, GAtom* owner, void* context);
    static void LocationLeft(void* container, void* callData, GAtom* owner, void* context);
    // The tip of leader i: its location's point, else its first point moved by the offset.
    ZVCoord Tip(unsigned i, const ZVCoord& offset, bool fresh);
    ZVLeader MakeLeader(const ZVCoord& tip, const std::vector<ZVCoord>& rest) const;
    ZVLocation* MakeEmptySlot();
    void TakeLocation(ZVLocation* location);
    ZVTextAttrib TextAttrib() const;

    unsigned char balloonType_ = 0;
    unsigned char leaderType_ = 0;
    g_array<ZVLeader> leaders_;
    ptr_array<ZVLocation> locations_{kPtrOwning};
    zv_string primary_;
    zv_string split_;
    double diameterRatio_ = 1.0;
    unsigned char stackSide_ = 0;
    // While the balloon changes its own location list: no slot is kept for what it removes.
    struct OwnChange {
        explicit OwnChange(ZVBalloon& b) : balloon(b), was(b.ownChange_) { b.ownChange_ = true; }
        ~OwnChange() { balloon.ownChange_ = was; }
        ZVBalloon& balloon;
        bool was;
    };

    bool updating_ = false;   // not stored: an update in progress
    bool ownChange_ = false;  // not stored: see OwnChange
    long leavingAt_ = -1;     // not stored: the slot of a location being deleted
};
