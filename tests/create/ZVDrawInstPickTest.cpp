// Chamfers, fillets and tangent arcs picked through the active drawing instance of a layout: the
// view shows the model's lines only as the instance drew them, so each pick goes through it. A
// trimming command trims in that view only (the instance's trim) and the model's lines stay whole;
// a typed radius is taken at the instance's scale. What is built goes on the sheet's level.
#include "create/geometry/ZVAngleLineCommands.h"
#include "create/symbols/ZVBalloonCommand.h"
#include "create/sections/ZVHatchCommand.h"
#include "create/geometry/ZVTanCircleCommands.h"
#include "display/ZVFontManager.h"
#include "display/ZVModellingMatrix.h"
#include "display/ZVOpenSegment.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/text/ZVNote.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPickTol = 1e-7;

class DrawInstPick : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        doc->Record().constant3D = false;
        l1 = AddLine({6, -9, 0}, {9, -9, 0});
        l2 = AddLine({6, -9, 0}, {6, -6, 0});
        inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
        // The model's own graphics are hidden: what the view shows of the two lines is the
        // instance's copy, in a segment keyed so that a pick through it finds the instance.
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        {
            ZVOpenSegment open(level->GetSegmentKey(false));
            db.SetVisibility("off");
            // Locked, as a hidden level is: a note's own visibility does not show it again.
            db.SetRenderingOptions("attribute lock=visibility");
        }
        {
            ZVOpenSegment modelSeg(model->GetModelKey());
            ZVOpenSegment sheetSeg("sheet");
            sheet.SetSegmentKey(sheetSeg.Key());
            ZVOpenSegment instSeg("instance");
            inst->SetModelKeys(instSeg.Key(), instSeg.Key());
            db.SetUserIndex(26, ZVGUserValue::Int(inst->GenerateKey(false)));
        }
        Redraw();
        // The user works in the instance: it is the active one of the active sheet, and what the
        // commands build goes on the sheet's level.
        sheetLevel = store().create<ZVLevel>(nullptr, "Sheet", 2, true, true, true);
        ASSERT_EQ(sheet.AddLevel(sheetLevel), 0);
        ASSERT_EQ(sheet.SetActiveLevel(sheetLevel), 0);
        sheet.SetActiveInstance(inst);
        doc->SetLayoutMode(true);
        doc->SetActiveLayout(&sheet);
        doc->PurgeUndo(true);
    }
    // What the commands built, on the sheet.
    std::vector<ZVEntity*> Made() const { return sheetLevel->entities(); }
    void TearDown() override {
        doc->SetActiveLayout(nullptr);
        doc->SetLayoutMode(false);
        ZVCreateFixture::TearDown();
    }
    // Moves the instance's place on the sheet and scales it; its copy of the model is drawn where
    // it now shows the model.
    void Place(const ZVCoord& at, double scale) {
        ASSERT_TRUE(inst->SetScale(scale));
        inst->SetPosition(&at, nullptr, false);
        ZVMatrix toSheet;
        inst->ModelToLayout(toSheet);
        {
            ZVOpenSegment geometry(inst->GetModelGeometryKey());
            AddToHDB(toSheet);
        }
        Redraw();
    }
    // The instance draws the lines again (its trims with them).
    void Redraw() {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        db.FlushContents(db.ShowSegmentPath(inst->GetModelGeometryKey()), "geometry, subsegments");
        for (ZVLine* l : {l1, l2}) l->AddToDrawInst(inst, false, false, false);
    }
    static bool Near(const ZVCoord& a, const ZVCoord& b) { return (a - b).Magnitude() < kPickTol; }
    // The part of `e` the instance shows, from its trim record.
    static void ExpectTrim(const ZVDrawInst* inst, const ZVEntity* e, bool start, double startT, bool end,
                           double endT) {
        const auto t = inst->FindTrim(e);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->trimStart, start);
        EXPECT_EQ(t->trimEnd, end);
        if (start) {
            EXPECT_NEAR(t->startT, startT, kPickTol);
        }
        if (end) {
            EXPECT_NEAR(t->endT, endT, kPickTol);
        }
    }

    ZVLine* l1 = nullptr;
    ZVLine* l2 = nullptr;
    ZVLayout sheet;
    ZVLevel* sheetLevel = nullptr;
    ZVDrawInst* inst = nullptr;
};

}  // namespace

