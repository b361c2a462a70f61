#pragma once
// The attribute subsegments in which entities are displayed. Entities of equal colour, pen,
// style and width share one subsegment of their parent (level, drawing instance, solid), named
// from those values by the pattern "cnnupnnusnnuwnnu" and set up only when it is first made, so a
// subsegment always draws with the attributes its name says.
#include "display/ZVBasicAttrib.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// What the display layer needs to know of one entity to place it.
struct ZVChildDisplay {
    ZVBasicAttrib net;  // the entity's net attributes
    // The entity's lock flags: its value wins over values inherited in the segment tree.
    bool colourLock = false, penLock = false, styleLock = false, widthLock = false;
    bool highlighted = false;
    bool suppressed = false;
    bool associative = true;  // false only for a dimension that lost its associativity
    bool selectable = true;
    int maskType = 0;         // entity mask type: 5 conic, 6 cubic spline, 7 NURBS curve
    bool closed = false;      // a closed conic
    bool drawAsFilled = false;  // a polyline drawn filled
    unsigned long fillRgb = 0;  // its fill colour, 0x00BBGGRR
    // The current highlight colour and width (0: the entity's own width).
    unsigned char highlightColour = 0;
    unsigned char highlightWidth = 0;
    // The document's colour value (0x00BBGGRR) of a colour index; empty when the entity has no
    // document (the value is then 0).
    std::function<unsigned long(unsigned char)> colourValue;
};

// Kind letters of the subsegment name.
inline constexpr char kChildNormal = 'c';
inline constexpr char kChildHighlighted = 'h';
inline constexpr char kChildSuppressed = 's';
inline constexpr char kChildOrphan = 'o';

// The subsegment name for an entity, as CreateSegmentForChild forms it (the values are not checked).
std::string ChildSegmentName(const ZVChildDisplay& child, const ZVBasicAttrib* override,
                             const ZVBasicAttrib* highlight);

// Must be called with the parent segment open; the parent stays open and the current segment is
// unchanged afterwards. Returns the key of the segment into which the entity's geometry goes:
// the attribute subsegment, its fill child "fRRGGBB" or facet child "f", or, for an entity that is
// not selectable, that segment's child "u". override: replacement values (255: keep); highlight:
// a part reference's highlight attributes (255: none). Either may be null. kZVGFailed when no
// segment is open.
long CreateSegmentForChild(const ZVChildDisplay& child, const ZVBasicAttrib* override,
                           const ZVBasicAttrib* highlight);

// The segments CreateSegmentForChild returns (without override or highlight) for many entities
// placed in one pass, as when a whole selection is highlighted: each parent and combination of
// what decides the segment is looked up, or made, once. Keep one only while no segment goes.
class ZVChildSegments {
public:
    // The segment for the child under the parent segment (opened and closed here); 0 on failure.
    long Target(long parent, const ZVChildDisplay& child);

private:
    long TargetOf(long parent, const ZVChildDisplay& child);

    struct Entry {
        long parent = 0;
        std::array<char, 17> name{};
        bool filled = false, facets = false, selectable = true;
        unsigned long fillRgb = 0;
        long target = 0;
        bool operator==(const Entry& o) const {
            return parent == o.parent && name == o.name && filled == o.filled && facets == o.facets &&
                   selectable == o.selectable && fillRgb == o.fillRgb;
        }
    };
    // What the segment follows from, as the last call had it: a child that places as the one
    // before it (most of a selection) takes its target without its name being formed again.
    struct Inputs {
        long parent = 0;
        ZVBasicAttrib net;
        bool colourLock = false, penLock = false, styleLock = false, widthLock = false;
        bool highlighted = false, suppressed = false, associative = true, selectable = true;
        bool closed = false, drawAsFilled = false;
        int maskType = 0;
        unsigned long fillRgb = 0;
        unsigned char highlightColour = 0, highlightWidth = 0;
        bool nonAssocColoured = false;
        bool Same(const Inputs& o) const;
    };
    std::vector<Entry> entries_;
    std::size_t last_ = 0;  // the entry found last: neighbours in a selection mostly share it
    Inputs lastInputs_;
    long lastTarget_ = 0;  // 0: no call yet, or the last one failed
};
