/*
 * Streams and draws the test point, and starts each test on fresh settings and an empty display
 * database.
 */
#include "ZVEntityTestKit.h"

#include "platform/objstore/g_stream.h"

const ZVTestPoint::GType ZVTestPoint::Type;

void ZVTestPoint::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << point_;
}

int ZVTestPoint::AddToHDB(bool ref) {
    // Counted before the segment opens, so a call that inserts no marker still counts.
    ++draws;
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    if (segment.IsOpen()) ZVDisplayDB::Get().InsertMarker(ZVGPoint{static_cast<float>(point_.x()), static_cast<float>(point_.y()), static_cast<float>(point_.z())});
    return 0;
}

void ZVEntityTestFixture::SetUp() {
    ZVWinApp::Reset();
    host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
    ZVWinApp::s_bWarnOnDelete = true;
    ZVWinApp::s_nDimAssociativity = 0;
    ZVDisplayDB::Reset();
}

void ZVEntityTestFixture::TearDown() {
    // OpenRoot leaves its segment open, so teardown closes segments until the depth is zero.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    while (db.OpenDepth() > 0) db.CloseSegment();
}

long ZVEntityTestFixture::OpenRoot() {
    root = ZVDisplayDB::Get().OpenSegment("/model");
    return root;
}