// 41234 through the instance: the chamfer is built and both lines are trimmed in the instance only;
// 41235 builds it and leaves the instance's view of them as it was.
TEST_F(DrawInstPick, ChamferTrimsInTheInstanceOnly) {
    const std::string picks = "click active 8 -9 0\nclick active 6 -7 0\n";
    Run("command 41235\ntype 0 1\naccept\ntype 0 1\naccept\n" + picks + "escape\n");
    EXPECT_EQ(Player()->Error(), "");

    ASSERT_EQ(Made().size(), 1u);
    EXPECT_FALSE(inst->FindTrim(l1).has_value());
    EXPECT_FALSE(inst->FindTrim(l2).has_value());

    Run("command 41234\ntype 0 1\naccept\ntype 0 1\naccept\n" + picks + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Made().size(), 2u);
    auto* chamfer = dynamic_cast<ZVLine*>(Made()[1]);
    ASSERT_TRUE(chamfer);
    EXPECT_TRUE(Near(chamfer->GetWorldStart(), {7, -9, 0}) && Near(chamfer->GetWorldEnd(), {6, -8, 0}));
    // The model's lines are whole; the instance shows each from the chamfer to its far end.
    EXPECT_TRUE(Near(l1->GetWorldStart(), {6, -9, 0}) && Near(l1->GetWorldEnd(), {9, -9, 0}));
    EXPECT_TRUE(Near(l2->GetWorldStart(), {6, -9, 0}) && Near(l2->GetWorldEnd(), {6, -6, 0}));
    ExpectTrim(inst, l1, true, 1.0 / 3, false, 1);
    ExpectTrim(inst, l2, true, 1.0 / 3, false, 1);
}

