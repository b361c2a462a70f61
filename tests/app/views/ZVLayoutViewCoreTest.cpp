// The layout view without a window: the sheet put into the scene in place of the part's model and
// replaced by another, and the view's record in the part's frame arrangement (a camera read back
// always looks straight down on the sheet; damaged records are refused and change nothing).
#include "app/views/ZVLayoutViewCore.h"

#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/drawing/ZVLayout.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/storage/ZVArchive.h"
#include "tests/support/ZVPartFixture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

class LayoutViewCore : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        view = std::make_unique<HBaseView>(model.get(), 0);
        core = std::make_unique<ZVLayoutViewCore>(&doc, nullptr);
        core->SetHView(view.get());
        core->InitialUpdate();
        sheetA = Sheet("A");
        sheetB = Sheet("B");
    }
    void TearDown() override {
        core.reset();
        view.reset();
        doc.SetDisplayModel(nullptr);
        model.reset();
        HBaseView::ResetStatics();
        ZVPartTestFixture::TearDown();
    }
    ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }

    // A sheet whose display segment holds one line.
    std::unique_ptr<ZVLayout> Sheet(const char* name) {
        auto sheet = std::make_unique<ZVLayout>();
        sheet->SetName(name);
        ZVOpenSegment open((std::string("/sheets/") + name).c_str());
        db().InsertLine(0, 0, 0, 10, 5, 0);
        sheet->SetSegmentKey(open.Key());
        return sheet;
    }
    std::vector<long> SceneIncludes() {
        std::vector<long> targets;
        for (const ZVGContent& c : db().ShowContents(view->GetSceneKey(), "includes"))
            targets.push_back(db().ReferenceTarget(c.key));
        return targets;
    }
    bool Shows(const ZVLayout& sheet) {
        const std::vector<long> in = SceneIncludes();
        return std::count(in.begin(), in.end(), sheet.GetSegmentKey()) == 1;
    }
    ZVGCamera Camera() { return *db().Attributes(view->GetSceneKey())->camera; }
    void SetCamera(const ZVGCamera& c) {
        ZVOpenSegment open(view->GetSceneKey());
        db().SetCamera(c);
    }
    static std::vector<std::uint8_t> Record(const std::array<float, 11>& values) {
        ZVArchive ar;
        for (const float v : values) ar.WriteDWord(std::bit_cast<std::uint32_t>(v));
        return ar.Bytes();
    }

    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> view;
    std::unique_ptr<ZVLayoutViewCore> core;
    std::unique_ptr<ZVLayout> sheetA, sheetB;
};

void ExpectPoint(const ZVGPoint& got, float x, float y, float z) {
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

}  // namespace

TEST_F(LayoutViewCore, ShowsTheSheetInPlaceOfTheModelAndReplacesItByAnother) {
    // Set up for a sheet: the grid, never the part's model; looking down from (0, 0, 5).
    EXPECT_TRUE(core->IsLayoutView());
    const std::vector<long> before = SceneIncludes();
    EXPECT_EQ(std::count(before.begin(), before.end(), model->GetModelKey()), 0);
    EXPECT_EQ(std::count(before.begin(), before.end(), model->GetGridKey()), 1);
    EXPECT_EQ(view->GetModelKey(), 0);
    ExpectPoint(Camera().position, 0, 0, 5);
    ExpectPoint(Camera().up, 0, 1, 0);

    core->SetLayout(sheetA.get());
    EXPECT_TRUE(Shows(*sheetA));
    EXPECT_EQ(view->GetModelKey(), sheetA->GetSegmentKey());
    core->SetLayout(sheetA.get());  // the same sheet again: still once
    core->ShowLayout();
    EXPECT_TRUE(Shows(*sheetA));
    core->SetLayout(sheetB.get());
    EXPECT_FALSE(Shows(*sheetA));
    EXPECT_TRUE(Shows(*sheetB));
    EXPECT_EQ(view->GetModelKey(), sheetB->GetSegmentKey());
    core->SetLayout(nullptr);
    EXPECT_FALSE(Shows(*sheetB));
    EXPECT_EQ(view->GetModelKey(), 0);
    EXPECT_EQ(SceneIncludes(), before);
    // A sheet that is not displayed has nothing to show.
    ZVLayout undisplayed;
    core->SetLayout(&undisplayed);
    EXPECT_EQ(SceneIncludes(), before);
    core->SetLayout(nullptr);

    // A sheet of the part that nothing showed yet draws itself, outline and all, outside the model.
    ZVLayout* stored = AddLayout(doc, "Stored");
    ASSERT_EQ(stored->GetSegmentKey(), 0);
    core->SetLayout(stored);
    ASSERT_NE(stored->GetSegmentKey(), 0);
    EXPECT_TRUE(Shows(*stored));
    {
        ZVOpenSegment open(stored->GetSegmentKey());
        EXPECT_NE(db().FindSegment("Border"), 0);
    }
    EXPECT_EQ(db().ShowSegmentPath(stored->GetSegmentKey()).rfind("/sheets/", 0), 0u)
        << db().ShowSegmentPath(stored->GetSegmentKey());
    core->SetLayout(nullptr);
    EXPECT_EQ(SceneIncludes(), before);

    // Without a view object the sheet is only kept, and shown once the view is set up.
    ZVLayoutViewCore later(&doc, nullptr);
    later.SetLayout(sheetA.get());
    EXPECT_EQ(later.GetLayout(), sheetA.get());
    HBaseView second(model.get(), 0);
    later.SetHView(&second);
    later.InitialUpdate();
    EXPECT_EQ(second.GetModelKey(), sheetA->GetSegmentKey());
    later.RemoveLayout();
    EXPECT_EQ(second.GetModelKey(), 0);

    // Silhouette edges change the drawing, not where the sheet is seen from.
    const ZVGCamera camera = Camera();
    core->SetSilhouette(true);
    EXPECT_TRUE(core->GetSilhouette());
    EXPECT_EQ(Camera(), camera);
    core->SetSilhouette(false);
    EXPECT_FALSE(core->GetSilhouette());
}

