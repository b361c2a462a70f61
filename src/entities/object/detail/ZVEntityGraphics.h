#pragma once
// The entity layer's way into the display layer: the one graphics tree, the attribute setters,
// the modelling matrix and the entity's attribute subsegment, with the entity's display state
// gathered for CreateSegmentForChild in one place.
#include <vector>

#include "platform/graphics/ZVGraphicsDB.h"

struct ZVBasicAttrib;
class ZVChildSegments;
class ZVCoord;
class ZVEntity;
class ZVMatrix;

namespace zv_entity_graphics {

ZVGraphicsDB& DB();

void SetColorAttributes(unsigned char colour, bool lock, unsigned long rgb);
void SetPenAttributes(unsigned char pen, bool lock);
void SetStyleAttributes(unsigned char style, bool lock);
void SetWidthAttributes(unsigned char width, bool lock);
// The callbacks that draw a highlighted segment's contents in front.
void SetHighlightCallbacks();

// Triangles turning counter-clockwise seen from their front (outside the solid they bound), three
// point indices each, as a shell in the open segment. The program's polygons front by the left-hand
// rule, so the shell turns them the other way: culling back faces then keeps the side that faces out.
// The shell's key; 0 when there are no triangles.
long InsertTriangles(const std::vector<ZVCoord>& points, const std::vector<int>& counterClockwise);

// The matrix as modelling matrix of the open segment (identity unsets it).
void SetModellingMatrix(const ZVMatrix& m);

// With a segment open: the entity's attribute subsegment (made on first use), its key;
// kZVGFailed without an open segment.
long CreateSegmentForChild(const ZVEntity* entity, const ZVBasicAttrib* override, const ZVBasicAttrib* highlight);
// The same subsegment under the parent segment, through segments found earlier in the same pass
// over many entities; 0 on failure.
long ChildSegmentUnder(ZVChildSegments& found, long parent, const ZVEntity* entity);

}  // namespace zv_entity_graphics
