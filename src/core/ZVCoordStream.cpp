#include "core/ZVCoord.h"

#include "platform/objstore/g_stream.h"

// Stored as given: reading never snaps, so a value reads back bit for bit.
void ZVCoord::stream(g_stream& s) { s << x_ << y_ << z_; }
