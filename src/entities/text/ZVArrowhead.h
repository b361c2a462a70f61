#pragma once
// The drawn parts of dimensions and annotations are small values held inside their owners (texts,
// dimensions, notes, balloons, symbols): arrowheads, witness lines and arcs, leaders and leader
// arcs, and the reference lines and arcs that dimensions keep for their measurement. They carry
// geometry only; colour, pen and visibility belong to the owner's text attributes. The owner
// streams them inside its own stream, draws them into its open segment, transforms them with
// itself and bursts them into plain entities.
//
// An arrowhead is built in its own frame with the tip at the origin pointing along +X, turned about
// Z by its angle and moved to its point. Styles (the owner's byte) and the size (the arrow height):
//   0, 6 outline triangle; 1 filled triangle; 2 oblique tick; 3 dot; 4, 7 open circle;
//   5 filled triangle with its base across the tip; 8 that triangle as an outline;
//   above 8 nothing at all.
// Leaders attach at the tip, except 6 and 8 (the back, size behind the tip) and 7 (the near edge).
#include "core/ZVCoord.h"

#include <cstdint>

class g_stream;
class ZVDoctorNode;
class ZVMatrix;
class ZVStore;
class ZVEntity;
struct ZVEntityAttrib;
template <typename T>
class ZVAtomSet;

class ZVArrowhead {
public:
    // What old streams held per component before the owner's text attributes did; the owner copies
    // them into its record after reading an old stream. Reading a current stream leaves them alone.
    static unsigned char s_ucLastColor;  // 0
    static unsigned char s_ucLastPen;    // 1
    static unsigned char s_ucLastStyle;  // 1
    static bool s_bLastDisplayed;        // false

    ZVArrowhead() = default;
    ZVArrowhead(const ZVCoord& point, double angle) : point_(point), angle_(angle) {}  // angle as given
    bool operator==(const ZVArrowhead& o) const = default;

    const ZVCoord& GetPoint() const { return point_; }
    void SetPoint(const ZVCoord& p) { point_ = p; }
    void MovePoint(const ZVCoord& delta) { point_ += delta; }
    double GetAngle() const { return angle_; }
    void SetAngle(double angle);                           // normalised into [0, 2pi)
    void SetValues(const ZVCoord& point, double angle);  // the angle normalised

    // Draws into the open segment; nothing for a style above 8. Returns 0.
    int AddToHDB(unsigned char style, double size) const;
    // The entities of the style (lines, polylines, an arc) made in `store` with no parent, the given
    // attributes and matrix m (applied after the arrow's own frame), added to `set`.
    void BurstTo(unsigned char style, double size, const ZVEntityAttrib& attributes, const ZVMatrix& m,
                 ZVStore& store, ZVAtomSet<ZVEntity>& set) const;
    // Where a leader or witness line ends at this arrow, and, for the open circle 7, where one on
    // the far side ends.
    void GetLeaderPos(unsigned char style, double size, ZVCoord& out) const;
    void GetOppositeLeaderPos(unsigned char style, double size, ZVCoord& out) const;
    // The point transformed; the angle follows the transformed direction (a mirror about Y turns 0
    // into pi).
    void XForm(const ZVMatrix& m);

    // `old`: the data predates the text's component attributes (see the statics).
    void stream(g_stream& s, bool old = false);
    int AddToTree(ZVDoctorNode* node, int item) const;

private:
    ZVCoord point_{0, 0, 0};
    double angle_ = 0.0;
};
