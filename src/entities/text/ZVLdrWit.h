#pragma once
// A stand-alone drafting line: a leader (a polyline ending in an arrowhead, drawn with the leader
// and arrow colours) or a witness line (the same polyline with the witness colours and no
// arrowhead). Not a text: it carries its own component colours and pens, arrow style and height
// and display view, and is drawn view-dependently as texts are. Dimensions burst into these.
#include "entities/object/ZVEntity.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/text/ZVWitness.h"

#include <cstdint>
#include <string>

class ZVDispView;
class ZVLocation;

class ZVLdrWit : public zv_stored<ZVLdrWit, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLdrWit", "LW", 2};

    ZVLdrWit();  // for the reader
    ZVLdrWit(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVDispView* view, const ZVLeader& leader,
             bool arrowheadDisplayed);
    // A witness line: the witness's points and blanks, no arrowhead.
    ZVLdrWit(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
             const ZVWitness& witness);
    ZVLdrWit(const ZVLdrWit& other) = default;
    ZVLdrWit& operator=(const ZVLdrWit& other) = default;

    // Writes version 2; reads versions 1 and 2 (another is refused with a reason rather than read
    // wrongly).
    void stream(g_stream& s) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(25); }
    bool IsDetailEnt() const override { return true; }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Types other than the rigid one transform the leader in the line's own coordinates; the
    // matrix stays.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // Stretch: every point of the line lying inside the box (world) moves by offset, the arrowhead
    // is aligned with the first segment again; 0. Nothing inside: nothing changes.
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // The drawn geometry as plain entities with the line's attributes; 0.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // The points array and the LEADERWIT statement (arrow style -1 for a witness line), then the
    // blank segments, when there are any, with LEADERBLANKS on the line's handle; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // Edit is the entity's own: the generic edit sheet ("GenericEdit") with the attribute page.

    void SetAttrib(const ZVTextAttrib& attrib);
    void SetAttrib(const ZVEntityAttrib& attrib) override;  // line style and width are always 1
    void GetNetAttrib(ZVEntityAttrib& attrib) const override;
    void GetNetAttrib(ZVBasicAttrib& attrib) const override;
    unsigned char GetNetStyle() const override { return 1; }
    unsigned char GetNetWidth() const override { return 1; }
    int SetStyle(unsigned char) override { return 0; }
    int SetWidth(unsigned char) override { return 0; }

    const ZVLeader& GetLeader() const { return leader_; }
    int SetLeader(const ZVLeader& leader);
    // Changing the style keeps the line meeting the arrowhead where the new style wants it: a
    // leader without a blank first segment gets the attachment point as a new point 1 and its
    // first segment blanked; one blanked already has point 1 moved there.
    void SetArrowStyle(unsigned char style);
    void SetArrowHeight(double height);
    void SetUseComponentAttributes(bool use);
    int SetLeaderAttrib(const ZVBasicAttrib& attrib);
    int SetArrowAttrib(const ZVBasicAttrib& attrib);
    int SetWitnessAttrib(const ZVBasicAttrib& attrib);

    bool IsArrowheadDisplayed() const { return arrowheadDisplayed_; }
    bool GetUseComponentAttributes() const { return useComponentAttributes_; }
    unsigned char GetArrowStyle() const { return arrowStyle_; }
    unsigned char GetArrowColor() const { return arrowColor_; }
    unsigned char GetArrowPen() const { return arrowPen_; }
    unsigned char GetArrowWidth() const { return arrowWidth_; }
    unsigned char GetLeaderColor() const { return leaderColor_; }
    unsigned char GetLeaderPen() const { return leaderPen_; }
    unsigned char GetLeaderWidth() const { return leaderWidth_; }
    unsigned char GetWitnessColor() const { return witnessColor_; }
    unsigned char GetWitnessPen() const { return witnessPen_; }
    unsigned char GetWitnessWidth() const { return witnessWidth_; }
    double GetHeight() const { return height_; }
    unsigned long GetDispViewNumber() const;

private:
    void SetDispView(ZVDispView* view);
    void ReadVersionOne(g_stream& s);

    ZVLeader leader_;
    bool arrowheadDisplayed_ = false;
    bool useComponentAttributes_ = false;
    unsigned char arrowColor_ = 255, arrowPen_ = 255, arrowWidth_ = 255;
    unsigned char leaderColor_ = 255, leaderPen_ = 255, leaderWidth_ = 255;
    unsigned char witnessColor_ = 255, witnessPen_ = 255, witnessWidth_ = 255;
    unsigned char arrowStyle_ = 0;
    double height_ = 0.0;
    g_ptr<ZVLocation> loc1_{kPtrStandard};
    g_ptr<ZVLocation> loc2_{kPtrStandard};
    g_ptr<ZVDispView> dispView_{kPtrStandard};
    std::uint32_t dispViewNumber_ = 0;
};
