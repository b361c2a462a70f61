#pragma once
// Witness arcs (angular dimensions' extension arcs; a delta angle of 0 is a full circle) and leader
// arcs, a witness arc with an arrowhead at its tip.
#include "entities/text/ZVArrowhead.h"

class ZVWitnessArc {
public:
    static unsigned char s_ucLastColor;  // 0
    static unsigned char s_ucLastPen;    // 1
    static bool s_bLastDisplayed;        // false

    ZVWitnessArc() = default;
    ZVWitnessArc(const ZVCoord& centre, double radius, double start, double delta)
        : centre_(centre), radius_(radius), start_(start), delta_(delta) {}
    virtual ~ZVWitnessArc() = default;
    ZVWitnessArc(const ZVWitnessArc&) = default;
    ZVWitnessArc& operator=(const ZVWitnessArc&) = default;
    bool operator==(const ZVWitnessArc& o) const {
        return centre_ == o.centre_ && radius_ == o.radius_ && start_ == o.start_ && delta_ == o.delta_;
    }

    const ZVCoord& GetCenter() const { return centre_; }
    double GetRadius() const { return radius_; }
    double GetStartAngle() const { return start_; }
    double GetDeltaAngle() const { return delta_; }
    void SetCenter(const ZVCoord& c) { centre_ = c; }
    void SetCenter(double x, double y, double z) { centre_ = ZVCoord(x, y, z); }
    void SetRadius(double r) { radius_ = r; }
    void SetStartAngle(double a);  // normalised
    void SetDeltaAngle(double a);  // normalised: a full turn becomes 0, the full circle
    void SetValues(const ZVCoord& centre, double radius, double start, double delta);  // as given
    void GetValues(ZVCoord& centre, double& radius, double& start, double& delta) const;

    // Nothing for a radius below 1e-8. Returns 0.
    virtual int AddToHDB() const;
    void BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                 ZVAtomSet<ZVEntity>& set) const;
    // Centre transformed; start angle and radius follow the transformed start direction and radius
    // vector; the sweep stays.
    void XForm(const ZVMatrix& m);

    virtual void stream(g_stream& s, bool old = false);
    virtual int AddToTree(ZVDoctorNode* node, int item) const;

protected:
    ZVCoord centre_{0, 0, 0};
    double radius_ = 1.0;
    double start_ = 0.0;
    double delta_ = 0.0;
};

class ZVLeaderArc : public ZVWitnessArc {
public:
    ZVLeaderArc() = default;
    ZVLeaderArc(const ZVCoord& centre, double radius, double start, double delta)
        : ZVWitnessArc(centre, radius, start, delta) {}
    ZVLeaderArc(const ZVWitnessArc& arc, const ZVArrowhead& arrow) : ZVWitnessArc(arc), arrow_(arrow) {}
    bool operator==(const ZVLeaderArc& o) const { return ZVWitnessArc::operator==(o) && arrow_ == o.arrow_; }

    const ZVArrowhead& GetArrowhead() const { return arrow_; }
    void SetArrowhead(const ZVArrowhead& arrow) { arrow_ = arrow; }
    void SetArrowhead(const ZVCoord& point, double angle) { arrow_.SetValues(point, angle); }
    const ZVCoord& GetTip() const { return arrow_.GetPoint(); }
    void SetTip(const ZVCoord& p) { arrow_.SetPoint(p); }
    void MoveTip(const ZVCoord& delta) { arrow_.MovePoint(delta); }
    // Lays the arrow along the chord that ends at the tip and starts `length` along the arc before
    // it (after it when `backwards`).
    void AlignArrowhead(double length, bool backwards);
    int AddArrowheadToHDB(unsigned char style, double size) const { return arrow_.AddToHDB(style, size); }
    void BurstTo(unsigned char style, double size, const ZVEntityAttrib& attributes, const ZVMatrix& m,
                 ZVStore& store, ZVAtomSet<ZVEntity>& set) const;
    void XForm(const ZVMatrix& m);

    void stream(g_stream& s, bool old = false) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

private:
    ZVArrowhead arrow_;
};
