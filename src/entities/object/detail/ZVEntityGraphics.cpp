/*
 * Passes drawing requests from entities on to the global display functions and the one graphics
 * database. For an entity's attribute subsegment it first gathers the display state into a
 * ZVChildDisplay, which both ways of finding that segment share, so they work from the same
 * values. Triangles are regrouped into the database's shell form before insertion.
 */
#include "entities/object/detail/ZVEntityGraphics.h"

#include "core/ZVCoord.h"
#include "display/ZVChildSegment.h"
#include "display/ZVDisplayAttributes.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVModellingMatrix.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntity.h"

namespace zv_entity_graphics {

ZVGraphicsDB& DB() { return ZVDisplayDB::Get(); }

// The leading :: selects the global function; without it this wrapper would call itself without
// end.
void SetColorAttributes(unsigned char colour, bool lock, unsigned long rgb) {
    ::SetColorAttributes(colour, lock, rgb);
}
void SetPenAttributes(unsigned char pen, bool lock) { ::SetPenAttributes(pen, lock); }
void SetStyleAttributes(unsigned char style, bool lock) { ::SetStyleAttributes(style, lock); }
void SetWidthAttributes(unsigned char width, bool lock) { ::SetWidthAttributes(width, lock); }
void SetHighlightCallbacks() { ::SetHighlightCallbacks(); }

void SetModellingMatrix(const ZVMatrix& m) { ::AddToHDB(m); }

long InsertTriangles(const std::vector<ZVCoord>& points, const std::vector<int>& counterClockwise) {
    if (points.empty() || counterClockwise.size() < 3) return 0;
    std::vector<ZVGPoint> shell;
    shell.reserve(points.size());
    for (const ZVCoord& p : points) shell.push_back(ZVGPoint::FromDoubles(p.x(), p.y(), p.z()));
    std::vector<int> faces;
    faces.reserve(counterClockwise.size() / 3 * 4);
    // Each triangle becomes its point count and its indices with the last two swapped: 0, 1, 2 is
    // stored as 3, 0, 2, 1. One or two indices left over at the end are dropped.
    for (std::size_t i = 0; i + 2 < counterClockwise.size(); i += 3)
        faces.insert(faces.end(), {3, counterClockwise[i], counterClockwise[i + 2], counterClockwise[i + 1]});
    return DB().InsertShell(shell, faces);
}

namespace {

ZVChildDisplay ChildDisplayOf(const ZVEntity* entity) {
    ZVChildDisplay child;
    entity->GetNetAttrib(child.net);
    const ZVAttrib& own = entity->GetAttrib();
    // The locks come from the entity's own attributes, while the values in child.net are the net
    // ones.
    child.colourLock = (own.GetColorFlags() & ZVAttrib::kLock) != 0;
    child.penLock = (own.GetPenFlags() & ZVAttrib::kLock) != 0;
    child.styleLock = (own.GetStyleFlags() & ZVAttrib::kLock) != 0;
    child.widthLock = (own.GetWidthFlags() & ZVAttrib::kLock) != 0;
    child.highlighted = entity->IsHighlighted();
    child.highlightColour = entity->GetCurrentHighlightColor();
    child.highlightWidth = entity->GetCurrentHighlightWidth();
    child.suppressed = entity->IsSuppressed();
    child.associative = entity->IsAssociative();
    child.selectable = entity->IsSelectableFlagSet();
    child.maskType = entity->GetMaskType();
    child.closed = entity->Closed();
    if (const std::optional<std::uint32_t> fill = entity->DrawnFillColor()) {
        child.drawAsFilled = true;
        child.fillRgb = *fill;
    }
    // The lambda holds the bare document pointer, so the child display must not be used after that
    // context is gone. Without a context colourValue stays unset.
    if (const ZVDocumentContext* doc = entity->GetDocumentContext())
        child.colourValue = [doc](unsigned char colour) { return doc->GetColorValue(colour, true); };
    return child;
}

}  // namespace

long CreateSegmentForChild(const ZVEntity* entity, const ZVBasicAttrib* override, const ZVBasicAttrib* highlight) {
    if (!entity) return kZVGFailed;
    return ::CreateSegmentForChild(ChildDisplayOf(entity), override, highlight);
}

// A null entity gives 0 here but kZVGFailed in CreateSegmentForChild, so callers test the two
// results differently.
long ChildSegmentUnder(ZVChildSegments& found, long parent, const ZVEntity* entity) {
    return entity ? found.Target(parent, ChildDisplayOf(entity)) : 0;
}

}  // namespace zv_entity_graphics
