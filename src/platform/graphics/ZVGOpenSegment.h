#pragma once
// Scope guard for the open-segment stack: opens a segment (by path or key) and closes it when
// the scope ends, also on an early return or an exception, so guards nest strictly.
#include "platform/graphics/ZVGraphicsDB.h"

class ZVGOpenSegment {
public:
    ZVGOpenSegment(ZVGraphicsDB& db, std::string_view path) : db_(db), key_(db.OpenSegment(path)) {}
    ZVGOpenSegment(ZVGraphicsDB& db, ZVGKey key) : db_(db), key_(db.OpenSegmentByKey(key)) {}
    ~ZVGOpenSegment()
    {
        if (key_ != kZVGFailed) db_.CloseSegment();
    }
    ZVGOpenSegment(const ZVGOpenSegment&) = delete;
    ZVGOpenSegment& operator=(const ZVGOpenSegment&) = delete;

    ZVGKey Key() const { return key_; }  // kZVGFailed when the open was refused (nothing to close)

private:
    ZVGraphicsDB& db_;
    ZVGKey key_;
};
