// A save while a drawing view's hidden lines are still being computed on the worker threads: the file
// gets the finished lines, not the view's empty or earlier result.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/ZVModellerPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Visible and hidden line lengths over all of a view's records.
std::pair<double, double> Lengths(const ZVDrawInst& view) {
    std::pair<double, double> total{0, 0};
    const auto add = [](const std::vector<ZVHiddenPolyline>& lines, double& sum) {
        for (const ZVHiddenPolyline& line : lines)
            for (std::size_t i = 1; i < line.size(); ++i)
                sum += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
    };
    for (GAtom* a : view.hlr_list())
        if (const ZVEntityHLR* r = ZVEntityHLR::downcast(a)) {
            add(r->GetLineSet(ZVHiddenLineKind::kVisible), total.first);
            add(r->GetLineSet(ZVHiddenLineKind::kHidden), total.second);
        }
    return total;
}

// Views queue their jobs, as under a frame, for as long as the test runs.
class ZVPartStorageHiddenLinesTest : public DesignFileTest {
protected:
    void SetUp() override {
        DesignFileTest::SetUp();
        ZVHiddenLineService::Get().SetQueuedHook([] {});
    }
    void TearDown() override {
        ZVHiddenLineService::Get().SetQueuedHook({});
        DesignFileTest::TearDown();
    }
};

}  // namespace

TEST_F(ZVPartStorageHiddenLinesTest, ASaveDuringAHiddenLineJobWritesTheFinishedResult) {
    const std::string path = Path("computing.zvd");
    std::size_t records = 0;
    std::pair<double, double> lengths;
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto made = file->OnOpenPart("Block", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(made.ok());
        ZVPartDoc& part = **made;
        ZVStore& store = part.GetGDoc();
        ZVLevel* model = store.create<ZVLevel>(nullptr, "Model", 1, true, true, true);
        part.GetDatabase()->AddLevel(model);
        ASSERT_EQ(part.GetDatabase()->SetActiveLevel(model), 0);
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
        ASSERT_TRUE(box.ok());
        ASSERT_NE(part.InsertBody(*box), nullptr);

        ZVLayout* sheet = store.create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        part.GetDatabase()->add_layout(sheet);
        ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 2, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        auto* view = store.create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        ASSERT_TRUE(view->add_level(model));
        ASSERT_EQ(view->SetRendering(3), 0);
        views->add_entity(view);
        part.NoteState();

        ZVHiddenLineService::Get().Refresh(*view);
        ASSERT_TRUE(view->IsHiddenLinePending()) << "queued, not computed on the spot";
        EXPECT_EQ(view->hlr_list_size(), 0u);
        // Saved before any idle processing took the job's lines in.
        ASSERT_TRUE(file->SaveAs(path).ok());
        EXPECT_FALSE(view->IsHiddenLinePending());
        records = view->hlr_list_size();
        lengths = Lengths(*view);
        ASSERT_GT(records, 0u);
        EXPECT_GT(lengths.second, 0.0) << "the block's hidden edges";
    }

    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Block");
    ASSERT_TRUE(part.ok()) << part.error().message;
    const std::vector<ZVLayout*> sheets = (*part)->GetDatabase()->GetLayouts();
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<ZVDrawInst*> read;
    sheets[0]->GetInstances(read, true);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0]->IsHiddenLinePending()) << "the file's lines are current";
    EXPECT_EQ(read[0]->hlr_list_size(), records);
    const std::pair<double, double> again = Lengths(*read[0]);
    EXPECT_NEAR(again.first, lengths.first, 1e-4);
    EXPECT_NEAR(again.second, lengths.second, 1e-4);
}
