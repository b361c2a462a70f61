/*
 * Bodies of the helpers that model tests build parts with. The factories create each object in the
 * part's own store and then attach it to the database, a parent level or a level, so the pointer
 * returned is already in the part. The fixtures set process-wide flags and a shared graphics tree
 * before a test, and the recording helpers work as a pair: start, change settings, then read.
 */
#include "tests/support/ZVPartFixture.h"

#include "platform/objstore/g_stream.h"
#include "services/ZVMacroRecorder.h"

#include <fstream>

void RegisterEntityTestTypes() { g_register_types<ZVTestPoint>(); }

// The base part goes first and the point after it; this order is the stored layout. The counters
// are left out.
void ZVTestPoint::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << point_;
}

// Counts every call, even one whose segment does not open and so inserts no marker.
int ZVTestPoint::AddToHDB(bool ref) {
    ++draws;
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    if (segment.IsOpen()) {
        ZVDisplayDB::Get().InsertMarker(ZVGPoint{
            static_cast<float>(point_.x()), static_cast<float>(point_.y()), static_cast<float>(point_.z())});
    }
    return 0;
}

ZVLevel* AddLevel(ZVPartDoc& doc, int number, const char* name) {
    ZVLevel* level = doc.GetGDoc(false).create<ZVLevel>(nullptr, name, number, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    return level;
}

ZVLayout* AddLayout(ZVPartDoc& doc, const char* name) {
    ZVLayout* sheet = doc.GetGDoc(false).create<ZVLayout>(1.0, 0L, name, "", true, 11.0, 8.5, true);
    doc.GetDatabase()->add_layout(sheet);
    return sheet;
}

void ZVEntityTestFixture::SetUp() {
    ZVWinApp::s_bWarnOnDelete = true;
    ZVWinApp::s_nDimAssociativity = 0;
    ZVDisplayDB::Reset();
}

// Closes what a test left open, innermost first, even after a failed assertion.
void ZVEntityTestFixture::TearDown() {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    while (db.OpenDepth() > 0) db.CloseSegment();
}

long ZVEntityTestFixture::OpenRoot() {
    root = ZVDisplayDB::Get().OpenSegment("/model");
    return root;
}

ZVLevel* EntityDb::ChildLevel(ZVLevel* parent, int number, const char* name) {
    auto* l = store().create<ZVLevel>(nullptr, name, number, true, true, true);
    parent->AddLevel(l);
    return l;
}

ZVEntity* EntityDb::Entity(ZVLevel* level, std::uint32_t id) {
    auto* e = store().create<ZVEntity>();
    if (id) e->SetID(id);
    level->add_entity(e);
    return e;
}

std::vector<int> EntityDb::Numbers(const std::vector<ZVLevel*>& levels) {
    std::vector<int> out;
    for (const ZVLevel* l : levels) out.push_back(l->GetLevelNumber());
    return out;
}

// A failed ASSERT leaves only this function; the calling test runs on.
void SysVals::StartRecording() {
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
}

// Stops the recorder before the file is read. Only lines with // in the first column are dropped.
std::string SysVals::Recorded() {
    ZVWinApp::Recorder()->Stop();
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("//", 0) != 0) out += line + "\n";
    return out;
}

ZVCoord World(const ZVEntity& e, double t) {
    ZVCoord p;
    EXPECT_LE(e.Evaluate(false, false, 1, t, nullptr, &p), 0);
    return p;
}

// Measured from the point found, not from the distance NearPt reports.
double DistanceTo(const ZVEntity& e, const ZVCoord& p) {
    ZVCoord out;
    int segment = 1;
    double t = 0, dist = 0;
    (void)e.NearPt(p, true, out, segment, t, dist, false, false, nullptr, nullptr);
    return (out - p).Magnitude();
}
