// The model frame's record in the part's frame-layout bytes: written and read back byte for byte,
// a record laid out by hand read as the format says, cameras kept as float32 and read back
// orthographic, and damaged records (a table of faults, then every cut and random bytes) read
// without harm: reading stops quietly and an unusable camera is refused.
#include "tests/app/ZVModelViewFixture.h"

#include "app/documents/ZVPartStorage.h"
#include "platform/storage/ZVStorage.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

class FrameRecord : public ZVModelViewFixture {
protected:
    void SetUp() override {
        ZVModelViewFixture::SetUp();
        frame = std::make_unique<ZVHeadlessModelFrame>(doc, model.get());
    }
    void TearDown() override {
        frame.reset();
        ZVModelViewFixture::TearDown();
    }
    std::vector<std::uint8_t> Store() {
        doc.StoreFrameLayout();
        return doc.Record().frameLayout;
    }
    // A frame made anew (as when the part opens) that reads the bytes.
    void Reopen(const std::vector<std::uint8_t>& bytes) {
        frame.reset();
        frame = std::make_unique<ZVHeadlessModelFrame>(doc, model.get());
        doc.Record().frameLayout = bytes;
        doc.ArrangeWindows();
    }
    std::unique_ptr<ZVHeadlessModelFrame> frame;
};

// Little-endian writers for records laid out by hand.
void Int(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Float(std::vector<std::uint8_t>& b, float v) { Int(b, std::bit_cast<std::uint32_t>(v)); }
std::vector<std::uint8_t> Viewport(std::uint32_t number, std::array<float, 11> c) {
    std::vector<std::uint8_t> b;
    Int(b, number);
    for (float v : c) Float(b, v);
    return b;
}
std::vector<std::uint8_t> Header(std::uint32_t layout, std::int32_t tab, std::array<std::uint8_t, 4> present) {
    std::vector<std::uint8_t> b;
    Int(b, layout);
    Int(b, static_cast<std::uint32_t>(tab));
    b.insert(b.end(), present.begin(), present.end());
    return b;
}
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

constexpr std::array<float, 11> kOblique = {3.25f, -7.5f, 11.0f, 0.5f, 0.25f, -1.0f, 0.0f, 0.0f, 1.0f, 17.5f, 9.0f};

TEST_F(FrameRecord, ALayoutSevenRecordComesBackWithItsCamerasViewsAndTabWidthByteForByte) {
    frame->LayoutViewports(7, 0, 0, 0, 0, 180);
    frame->views[1]->OnViewRotateUp();  // camera-following view
    frame->views[2]->OnViewRotateLeft();
    ZVGCamera perspective = Camera(*frame->views[3]);
    perspective.perspective = true;
    SetCamera(*frame->views[3], perspective);
    const std::vector<std::uint8_t> bytes = Store();
    ASSERT_EQ(bytes.size(), 12u + 4 * ZVModelViewCore::kRecordBytes);
    ZVGCamera cameras[4];
    unsigned numbers[4];
    for (int i = 0; i < 4; ++i) {
        cameras[i] = Camera(*frame->views[i]);
        numbers[i] = static_cast<unsigned>(frame->views[i]->GetViewNumber());
    }
    EXPECT_EQ(numbers[0], 1u);
    EXPECT_EQ(numbers[1], 0u);

    Reopen(bytes);
    EXPECT_EQ(frame->Layout(), 7u);
    EXPECT_EQ(frame->tabWidth, 180);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ZVGCamera want = cameras[i];
        want.perspective = false;  // read back orthographic
        EXPECT_EQ(Camera(*frame->views[i]), want);
        EXPECT_EQ(frame->views[i]->GetViewNumber(), numbers[i]);
    }
    EXPECT_EQ(Store(), bytes) << "what was read is written again unchanged";
}

