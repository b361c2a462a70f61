// A sheet while it prints: without its border, and the part as it was once printing ends.
#include "app/views/ZVLayoutPrint.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVPrintDriver.h"
#include "display/ZVUserIndex.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/curves/ZVLine.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <stdexcept>

namespace {

class LayoutPrint : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        views->add_entity(inst);
        sheet->SetActiveInstance(inst, false);
        doc().PurgeUndo(true);
        doc().SetModifiedFlag(false);
    }
    ZVLayout* sheet = nullptr;
    ZVLevel* views = nullptr;
    ZVDrawInst* inst = nullptr;
};

TEST_F(LayoutPrint, TheSheetPrintsWithoutItsBorderAndComesBackAsItWas) {
    ASSERT_TRUE(sheet->GetBorder());
    {
        ZVLayoutPrint printing(&doc(), sheet);
        EXPECT_TRUE(printing.BorderWasOn());
        EXPECT_FALSE(sheet->GetBorder()) << "printed without the border";
        // Whatever the print changes goes with it.
        inst->SetName("Changed while printing");
        ASSERT_EQ(sheet->SetName("Printed"), 0);
    }
    EXPECT_TRUE(sheet->GetBorder());
    EXPECT_EQ(sheet->GetName(), "Sheet");
    EXPECT_EQ(inst->GetName(), "Front");
    EXPECT_EQ(sheet->GetActiveInstance(), inst);
    EXPECT_FALSE(doc().CanUndoRedo(true)) << "printing leaves no undo step";
    EXPECT_FALSE(doc().IsModified());
}

