// Dimensions on a sheet, picked through a drawing view at half scale in a windowless layout view:
// they are drawn where the view shows what they measure, and measure it in the model's units.
#include "app/views/ZVLayoutViewCore.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

class SheetFrame : public ZVPartFrameLink {
public:
    explicit SheetFrame(bool layout) : layout_(layout) {}
    bool IsLayoutFrame() const override { return layout_; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string&) override {}

private:
    bool layout_;
};

class SheetFrames : public ZVDocFrameMaker {
public:
    void OpenPartFrame(ZVPartDoc& part) override {
        model = std::make_unique<SheetFrame>(false);
        part.SetModelFrame(model.get());
    }
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc&) override {
        layout = std::make_unique<SheetFrame>(true);
        return layout.get();
    }
    std::unique_ptr<SheetFrame> model, layout;
};

// A plate outline on a level of its own, its lower edge from (0, 0) to (4, 0) and a hole of radius 1
// about (2, 2), seen from above at half scale by a view whose origin shows the model's origin at
// (-4, 0) on the sheet.
class SheetDimensions : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVPartDoc::SetFrameMaker(&frames);
        frames.OpenPartFrame(*doc);
        plate = store().create<ZVLevel>(nullptr, "Plate", 5, true, true, true);
        ASSERT_EQ(doc->GetDatabase()->AddLevel(plate), 0);
        edge = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
        plate->add_entity(edge);
        ZVMatrix at;
        at.Translate(ZVCoord(2, 2, 0));
        hole = store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 2 * std::numbers::pi);
        plate->add_entity(hole);
        sheet = store().create<ZVLayout>(1.0, "Sheet", "", true, 11.0, 8.5, true);
        doc->GetDatabase()->add_layout(sheet);
        views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        top = store().create<ZVDrawInst>(0.0, ZVMatrix(), 0.5, 1, "Top");
        ASSERT_EQ(top->SetHalfSizes(3, 3), 0);
        const ZVCoord place(-4, 0, 0);
        top->SetPosition(&place, nullptr, false);
        ASSERT_TRUE(top->add_level(plate));
        views->add_entity(top);
        doc->PurgeUndo(true);
        doc->LoadLayout(sheet);
        ASSERT_TRUE(doc->InLayoutMode());
        ASSERT_EQ(sheet->SetActiveLevel(views), 0);
        sheetHView = std::make_unique<HBaseView>(model.get(), 0);
        sheetView = std::make_unique<ZVLayoutViewCore>(doc.get(), &frame.Core());
        sheetView->SetHView(sheetHView.get());
        sheetView->SetPixelSize(kPixels, kPixels);
        sheetView->SetLayout(sheet);
        sheetView->InitialUpdate();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
        sheetView->SetCamera(&target, &position, &field, &up);
        sheetView->Update();
        doc->AddView(sheetView.get());
        doc->SetActiveView(sheetView.get());
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        doc->SetActiveView(nullptr);
        doc->RemoveView(sheetView.get());
        sheetView.reset();
        sheetHView.reset();
        if (doc->InLayoutMode()) doc->LoadLayout(nullptr);
        doc->SetModelFrame(nullptr);
        doc->SetLayoutFrame(nullptr);
        ZVPartDoc::SetFrameMaker(nullptr);
        ZVCreateFixture::TearDown();
    }
    // A click at the sheet point where the view shows the model point `p`.
    std::string ClickAt(ZVCoord p) const {
        top->ModelToLayout(p);
        return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " 0\n";
    }
    static std::string ClickOnSheet(double x, double y) {
        return "click active " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    }
    // What the commands made: on the sheet's level or tagged to the view.
    template <class T>
    std::vector<T*> Made() const {
        std::vector<T*> out;
        for (const std::vector<ZVEntity*>& list : {views->entities(), top->GetTaggedEntities(), level->entities()})
            for (ZVEntity* e : list)
                if (auto* d = dynamic_cast<T*>(e)) out.push_back(d);
        return out;
    }
    static bool Near(const ZVCoord& a, const ZVCoord& b) { return (a - b).Magnitude() < 1e-6; }

    SheetFrames frames;
    ZVLevel* plate = nullptr;
    ZVLine* edge = nullptr;
    ZVArc* hole = nullptr;
    ZVLayout* sheet = nullptr;
    ZVLevel* views = nullptr;
    ZVDrawInst* top = nullptr;
    std::unique_ptr<HBaseView> sheetHView;
    std::unique_ptr<ZVLayoutViewCore> sheetView;
};

