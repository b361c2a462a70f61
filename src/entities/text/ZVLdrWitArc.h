#pragma once
// A stand-alone circular arc leader (an arc ending in an arrowhead) or witness arc: the arc form of
// ZVLdrWit, with its component colours and pens, arrow style and height and display view, drawn
// view-dependently as texts are. Angular dimensions burst into these.
#include "entities/object/ZVEntity.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/text/ZVWitnessArc.h"

#include <cstdint>
#include <string>

class ZVDispView;
class ZVLocation;

class ZVLdrWitArc : public zv_stored<ZVLdrWitArc, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLdrWitArc", "LA", 1};

    ZVLdrWitArc();  // for the reader
    ZVLdrWitArc(ZVBase* parent, const ZVTextAttrib& attrib, const ZVLeaderArc& leader, ZVDispView* view,
                bool arrowheadDisplayed);
    ZVLdrWitArc(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                const ZVLeaderArc& leader, bool arrowheadDisplayed);
    ZVLdrWitArc(const ZVLdrWitArc& other) = default;
    ZVLdrWitArc& operator=(const ZVLdrWitArc& other) = default;

    // Version 1 only; another is refused with a reason.
    void stream(g_stream& s) override;
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(62); }
    bool IsDetailEnt() const override { return true; }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Types other than the rigid one transform the arc in the line's own coordinates.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The drawn geometry as plain entities with the line's attributes; 0.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // The entity's export (its matrix) only: the arc has no statement of its own.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }

    void SetAttrib(const ZVTextAttrib& attrib);
    void SetAttrib(const ZVEntityAttrib& attrib) override;  // line style and width are always 1
    void GetNetAttrib(ZVEntityAttrib& attrib) const override;
    void GetNetAttrib(ZVBasicAttrib& attrib) const override;
    unsigned char GetNetStyle() const override { return 1; }
    unsigned char GetNetWidth() const override { return 1; }
    int SetStyle(unsigned char) override { return 0; }
    int SetWidth(unsigned char) override { return 0; }

    const ZVLeaderArc& GetLeader() const { return leader_; }
    int SetLeader(const ZVLeaderArc& leader);
    void SetArrowStyle(unsigned char style);  // stored as given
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

    ZVLeaderArc leader_;
    bool arrowheadDisplayed_ = false;
    bool useComponentAttributes_ = false;
    unsigned char arrowColor_ = 255, arrowPen_ = 255, arrowWidth_ = 255;
    unsigned char leaderColor_ = 255, leaderPen_ = 255, leaderWidth_ = 255;
    unsigned char witnessColor_ = 255, witnessPen_ = 255, witnessWidth_ = 255;
    unsigned char arrowStyle_ = 0;
    double height_ = 0.0;
    g_ptr<ZVLocation> loc_{kPtrStandard};
    g_ptr<ZVDispView> dispView_{kPtrStandard};
    std::uint32_t dispViewNumber_ = 0;
};
