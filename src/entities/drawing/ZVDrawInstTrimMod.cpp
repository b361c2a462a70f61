// ZVDrawInstTrimMod: a drawing view's trim of one model entity, and the reading of version-1 records.
#include "entities/drawing/ZVDrawInstTrimMod.h"

#include "base/ZVResultCode.h"
#include "core/ZVCoord.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_stream.h"

#include <cmath>

namespace {

// The one test shared by the constructor, the setters, the reader and the measuring of old
// locations; isfinite turns away NaN as well as infinities.
bool ValidEnd(int segment, double t) {
    return segment >= 1 && std::isfinite(t);
}

// The position `loc` names when it is a distance along an entity that can be measured there.
bool MeasureAlong(const ZVBase* loc, int& segment, double& t) {
    const ZVAlongEntLoc* along = ZVAlongEntLoc::downcast(loc);
    const ZVEntity* entity = along ? along->GetEntity().get() : nullptr;
    if (!entity) return false;
    ZVCoord p;
    // Measured into locals first, because post_old_to_new passes the record's own fields: a failed
    // measurement must leave them at their defaults.
    int s = 1;
    double u = 0.0;
    if (entity->Along(along->GetDistance(), p, s, u, true, nullptr, 0.0) != 0 || !ValidEnd(s, u))
        return false;
    segment = s;
    t = u;
    return true;
}

}  // namespace

ZVDrawInstTrimMod::ZVDrawInstTrimMod(bool startTrimmed, int startSegment, double startT, bool endTrimmed,
                                     int endSegment, double endT) {
    // Each end is judged by itself. A bad start stays untrimmed at segment 1, parameter 0, while a
    // good end is still taken.
    if (ValidEnd(startSegment, startT)) {
        startTrimmed_ = startTrimmed;
        startSegment_ = startSegment;
        startT_ = startT;
    }
    if (ValidEnd(endSegment, endT)) {
        endTrimmed_ = endTrimmed;
        endSegment_ = endSegment;
        endT_ = endT;
    }
}

// Only the flags and positions are copied; the version-1 locations stay with the record that read
// them.
ZVDrawInstTrimMod::ZVDrawInstTrimMod(const ZVDrawInstTrimMod& other)
    : zv_stored(other),
      startTrimmed_(other.startTrimmed_),
      endTrimmed_(other.endTrimmed_),
      startSegment_(other.startSegment_),
      endSegment_(other.endSegment_),
      startT_(other.startT_),
      endT_(other.endT_) {}

void ZVDrawInstTrimMod::stream(g_stream& s) {
    ZVBase::stream(s);
    // Only reading can meet the old layout; writing goes on to the six fields below.
    if (s.is_reading() && s.type_version(Type) < 2) {
        s << oldStart_ << oldEnd_;
        return;  // the six fields keep their defaults until post_old_to_new
    }
    // This order is the stored layout: flags, segments, then parameters, unlike the argument order
    // of the setters. Changing it would misread existing version-2 records.
    s << startTrimmed_ << endTrimmed_ << startSegment_ << endSegment_ << startT_ << endT_;
    if (s.is_reading()) {
        // A damaged end is dropped rather than kept to cut the entity at a position it does not have.
        if (!ValidEnd(startSegment_, startT_)) {
            startTrimmed_ = false;
            startSegment_ = 1;
            startT_ = 0.0;
        }
        if (!ValidEnd(endSegment_, endT_)) {
            endTrimmed_ = false;
            endSegment_ = 1;
            endT_ = 1.0;
        }
    }
}

void ZVDrawInstTrimMod::post_old_to_new() {
    // With both locations null there is nothing to convert. Without this return, a version-2
    // record would have its flags overwritten by the results of measuring nothing.
    if (oldStart_.is_null() && oldEnd_.is_null()) return;
    // The result of the measurement becomes the flag, so an end that cannot be measured is
    // untrimmed and keeps its default position.
    startTrimmed_ = MeasureAlong(oldStart_.get(), startSegment_, startT_);
    endTrimmed_ = MeasureAlong(oldEnd_.get(), endSegment_, endT_);
    // Dropping the locations also makes a second call return at once, keeping the measured
    // positions.
    oldStart_.set_null();
    oldEnd_.set_null();
}

int ZVDrawInstTrimMod::AddToTree(ZVDoctorNode* node, int item) const {
    return ZVBase::AddToTree(node, item);
}

int ZVDrawInstTrimMod::SetStartData(bool trimmed, int segment, double t) {
    // Tested before backup(), so a refused call neither changes the record nor notes it for undo.
    if (!ValidEnd(segment, t)) return kZVInvalid;
    backup();
    startTrimmed_ = trimmed;
    startSegment_ = segment;
    startT_ = t;
    return 0;
}

int ZVDrawInstTrimMod::SetEndData(bool trimmed, int segment, double t) {
    if (!ValidEnd(segment, t)) return kZVInvalid;
    backup();
    endTrimmed_ = trimmed;
    endSegment_ = segment;
    endT_ = t;
    return 0;
}

int ZVDrawInstTrimMod::SetData(bool startTrimmed, int startSegment, double startT, bool endTrimmed,
                               int endSegment, double endT) {
    // Both ends are tested before either is stored, so a bad end cannot leave a new start beside
    // the old end. This is also why the result of SetStartData can be ignored.
    if (!ValidEnd(startSegment, startT) || !ValidEnd(endSegment, endT)) return kZVInvalid;
    (void)SetStartData(startTrimmed, startSegment, startT);
    return SetEndData(endTrimmed, endSegment, endT);
}

void ZVDrawInstTrimMod::GetStartData(bool& trimmed, int& segment, double& t) const {
    trimmed = startTrimmed_;
    segment = startSegment_;
    t = startT_;
}

void ZVDrawInstTrimMod::GetEndData(bool& trimmed, int& segment, double& t) const {
    trimmed = endTrimmed_;
    segment = endSegment_;
    t = endT_;
}

void ZVDrawInstTrimMod::GetData(bool& startTrimmed, int& startSegment, double& startT, bool& endTrimmed,
                                int& endSegment, double& endT) const {
    GetStartData(startTrimmed, startSegment, startT);
    GetEndData(endTrimmed, endSegment, endT);
}

void ZVDrawInstTrimMod::GetData(int& startSegment, double& startT, int& endSegment, double& endT) const {
    // The caller presets the outputs with the entity's own ends. With only the start trimmed at
    // segment 2, parameter 0.25, the start outputs become 2 and 0.25 and the end outputs keep
    // their presets.
    if (startTrimmed_) {
        startSegment = startSegment_;
        startT = startT_;
    }
    if (endTrimmed_) {
        endSegment = endSegment_;
        endT = endT_;
    }
}
