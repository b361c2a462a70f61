#pragma once
// The data of one smart cursor and the steps its operations share (ZVSmartCur.cpp,
// ZVSmartCurSnaps.cpp). Not for use outside the smart cursor.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "entities/document/ZVPartDocPtr.h"
#include "select/ZVSmartCur.h"

#include <array>
#include <limits>
#include <vector>

class ZVPartViewCore;
struct ZVGPickHit;

namespace zv_smartcur {

constexpr int kMaxCandidates = 10;
constexpr double kNoPoint = std::numeric_limits<double>::max();  // 1.7976931348623157e308

// The snap bit of a kind: kind 0 (nearest) is 0x80, kinds 1-7 are 0x01 ... 0x40.
constexpr int KindBit(int kind) {
    return kind == 0 ? 0x80 : 1 << (kind - 1);
}

// A drawing instance held by its user key (store and serial, never an address): one that went
// away meanwhile resolves to null.
struct InstRef {
    long key = 0;
    static InstRef Of(ZVDrawInst* inst);
    ZVDrawInst* Get() const;
    friend bool operator==(const InstRef&, const InstRef&) = default;
};

// The crossing of a candidate with a later one (kinds 6 and 7).
struct Crossing {
    zv_ptr<ZVEntity> other;
    InstRef otherInst;
    int segment1 = 1, segment2 = 1;
    double t1 = 0.0, t2 = 0.0;
};

struct Candidate {
    zv_ptr<ZVEntity> entity;
    InstRef inst;
    ZVMatrix world;  // the placement beyond the entity's own world matrix
    // A model entity seen through a view while the command works on the sheet: `world` takes it
    // on to the sheet, where the cursor is, and `model` is its placement in the model.
    bool onSheet = false;
    ZVMatrix model;
    int found = 0;   // snap bits of the kinds found, 0x80 for kind 0
    std::array<ZVCoord, 8> points;
    // Kind 0, and the nearest-point position the pair intersection starts from.
    bool nearKnown = false;
    int nearSegment = 1;
    double nearT = 0.0;
    double nearLength = 0.0;
    // Kind 2.
    bool endStart = false;
    int endSegment = 1;
    // Kind 5.
    double quadrantAngle = 0.0;
    // Kinds 6 and 7.
    std::array<Crossing, 2> crossings;
    int maskType = 0;
    long hitKey = 0;
    int priority = 0;
};

// What is highlighted now: up to two entities with their instances.
struct Highlighted {
    zv_ptr<ZVEntity> entity[2];
    InstRef inst[2];
    int count = 0;
};

}  // namespace zv_smartcur

struct ZVSmartCur::State {
    int mode = 0;
    int snaps = 0;
    ZVPartDocPtr doc;
    ZVPartViewCore* view = nullptr;
    double cursorPx = 0.0, cursorPy = 0.0;  // the cursor's pixel position in the view
    ZVCoord cursorWorld;
    ZVCoord cursorView;
    ZVMatrix viewMatrix;
    zv_smartcur::Highlighted highlighted;
    int count = 0;
    int first = -1, second = -1;
    int kind = -1;
    int foundKind = -1;
    // At most kMaxCandidates; a cursor made only to be asked once holds none, so the room is
    // made at the first candidate. Entries from `count` on are left over from earlier evaluations.
    std::vector<zv_smartcur::Candidate> candidates;
    ZVCoord lastSnap{zv_smartcur::kNoPoint, zv_smartcur::kNoPoint, zv_smartcur::kNoPoint};
    bool markersShown = false;
    bool toggled = false;
    bool unhighlightUpdates = false;
    bool shift = false;  // Shift was held at the last evaluation
};

namespace zv_smartcur {

// The hits of the graphics point pick at the cursor, nearest first (ZVSmartCurSnaps.cpp).
std::vector<ZVGPickHit> PickAtCursor(const ZVSmartCur::State& s, unsigned long flags);
// The graphics point pick at a window point of a view within the search radius, with the pick
// options of the flags (and, for positions, only curves and points selectable).
std::vector<ZVGPickHit> PickInView(ZVPartViewCore& view, double windowX, double windowY, unsigned long flags,
                                   bool positions);
// Whether an entity of the mask type can offer one of the snaps (position mode).
bool MaskTypeOffers(int maskType, int snaps);
// Finds the snap points of candidate i for the snaps asked (ZVSmartCurSnaps.cpp).
void FindSnaps(ZVSmartCur::State& s, int i, int snaps);
// The crossing of candidates i and j in space (kind 6) or as the view shows them (kind 7), kept in
// candidate i when it lies nearer the cursor than the one found so far.
void IntersectPair(ZVSmartCur::State& s, int i, int j, bool apparent);
// A point of active space in the view's pixels; false when it has none.
bool ToPixels(const ZVSmartCur::State& s, const ZVCoord& p, double& x, double& y);
// Distance in the view's X and Y from the cursor.
double ViewDistance(const ZVSmartCur::State& s, const ZVCoord& p);
// The view's plane as the model seen through `inst` lies under it on the sheet.
ZVMatrix ModelPlane(const ZVSmartCur::State& s, const ZVDrawInst& inst);

}  // namespace zv_smartcur
