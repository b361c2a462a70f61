/*
 * Passes x, y, z, w to the stream in fixed order.
 */
#include "core/ZVCoor4D.h"

#include "platform/objstore/g_stream.h"

void ZVCoor4D::stream(g_stream& s) { s << x_ << y_ << z_ << w_; }