struct ActiveCase {
    const char* what;
    bool active;
};
constexpr ActiveCase kActive[] = {{"no view active", false}, {"the view active", true}};

}  // namespace

// A horizontal dimension between the ends of the plate's lower edge: drawn on the sheet from
// (-4, 0) to (-2, 0), where the view shows the edge, and measuring the edge's 4 in the model.
TEST_F(SheetDimensions, AHorizontalDimensionThroughAViewLiesWhereTheViewShowsTheEdge) {
    for (const ActiveCase& c : kActive) {
        SCOPED_TRACE(c.what);
        sheet->SetActiveInstance(c.active ? top : nullptr);
        Run("command 41266\nmenu 3\n" + ClickAt({0.1, 0, 0}) + ClickAt({3.9, 0, 0}) + ClickOnSheet(-3, -1) +
            "escape\n");
        const std::vector<ZVLinearDim*> dims = Made<ZVLinearDim>();
        ASSERT_EQ(dims.size(), 1u) << Player()->Error();
        ZVLinearDim* dim = dims[0];
        EXPECT_NEAR(dim->GetMeasuredValue(), 4.0, 1e-9);
        ZVCoord start = dim->GetRefLine().GetStart(), end = dim->GetRefLine().GetEnd();
        dim->ToWorld(start);
        dim->ToWorld(end);
        EXPECT_NEAR(start.x(), -4.0, 1e-6) << start.x() << ", " << start.y();
        EXPECT_NEAR(end.x(), -2.0, 1e-6) << end.x() << ", " << end.y();
        // The view moves: the dimension goes with it.
        const ZVCoord moved(-5, 1, 0);
        top->SetPosition(&moved, nullptr, false);
        doc->NoteState(true);
        start = dim->GetRefLine().GetStart();
        dim->ToWorld(start);
        EXPECT_NEAR(start.x(), -5.0, 1e-6);
        EXPECT_NEAR(dim->GetMeasuredValue(), 4.0, 1e-9);
        const ZVCoord back(-4, 0, 0);
        top->SetPosition(&back, nullptr, false);
        g_forget(dim);
        doc->NoteState(true);
    }
}

// A diameter dimension on the hole: drawn about (-3, 1), where the view shows the hole's centre, at
// the hole's radius there (0.5), measuring its diameter of 2 in the model.
TEST_F(SheetDimensions, ADiameterDimensionThroughAViewStandsOnTheHoleAsTheViewShowsIt) {
    for (const ActiveCase& c : kActive) {
        SCOPED_TRACE(c.what);
        sheet->SetActiveInstance(c.active ? top : nullptr);
        const double s = std::sqrt(0.5);
        Run("command 41283\n" + ClickAt({2 + s, 2 + s, 0}) + ClickOnSheet(-1.5, 2.5) + "escape\n");
        const std::vector<ZVCircularDim*> dims = Made<ZVCircularDim>();
        ASSERT_EQ(dims.size(), 1u) << Player()->Error();
        ZVCircularDim* dim = dims[0];
        EXPECT_EQ(dim->Parent(), top) << "tagged to the view it was picked through";
        EXPECT_NEAR(dim->GetMeasuredValue(), 2.0, 1e-9);
        ZVCoord centre(0, 0, 0);
        dim->ToWorld(centre);
        EXPECT_TRUE(Near(centre, {-3, 1, 0})) << centre.x() << ", " << centre.y();
        EXPECT_NEAR(dim->GetRefArc().GetRadius(), 0.5, 1e-9);
        g_forget(dim);
        doc->NoteState(true);
    }
}