TEST_F(LayoutPrint, ABorderlessSheetAndAFailedPrintAreLeftAlone) {
    {
        zv_experiment off(&doc());
        sheet->SetBorder(false);
        off.note_state();
    }
    doc().PurgeUndo(true);
    try {
        ZVLayoutPrint printing(&doc(), sheet);
        EXPECT_FALSE(printing.BorderWasOn());
        inst->SetName("Half printed");
        throw std::runtime_error("the printer went away");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(sheet->GetBorder()) << "not switched on by the print";
    EXPECT_EQ(inst->GetName(), "Front");
    ZVLayoutPrint none(&doc(), nullptr);
    EXPECT_FALSE(none.BorderWasOn());
}

// Which set a sheet object prints in: a view by its own rendering (or the view's render mode when it
// inherits), a solid by the view's render mode unless a section view made it.
TEST_F(LayoutPrint, ViewsAndSolidsAreSortedByHowTheyShowFaces) {
    struct Case {
        int rendering, mode, set;
    };
    const Case cases[] = {
        {4, 1, 1}, {5, 1, 1}, {7, 6, 1}, {6, 5, 2}, {1, 5, 0}, {2, 5, 0}, {3, 6, 0},
        {8, 5, 0}, {9, 5, 0}, {0, 5, 1}, {0, 7, 1}, {0, 6, 2}, {0, 1, 0}, {0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rendering " << c.rendering << " mode " << c.mode);
        ASSERT_EQ(inst->SetRendering(c.rendering), 0);
        EXPECT_EQ(ZVLayoutPrint::Classify(inst, c.mode), c.set);
    }
    ZVSolid solid;
    EXPECT_EQ(ZVLayoutPrint::Classify(&solid, 5), 1);
    EXPECT_EQ(ZVLayoutPrint::Classify(&solid, 6), 2);
    EXPECT_EQ(ZVLayoutPrint::Classify(&solid, 1), 0);
    auto* section = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    const ZVSolid cut(section, ZVEntityAttrib(), 0);
    EXPECT_EQ(ZVLayoutPrint::Classify(&cut, 5), 0) << "a section view's solid prints as the view draws it";
    auto* line = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    EXPECT_EQ(ZVLayoutPrint::Classify(line, 5), 0);
}

// With hidden lines extracted, a hidden-line view prints its lines as sheet geometry and leaves its
// own drawing out, section views and their lines are unlinked meanwhile, and the views that show
// faces carry the printer's marks; afterwards the sheet holds no extracted geometry, every link is
// back, and each segment holds what it held before.
TEST_F(LayoutPrint, ExtractedHiddenLinesAndMarksLeaveNothingBehind) {
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    ZVLevel* model = store().create<ZVLevel>(nullptr, "Model", 2, true, true, true);
    db()->add_level(model);
    model->add_entity(
        store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0.5, 0, 0)));
    ASSERT_EQ(inst->SetRendering(ZVS::RenderHiddenLinesOff), 0);
    ASSERT_TRUE(inst->add_level(model));
    auto* shaded = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Shaded");
    auto* lines = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Faces hidden");
    ASSERT_EQ(shaded->SetRendering(ZVS::RenderFacesLit), 0);
    ASSERT_EQ(lines->SetRendering(ZVS::RenderFacesLitDisplaced), 0);
    views->add_entity(shaded);
    views->add_entity(lines);
    auto* cut = store().create<ZVCuttingPlaneLine>(nullptr, 2, 0, "A", 0, ZVTextAttrib(), ZVEntityAttrib(),
                                                   ZVEntityAttrib(), ZVEntityAttrib(), ZVEntityAttrib(), true,
                                                   0.3, 0.2, ZVMatrix(), nullptr);
    for (const auto& [x, y] : {std::pair{1.0, 0.0}, {1.0, -2.0}}) {
        cut->AddPosition(0);
        cut->SetCoord(cut->GetNumPositions() - 1, ZVCoord(x, y, 0));
    }
    views->add_entity(cut);
    auto* section = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    views->add_entity(section);
    section->SetCuttingPlaneLine(cut);
    cut->SetSectionView(section);

    // Display segments: the hidden-line view's own, and the model segments of the other two (one
    // of which has rendering options of its own already), each showing a square face; a line
    // runs behind both.
    long root = 0, own = 0, shadedModel = 0, linesModel = 0;
    {
        ZVOpenSegment open("/layout print test");
        root = open.Key();
        gdb.SetColor("faces = red, lines = blue, window = white");
        gdb.InsertLine({-5, 0, -1}, {5, 0, -1});
        own = inst->CreateSegment(false);
        for (auto [key, x] : {std::pair{&shadedModel, -3.0f}, {&linesModel, 3.0f}}) {
            ZVOpenSegment model("");
            *key = model.Key();
            gdb.InsertPolygon({{x - 1, -1, 0}, {x + 1, -1, 0}, {x + 1, 1, 0}, {x - 1, 1, 0}});
        }
    }
    ASSERT_NE(own, 0);
    shaded->SetModelKeys(shadedModel, 0);
    lines->SetModelKeys(linesModel, 0);
    {
        ZVOpenSegment open(linesModel);
        gdb.SetRenderingOptions("hsra = painters, hlro = (pattern = 2)");
    }
    // The sheet printed through the print driver at 20 pixels a unit: the colour at a point.
    ZVPrintDriver::Register(gdb);
    auto printed = [&](double x, double y) {
        QImage page(240, 80, QImage::Format_RGB32);
        page.fill(Qt::white);
        ZVGCamera camera;
        camera.target = {0, 0, 0};
        camera.position = {0, 0, 10};
        camera.up = {0, 1, 0};
        camera.fieldWidth = 12;
        camera.fieldHeight = 4;
        ZVPrintConfig config;
        config.FastPrint = true;
        {
            QPainter painter(&page);
            EXPECT_TRUE(
                ZVPrintDriver::PrintPage(painter, {240, 80, 100}, gdb, root, camera, config, nullptr));
        }
        return page.pixelColor(int((x + 6) * 20), int((2 - y) * 20));
    };
    const QColor white(Qt::white);
    doc().PurgeUndo(true);
    doc().SetModifiedFlag(false);
    const std::size_t onSheet = views->entity_list_size();
    const int associativity = ZVWinApp::s_nDimAssociativity;
    auto attributes = [&](long key) { return *gdb.Attributes(key); };
    const ZVGAttributes ownBefore = attributes(own), shadedBefore = attributes(shadedModel),
                        linesBefore = attributes(linesModel);
    {
        ZVLayoutPrint printing(&doc(), sheet, {true, true, false, 1});
        EXPECT_GT(views->entity_list_size(), onSheet) << "the view's lines are on the sheet";
        ASSERT_EQ(printing.Modelized().size(), 1u);
        EXPECT_EQ(printing.Modelized()[0], inst);
        EXPECT_EQ(cut->GetSectionView(), nullptr);
        EXPECT_EQ(section->GetCuttingPlaneLine(), nullptr);
        EXPECT_EQ(ZVWinApp::s_nDimAssociativity, associativity) << "put back once extracted";
        EXPECT_EQ(attributes(own).userIndices.at(ZVUserIndex::kOutputKind).AsInt(),
                  ZVUserIndex::kOutputNoInstanceContent);
        EXPECT_EQ(printing.ShadedSet(), std::vector<const ZVEntity*>{shaded});
        EXPECT_EQ(printing.HiddenLineSet(), std::vector<const ZVEntity*>{lines});
        EXPECT_EQ(attributes(shadedModel).heuristics.count("hidden surfaces"), 1u);
        EXPECT_EQ(attributes(linesModel).renderingOptions.at("hsra"), "hidden line");
        // The shaded view prints its face; the hidden-line view only hides with it; the line
        // behind both is hidden where they cover it and printed between them.
        EXPECT_NE(printed(-3, 0.5), white) << "the shaded face";
        EXPECT_EQ(printed(-3, 0), printed(-3, 0.5)) << "hidden behind the shaded face";
        EXPECT_EQ(printed(3, 0.5), white) << "no face printed for the hidden-line view";
        EXPECT_EQ(printed(3, 0), white) << "hidden behind the hidden-line view's face";
        EXPECT_NE(printed(0, 0), white) << "the line between the faces";
    }
    EXPECT_EQ(views->entity_list_size(), onSheet) << "no extracted geometry left";
    EXPECT_EQ(cut->GetSectionView(), section);
    EXPECT_EQ(section->GetCuttingPlaneLine(), cut);
    EXPECT_EQ(attributes(own).userIndices, ownBefore.userIndices);
    EXPECT_EQ(attributes(shadedModel).renderingOptions, shadedBefore.renderingOptions);
    EXPECT_EQ(attributes(shadedModel).heuristics, shadedBefore.heuristics);
    EXPECT_EQ(attributes(linesModel).renderingOptions, linesBefore.renderingOptions);
    EXPECT_NE(printed(3, 0.5), white) << "the face prints again";
    EXPECT_FALSE(doc().CanUndoRedo(true));
    EXPECT_FALSE(doc().IsModified());

    // Without FastPrint, or for a view that prints vectors only, faces print as polygons as they are.
    {
        ZVLayoutPrint printing(&doc(), sheet, {false, true, true, 1});
        EXPECT_FALSE(printing.ImagePrint());
        EXPECT_TRUE(printing.Modelized().empty());
        EXPECT_EQ(attributes(linesModel).renderingOptions.at("hsra"), "painters");
        EXPECT_EQ(attributes(linesModel).heuristics.count("hidden surfaces"), 1u);
    }
    EXPECT_EQ(attributes(linesModel).heuristics, linesBefore.heuristics);
    gdb.DeleteByKey(root);
    shaded->SetModelKeys(0, 0);
    lines->SetModelKeys(0, 0);
}

