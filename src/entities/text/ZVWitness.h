#pragma once
// Witness (extension) lines: a polyline whose blank segments are not drawn (segment i runs from
// point i to point i + 1); and leaders: a witness polyline with an arrowhead at its first point.
#include "entities/text/ZVArrowhead.h"
#include "platform/objstore/g_array.h"

class ZVWitness {
public:
    static unsigned char s_ucLastColor;  // 0
    static unsigned char s_ucLastPen;    // 1
    static bool s_bLastDisplayed;        // false

    ZVWitness() = default;
    explicit ZVWitness(const g_array<ZVCoord>& points) : points_(points) {}
    ZVWitness(const g_array<ZVCoord>& points, const g_array<int>& blanks) : points_(points), blanks_(blanks) {}
    virtual ~ZVWitness() = default;
    ZVWitness(const ZVWitness&) = default;
    ZVWitness& operator=(const ZVWitness&) = default;
    bool operator==(const ZVWitness& o) const { return points_ == o.points_ && blanks_ == o.blanks_; }

    unsigned GetNumPoints() const { return static_cast<unsigned>(points_.size()); }
    const ZVCoord& GetPoint(unsigned index) const { return points_[index]; }
    const g_array<ZVCoord>& GetPoints() const { return points_; }
    const g_array<int>& GetBlanks() const { return blanks_; }
    void GetValues(g_array<ZVCoord>& points, g_array<int>& blanks) const;
    // The points replaced; the blanks only when an array is given.
    void SetValues(const g_array<ZVCoord>& points, const g_array<int>* blanks);
    void SetPoints(const g_array<ZVCoord>& points, const g_array<int>* blanks) { SetValues(points, blanks); }
    // Indices at or beyond the point count are ignored.
    void SetPoint(unsigned index, const ZVCoord& p);
    void SetPoint(unsigned index, double x, double y, double z) { SetPoint(index, ZVCoord(x, y, z)); }
    void MovePoint(unsigned index, const ZVCoord& delta);
    void AppendPoint(const ZVCoord& p) { points_.push_back(p); }
    void InsertPoint(int index, const ZVCoord& p);  // before the point at index (clamped to the ends)
    void RemoveEnd();                                 // drops the last point
    void AddBlank(int segment) { blanks_.push_back(segment); }
    void ClearPoints() { points_.clear(); }
    void ClearBlanks() { blanks_.clear(); }
    bool IsBlank(int segment) const;

    // Nothing with fewer than two points; one polyline without blanks, else a line per drawn
    // segment. Running out of memory throws the store's error 3. Returns 0.
    virtual int AddToHDB() const;
    // Each maximal run of drawn segments becomes a line (two points) or an open polyline.
    void BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                 ZVAtomSet<ZVEntity>& set) const;
    void XForm(const ZVMatrix& m);

    virtual void stream(g_stream& s, bool old = false);
    virtual int AddToTree(ZVDoctorNode* node, int item) const;

protected:
    g_array<ZVCoord> points_;
    g_array<int> blanks_;
};

class ZVLeader : public ZVWitness {
public:
    ZVLeader() = default;
    ZVLeader(const g_array<ZVCoord>& points, const ZVArrowhead& arrow) : ZVWitness(points), arrow_(arrow) {}
    ZVLeader(const g_array<ZVCoord>& points, const ZVArrowhead& arrow, const g_array<int>& blanks)
        : ZVWitness(points, blanks), arrow_(arrow) {}
    ZVLeader(const ZVWitness& witness, const ZVArrowhead& arrow) : ZVWitness(witness), arrow_(arrow) {}
    bool operator==(const ZVLeader& o) const { return ZVWitness::operator==(o) && arrow_ == o.arrow_; }

    const ZVArrowhead& GetArrowhead() const { return arrow_; }
    void SetArrowhead(const ZVArrowhead& arrow) { arrow_ = arrow; }
    void SetArrowhead(const ZVCoord& point, double angle) { arrow_.SetValues(point, angle); }
    const ZVCoord& GetTip() const { return arrow_.GetPoint(); }
    void SetTip(const ZVCoord& p) { arrow_.SetPoint(p); }
    void MoveTip(const ZVCoord& delta) { arrow_.MovePoint(delta); }
    double GetAngle() const { return arrow_.GetAngle(); }
    void SetAngle(double angle) { arrow_.SetAngle(angle); }
    // With two points or more: the arrow moves to the first point and points from the second to it.
    void AlignArrow();
    int AddArrowheadToHDB(unsigned char style, double size) const { return arrow_.AddToHDB(style, size); }
    void BurstTo(unsigned char style, double size, const ZVEntityAttrib& attributes, const ZVMatrix& m,
                 ZVStore& store, ZVAtomSet<ZVEntity>& set) const;
    void XForm(const ZVMatrix& m);

    void stream(g_stream& s, bool old = false) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

private:
    ZVArrowhead arrow_;
};