// Shaded and hidden-line views saved with the part come back so when it opens again; a part stored
// without their modes (an older file) opens with wireframe views.
TEST_F(FrameRecord, RenderModesComeBackWithThePartAndAPartWithoutThemShowsWireframe) {
    frame->LayoutViewports(1, 0, 0, 0, 0, 180);
    ASSERT_TRUE(frame->views[0] && frame->views[1]);
    frame->views[0]->SetRenderMode(5);  // smooth shaded
    frame->views[1]->SetRenderMode(2);  // hidden lines removed
    ZVStorage stored;
    ASSERT_TRUE(ZVPartStorage::Save(doc, stored, "part.zvd", nullptr).ok());
    const auto reopen = [&] {
        frame.reset();
        frame = std::make_unique<ZVHeadlessModelFrame>(doc, model.get());
        ASSERT_TRUE(ZVPartStorage::Load(doc, stored, "part.zvd", nullptr).ok());
        doc.ArrangeWindows();
        ZVPartStorage::ShowRenderModes(doc, stored);
        ASSERT_EQ(frame->Layout(), 1u);
        ASSERT_TRUE(frame->views[0] && frame->views[1]);
    };
    reopen();
    EXPECT_EQ(frame->views[0]->GetRenderMode(), 5);
    EXPECT_EQ(frame->views[1]->GetRenderMode(), 2);
    EXPECT_EQ(frame->tabWidth, 180);

    ASSERT_TRUE(stored.Remove("RenderModes").ok());
    reopen();
    EXPECT_EQ(frame->views[0]->GetRenderMode(), 1);
    EXPECT_EQ(frame->views[1]->GetRenderMode(), 1);
    EXPECT_EQ(frame->tabWidth, 180) << "the rest of the frame's record still read";

    // Damaged modes: what was read before the damage is shown, an unknown mode is passed over.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int first, second;
    };
    std::vector<std::uint8_t> cutAfterFirst;
    Int(cutAfterFirst, 4);
    Int(cutAfterFirst, 6);
    cutAfterFirst.resize(6);
    std::vector<std::uint8_t> unknown;
    for (std::uint32_t m : {42u, 3u, 0u, 0u}) Int(unknown, m);
    for (const Case& k : {Case{"cut in the second mode", cutAfterFirst, 4, 1}, Case{"an unknown mode", unknown, 1, 3}}) {
        SCOPED_TRACE(k.what);
        if (stored.FindStream("RenderModes")) {
            ASSERT_TRUE(stored.Remove("RenderModes").ok());
        }
        auto stream = std::make_shared<ZVStream>();
        stream->bytes = k.bytes;
        ASSERT_TRUE(stored.AddStream("RenderModes", stream).ok());
        reopen();
        EXPECT_EQ(frame->views[0]->GetRenderMode(), k.first);
        EXPECT_EQ(frame->views[1]->GetRenderMode(), k.second);
    }
}

TEST_F(FrameRecord, ARecordLaidOutByHandReadsAsTheFormatSaysAndLayoutZeroSplitsForIt) {
    // Layout 0 with the first and fourth positions: the dynamic splitter splits both ways.
    const auto bytes = Header(0, -180, {1, 0, 0, 1}) + Viewport(2, kOblique) + Viewport(0, kOblique);
    Reopen(bytes);
    EXPECT_EQ(frame->Layout(), 0u);
    EXPECT_EQ(frame->tabWidth, -180);
    ASSERT_TRUE(frame->views[0] && frame->views[1] && frame->views[2] && frame->views[3]);
    const ZVGCamera c = Camera(*frame->views[0]);
    EXPECT_EQ(c.position, ZVGPoint(3.25f, -7.5f, 11.0f));
    EXPECT_EQ(c.target, ZVGPoint(0.5f, 0.25f, -1.0f));
    EXPECT_EQ(c.up, ZVGPoint(0, 0, 1));
    EXPECT_EQ(c.fieldWidth, 17.5f);
    EXPECT_EQ(c.fieldHeight, 9.0f);
    EXPECT_EQ(frame->views[0]->GetViewNumber(), 2u) << "the stored number is bound, the camera kept";
    EXPECT_EQ(Camera(*frame->views[3]).position, ZVGPoint(3.25f, -7.5f, 11.0f));
    EXPECT_EQ(frame->views[3]->GetViewNumber(), 0u);
    EXPECT_TRUE(frame->views[3]->ShowsTemporaryView());
    // Positions 2 and 3 were not in the record: they show the view they were laid out with.
    EXPECT_EQ(frame->views[1]->GetViewNumber(), 1u);
    // A part without frames keeps the bytes it read as they are.
    frame.reset();
    doc.Record().frameLayout = bytes;
    doc.StoreFrameLayout();
    EXPECT_EQ(doc.Record().frameLayout, bytes);
}

