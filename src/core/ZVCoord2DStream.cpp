/*
 * Puts x, then y, through one chained stream expression, without snapping.
 */
#include "core/ZVCoord2D.h"

#include "platform/objstore/g_stream.h"

void ZVCoord2D::stream(g_stream& s) { s << x_ << y_; }