TEST_F(LayoutViewCore, ARecordReadBackLooksStraightDownOnTheStoredTarget) {
    ZVGCamera oblique;
    oblique.position = {3, 4, 10};
    oblique.target = {1, 2, 0.5f};
    oblique.up = {0, 0, 1};
    oblique.fieldWidth = 42;
    oblique.fieldHeight = 21;
    oblique.perspective = true;
    SetCamera(oblique);
    ZVArchive out;
    core->WriteRecord(out);
    const std::vector<std::uint8_t> bytes = out.Bytes();
    // Eleven float32 values: position, target, up, field width and height.
    EXPECT_EQ(bytes, Record({3, 4, 10, 1, 2, 0.5f, 0, 0, 1, 42, 21}));

    SetCamera(ZVGCamera{});
    ZVArchive in(bytes);
    ASSERT_TRUE(core->ReadRecord(in));
    EXPECT_TRUE(in.AtEnd());
    const ZVGCamera read = Camera();
    ExpectPoint(read.target, 1, 2, 0.5f);
    ExpectPoint(read.position, 1, 2, 10);
    ExpectPoint(read.up, 0, 1, 0);
    EXPECT_FLOAT_EQ(read.fieldWidth, 42);
    EXPECT_FLOAT_EQ(read.fieldHeight, 21);
    EXPECT_FALSE(read.perspective);

    // An eye stored below the sheet would see it mirrored from behind: it looks down from as far
    // above.
    const std::vector<std::uint8_t> stored = Record({1, 2, -7, 1, 2, 0, 0, 1, 0, 8, 6});
    ZVArchive below(stored);
    ASSERT_TRUE(core->ReadRecord(below));
    ExpectPoint(Camera().position, 1, 2, 7);
}

TEST_F(LayoutViewCore, DamagedRecordsAreRefusedAndTheViewKeepsItsCamera) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 11> good{0, 0, 9, 0, 0, 0, 0, 1, 0, 10, 10};
    struct Case {
        const char* what;
        std::array<float, 11> values;
    };
    const Case cases[] = {
        {"a position that is not a number", {nan, 0, 9, 0, 0, 0, 0, 1, 0, 10, 10}},
        {"an infinite target", {0, 0, 9, 0, inf, 0, 0, 1, 0, 10, 10}},
        {"an infinite up vector", {0, 0, 9, 0, 0, 0, 0, -inf, 0, 10, 10}},
        {"a field of no width", {0, 0, 9, 0, 0, 0, 0, 1, 0, 0, 10}},
        {"a negative field height", {0, 0, 9, 0, 0, 0, 0, 1, 0, 10, -3}},
        {"an infinite field", {0, 0, 9, 0, 0, 0, 0, 1, 0, inf, 10}},
        {"the eye at the target's height", {5, 5, 2, 0, 0, 2, 0, 1, 0, 10, 10}},
    };
    ZVGCamera mine;
    mine.position = {7, 8, 30};
    mine.target = {7, 8, 0};
    mine.fieldWidth = 12;
    mine.fieldHeight = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCamera(mine);
        const std::vector<std::uint8_t> bytes = Record(c.values);
        ZVArchive in(bytes);
        EXPECT_FALSE(core->ReadRecord(in));
        EXPECT_EQ(Camera(), mine);
    }
    // Cut short anywhere, even by one byte.
    const std::vector<std::uint8_t> whole = Record(good);
    for (std::size_t n : {std::size_t{0}, std::size_t{4}, whole.size() - 1}) {
        SCOPED_TRACE(n);
        SetCamera(mine);
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        ZVArchive in(cut);
        EXPECT_FALSE(core->ReadRecord(in));
        EXPECT_EQ(Camera(), mine);
    }
    // The whole record is taken.
    ZVArchive in(whole);
    EXPECT_TRUE(core->ReadRecord(in));
    ExpectPoint(Camera().position, 0, 0, 9);

    // A view without a view object checks the record all the same.
    ZVLayoutViewCore bare(&doc, nullptr);
    const std::vector<std::uint8_t> bad = Record(cases[0].values);
    ZVArchive damaged(bad), fine(whole);
    EXPECT_FALSE(bare.ReadRecord(damaged));
    EXPECT_TRUE(bare.ReadRecord(fine));
}