// Through an instance moved to (100, 50) on the sheet and drawn at scale 2, the model's corner (6, -9)
// shows at (112, 32): what is built goes where the instance shows the lines. A typed radius of 0.5
// is taken at the instance's scale (41218's fillet and 41028's arc have radius 1, centre (113, 33));
// 41234's chamfer lengths are taken along the model's lines (1 in the model is 2 on the sheet). The
// trims are in the instance only; the model's lines stay whole.
TEST_F(DrawInstPick, TheRadiusIsScaledByTheInstance) {
    Place({100, 50, 0}, 2.0);
    struct Case {
        const char* what;
        std::string script;
        bool trims;
        double trimmedAt;  // the parameter of both lines' new start
    };
    const std::string picks = "click active 116 32 0\nclick active 112 36 0\nescape\n";
    const Case cases[] = {
        {"41028, the arc",
         "command 41028\ntype 0 0.5\naccept\ntype 0 0\naccept\ntype 0 360\naccept\n" + picks, false, 0},
        {"41234, the chamfer", "command 41234\ntype 0 1\naccept\ntype 0 1\naccept\n" + picks, true, 1.0 / 3},
        {"41218, the fillet", "command 41218\ntype 0 0.5\naccept\n" + picks, true, 1.0 / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t had = Made().size();
        Run(c.script);
        EXPECT_EQ(Player()->Error(), "");
        for (const ZVMessageBoxRequest& r : boxes->Shown()) ADD_FAILURE() << r.text;
        boxes->Clear();
        ASSERT_EQ(Made().size(), had + 1);
        if (auto* chamfer = dynamic_cast<ZVLine*>(Made().back())) {
            EXPECT_TRUE(Near(chamfer->GetWorldStart(), {114, 32, 0}) && Near(chamfer->GetWorldEnd(), {112, 34, 0}))
                << chamfer->GetWorldStart().x() << " " << chamfer->GetWorldStart().y() << " "
                << chamfer->GetWorldEnd().x() << " " << chamfer->GetWorldEnd().y();
        } else {
            auto* arc = dynamic_cast<ZVArc*>(Made().back());
            ASSERT_TRUE(arc);
            EXPECT_NEAR(arc->GetRadius(), 1.0, kPickTol);
            EXPECT_TRUE(Near(arc->GetWorldCenter(), {113, 33, 0}))
                << arc->GetWorldCenter().x() << " " << arc->GetWorldCenter().y();
        }
        EXPECT_TRUE(Near(l1->GetWorldStart(), {6, -9, 0}) && Near(l1->GetWorldEnd(), {9, -9, 0}));
        EXPECT_TRUE(Near(l2->GetWorldStart(), {6, -9, 0}) && Near(l2->GetWorldEnd(), {6, -6, 0}));
        if (c.trims) {
            ExpectTrim(inst, l1, true, c.trimmedAt, false, 1);
            ExpectTrim(inst, l2, true, c.trimmedAt, false, 1);
        } else {
            EXPECT_FALSE(inst->FindTrim(l1).has_value());
        }
    }
}

// 40997 through the same moved and scaled instance: circles of radius 1 about (0, 10) and (4, 10)
// in the model show with radius 2 about (100, 70) and (108, 70); the line tangent to both above them
// runs from (100, 72) to (108, 72) on the sheet.
TEST_F(DrawInstPick, ATangentLineThroughAMovedAndScaledInstanceTouchesTheCirclesWhereItShowsThem) {
    ZVArc* circles[2] = {};
    for (int i = 0; i < 2; ++i) {
        ZVMatrix at;
        at.Translate(4.0 * i, 10, 0);
        circles[i] = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 2 * std::numbers::pi));
    }
    Place({100, 50, 0}, 2.0);
    for (ZVArc* c : circles) c->AddToDrawInst(inst, false, false, false);
    Run("command 40997\nclick active 100.6 71.9 0\nclick active 107.4 71.9 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    for (const ZVMessageBoxRequest& r : boxes->Shown()) ADD_FAILURE() << r.text;
    ASSERT_EQ(Made().size(), 1u);
    auto* line = dynamic_cast<ZVLine*>(Made()[0]);
    ASSERT_TRUE(line);
    const ZVCoord a = line->GetWorldStart(), b = line->GetWorldEnd();
    EXPECT_TRUE((Near(a, {100, 72, 0}) && Near(b, {108, 72, 0})) || (Near(b, {100, 72, 0}) && Near(a, {108, 72, 0})))
        << a.x() << " " << a.y() << " " << b.x() << " " << b.y();
}

// With a layout whose drawing instance is active, a hatch of borders picked through the instance
// belongs to that instance, not to the sheet's level or the model's.
TEST_F(DrawInstPick, AHatchBelongsToTheActiveInstance) {
    // The square's other two sides, drawn by the instance as well.
    ZVLine* l3 = AddLine({9, -9, 0}, {9, -6, 0});
    ZVLine* l4 = AddLine({9, -6, 0}, {6, -6, 0});
    for (ZVLine* l : {l3, l4}) l->AddToDrawInst(inst, false, false, false);
    ZVHatchCommand::SetDialogRunner([](ZVHatchChoice& c) {
        c.pattern = 1;
        c.types = {ZVHatch::kSolid};
        c.radians = 0.0;
        c.spacing = 0.5;
        return true;
    });
    Run("command 41458\nclick active 8 -9 0\nclick active 6 -7 0\nclick active 9 -7 0\nclick active 7 -6 0\n"
        "accept\nescape\n");
    ZVHatchCommand::SetDialogRunner(nullptr);
    EXPECT_EQ(Player()->Error(), "");
    for (const ZVMessageBoxRequest& r : boxes->Shown()) ADD_FAILURE() << r.text;
    EXPECT_TRUE(Made().empty()) << "nothing on the sheet's level";
    std::vector<ZVHatch*> hatches;
    for (ZVEntity* e : inst->entities())
        if (auto* h = dynamic_cast<ZVHatch*>(e)) hatches.push_back(h);
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0]->GetDrawInst(), inst);
    EXPECT_EQ(hatches[0]->GetBorderEntities().size(), 4u);
    EXPECT_GT(hatches[0]->GetNumLines(), 0u);
}