// A view still computing its hidden lines when the sheet prints is waited for: the page shows its
// lines as they are now, and the results it took in stay after the print.
TEST_F(LayoutPrint, TheSheetWaitsForItsViewsHiddenLines) {
    ZVLevel* model = store().create<ZVLevel>(nullptr, "Model", 2, true, true, true);
    db()->add_level(model);
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 3, 2, 1);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    ASSERT_TRUE(inst->add_level(model));
    ASSERT_EQ(inst->SetRendering(ZVS::RenderHiddenLinesShown), 0);
    inst->ClearChangeFlags();  // as the display leaves them
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    service.SetThreadCount(1);
    service.SetQueuedHook([] {});
    ASSERT_TRUE(service.Request(*inst));
    ASSERT_TRUE(inst->IsHiddenLinePending());
    {
        ZVLayoutPrint printing(&doc(), sheet);
        EXPECT_FALSE(inst->IsHiddenLinePending());
        EXPECT_GT(inst->hlr_list_size(), 0u);
    }
    EXPECT_GT(inst->hlr_list_size(), 0u) << "the lines stay after the print";
    doc().NoteState(true);
    EXPECT_TRUE(inst->IsHLRCacheVersionCorrect()) << "the lines hold: nothing asks for them again";
    service.SetQueuedHook({});
}

}  // namespace
