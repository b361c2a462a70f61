#pragma once
// Turns the graphics of an annotation (its display segments) into plain entities, for the bursts
// of annotations: lines, arcs and polylines made in a store, with no level, for the caller to
// place. The segment tree is read as it stands; nothing in it changes.
#include "core/zv_ptr_set.h"

class ZVEntity;
class ZVStore;
struct ZVEntityAttrib;

// Appends to `result` the entities for the geometry found in `segment` and below it, made in
// `store` with `attributes`. `includer` is 0 on the first call; the search follows subsegments
// (includer 0) and includes (includer: the segment that includes). Colour and pen come from the
// net user indexes 21 (colour + 1, 1-75) and 22 (pen, 1-8) of the includer's owner, or without an
// includer of the segment itself, whose geometry is passed over when its user options hold
// "orphan_underline". Points are taken to world through the includer's (or the segment's) net
// modelling. Circles become full arcs, arcs arcs, lines lines, polylines polylines (closed when
// the ends meet within 1e-8), polygons closed polylines, shells one open polyline per non-empty
// face, texts one open polyline per contour of their outlines; other kinds give nothing. A key
// that names no segment gives nothing.
void GetTextGeometry(ZVStore& store, long segment, long includer, const ZVEntityAttrib& attributes,
                     zv_ptr_set<ZVEntity>& result);