// The balloon sheet's stand-in: OK once with a stacked balloon, then Cancel.
struct StackingBalloonSheet final : ZVBalloonSheetPort {
    int* shown = nullptr;
    ZVBalloon* templ = nullptr;
    int Show() override {
        if (++*shown > 1) return 2;
        templ->SetLeaderType(3);
        return 1;
    }
    bool Repeat() const override { return false; }
    ZVLevel* Level() override { return nullptr; }
};

// A model note drawn by the view (whose segment here shows the model unscaled): a balloon stacked on
// it is picked through the view and follows the note as the view shows it, yet belongs to the
// sheet's level, not to the view. A view shows the model's notes only when it includes all the
// model's geometry; otherwise it leaves them out and nothing of the note is there to pick.
TEST_F(DrawInstPick, ABalloonStackedOnANoteInAViewBelongsToTheSheetsLevel) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    ZVNoteAttrib a;
    doc->HandleNoteAttrib(a, nullptr, true);
    ZVMatrix m;
    m.TranslateTo(ZVCoord(3, -4, 0));
    auto* note = store().create<ZVNote>(nullptr, a, m, zv_string("N1"), nullptr, nullptr);
    level->add_entity(note);
    Redraw();
    note->AddToDrawInst(inst, false, false, false);
    EXPECT_EQ(inst->GetDisplayKey(note), 0) << "a view without the model's details leaves the note out";
    inst->IncludeAllModelGeometry(true);
    note->AddToDrawInst(inst, false, false, false);
    ASSERT_NE(inst->GetDisplayKey(note), 0);
    doc->PurgeUndo(true);
    // The middle of the note's top edge as the view shows it.
    ZVCoord lo, hi;
    ASSERT_EQ(note->BBox(lo, hi, nullptr, nullptr), 0);
    const ZVCoord top((lo.x() + hi.x()) / 2, hi.y() - (hi.y() - lo.y()) * 0.05, 0);
    int shown = 0;
    ZVBalloonCommand::SetSheetFactory([&](ZVPartDoc&, ZVBalloon& templ) {
        auto sheet = std::make_unique<StackingBalloonSheet>();
        sheet->shown = &shown;
        sheet->templ = &templ;
        return std::unique_ptr<ZVBalloonSheetPort>(std::move(sheet));
    });
    Run("command 41417\nclick active " + std::to_string(top.x()) + " " + std::to_string(top.y()) +
        " 0\nbackup\n");
    ZVBalloonCommand::SetSheetFactory(nullptr);
    EXPECT_EQ(Player()->Error(), "");
    for (const ZVMessageBoxRequest& r : boxes->Shown()) ADD_FAILURE() << r.text;
    ASSERT_EQ(Made().size(), 1u) << "on the sheet's level";
    auto* balloon = dynamic_cast<ZVBalloon*>(Made()[0]);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->GetLevel(), sheetLevel);
    EXPECT_EQ(balloon->GetDrawInst(), nullptr);
    for (ZVEntity* e : inst->entities()) EXPECT_NE(e, balloon) << "not in the view's list";
    EXPECT_EQ(balloon->GetNumLeaders(), 0u);
    EXPECT_EQ(balloon->GetStackingAlign(), 1) << "picked near the top of the note";
    const auto* loc = dynamic_cast<const ZVEntityLoc*>(balloon->GetBaseLoc());
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->GetEntity().get(), note);
    EXPECT_EQ(loc->GetDrawInst(), inst) << "the note as the view shows it";
    EXPECT_EQ(UndoSteps(*doc), 1);
    ZVFontManager::Terminate();
}