TEST_F(FrameRecord, DamagedRecordsStopQuietlyAndAnUnusableCameraIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto camera = [](std::initializer_list<std::pair<int, float>> changes) {
        std::array<float, 11> c = kOblique;
        for (auto [i, v] : changes) c[static_cast<std::size_t>(i)] = v;
        return c;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        unsigned layout;  // what is shown afterwards
        int tabWidth;
        bool obliqueInFirst;  // the first viewport took the stored camera
    };
    const std::vector<Case> cases = {
        {"layout above 7", Header(8, 100, {1, 1, 1, 1}) + Viewport(1, kOblique), 0, 250, false},
        {"negative layout", Header(0xFFFFFFFF, 100, {1, 0, 0, 0}) + Viewport(1, kOblique), 0, 250, false},
        {"header cut short", Cut(Header(7, 100, {1, 1, 1, 1}), 3), 0, 250, false},
        {"viewport records missing", Header(7, 100, {1, 1, 1, 1}) + Viewport(1, kOblique), 7, 100, true},
        {"float cut short", Header(1, 100, {1, 0, 0, 0}) + Cut(Viewport(1, kOblique), 2), 1, 100, false},
        {"NaN position", Header(1, 100, {1, 0, 0, 0}) + Viewport(1, camera({{0, nan}})), 1, 100, false},
        {"infinite field", Header(1, 100, {1, 0, 0, 0}) + Viewport(1, camera({{9, inf}})), 1, 100, false},
        {"zero field", Header(1, 100, {1, 0, 0, 0}) + Viewport(1, camera({{10, 0.0f}})), 1, 100, false},
        {"zero up vector", Header(1, 100, {1, 0, 0, 0}) + Viewport(1, camera({{8, 0.0f}})), 1, 100, false},
        {"up along the sight", Header(1, 100, {1, 0, 0, 0}) + Viewport(1, camera({{6, 2.75f}, {7, -7.75f}, {8, 12.0f}})), 1, 100, false},
        {"eye on the target", Header(1, 100, {1, 0, 0, 0}) + Viewport(1, camera({{0, 0.5f}, {1, 0.25f}, {2, -1.0f}})), 1, 100, false},
        {"absurd tab width", Header(1, 2147483647, {1, 0, 0, 0}) + Viewport(1, kOblique), 1, 250, true},
        {"most negative tab width", Header(1, std::numeric_limits<std::int32_t>::min(), {1, 0, 0, 0}) + Viewport(1, kOblique), 1, 250, true},
        {"a position the layout lacks", Header(1, 100, {1, 0, 1, 0}) + Viewport(1, kOblique) + Viewport(1, kOblique), 1, 100, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Reopen(k.bytes);
        EXPECT_EQ(frame->Layout(), k.layout);
        EXPECT_EQ(frame->tabWidth, k.tabWidth);
        ASSERT_TRUE(frame->views[0]);
        const ZVGCamera c = Camera(*frame->views[0]);
        EXPECT_EQ(c.position == ZVGPoint(3.25f, -7.5f, 11.0f), k.obliqueInFirst);
        if (!k.obliqueInFirst) {
            // The view kept what it was laid out with: Top, looking straight down.
            EXPECT_EQ(frame->views[0]->GetViewNumber(), 1u);
            EXPECT_TRUE(c.position.IsFinite() && c.up.IsFinite());
        }
        frame->views[0]->OnViewRotateUp();  // still a usable view
        EXPECT_TRUE(Camera(*frame->views[0]).position.IsFinite());
    }
}

TEST_F(FrameRecord, EveryCutAndRandomDamageOfAGoodRecordReadsWithoutHarm) {
    frame->LayoutViewports(7, 0, 0, 0, 0, 200);
    frame->views[2]->OnViewRotateRight();
    const std::vector<std::uint8_t> good = Store() + std::vector<std::uint8_t>{1, 2, 3};  // a layout frame's bytes
    for (std::size_t n = 1; n < good.size(); ++n) {
        Reopen(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_TRUE(frame->views[0]) << n;
        for (auto& v : frame->views) {
            if (v) {
                ASSERT_TRUE(Camera(*v).position.IsFinite()) << n;
            }
        }
    }
    std::mt19937 random(20261213);
    for (int round = 0; round < 1500; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        Reopen(bytes);
        ASSERT_TRUE(frame->views[0]) << round;
        for (auto& v : frame->views) {
            if (!v) continue;
            const ZVGCamera c = Camera(*v);
            ASSERT_TRUE(c.position.IsFinite() && c.target.IsFinite() && c.up.IsFinite()) << round;
            ASSERT_FALSE(c.position == c.target) << round;
        }
    }
}

}  // namespace
