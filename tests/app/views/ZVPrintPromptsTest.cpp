// The print's questions in the model, answered by a scripted input: the paper's rubber band and
// the selection asked again while it is empty.
#include "app/views/ZVPrintPrompts.h"

#include "app/frame/ZVHeadlessFrame.h"
#include "app/views/ZVPartViewCore.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocInput.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

namespace {

namespace Prompts = ZVPrintPrompts;

// Takes the place of the document's input for as long as it lives: the constructor installs it and
// the destructor clears it, so it must be alive while a prompt is asked, and a second one would
// displace it. It records what the scripted GetPos and GenSel are asked and answers them from the
// fields a test sets.
class ScriptedInput final : public ZVPartDocInput {
public:
    ScriptedInput() { Set(this); }
    ~ScriptedInput() override { Set(nullptr); }

    int rbType = -1, rbValue = -1;
    std::vector<ZVCoord> rbPoints;
    unsigned long mask = 0;
    std::string prompt;
    int posAnswer = 1;
    ZVCoord position{0, 0, 0};
    // Each selection: the event, and whether it selects the entity.
    std::deque<std::pair<int, bool>> selections;
    ZVEntity* entity = nullptr;
    int selectionsAsked = 0;
    unsigned long selectFlags = 0;

    Events GetPos(ZVPartDoc&, const char* p, int& method, ZVCoord& point, const char*, ZVAnim*, int type,
                  const std::vector<ZVCoord>* points, int value, ZVPartView**, unsigned long m, const char*,
                  bool) override {
        prompt = p ? p : "";
        rbType = type, rbValue = value, mask = m;
        // The points are copied because the vector belongs to the caller and may be gone by the
        // time the test looks at them.
        rbPoints = points ? *points : std::vector<ZVCoord>{};
        // Only the answers 1 to 9 bring a point, and the answer doubles as the method; any other
        // leaves the caller's point and method untouched.
        if (posAnswer >= 1 && posAnswer <= 9) point = position, method = posAnswer;
        return static_cast<Events>(posAnswer);
    }
    Events GenSel(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>& result, unsigned long flags, unsigned long,
                  weak_ptr_set<ZVLevel>*) override {
        ++selectionsAsked;
        selectFlags = flags;
        // An empty selection ending in EvNone is asked again, so a script that has run out answers
        // EvEscape; EvNone here could keep the question going for ever.
        if (selections.empty()) return EvEscape;
        // The entry is copied out of the queue, so both names stay valid after pop_front removes
        // it.
        const auto [event, selects] = selections.front();
        selections.pop_front();
        if (selects) result.add(zv_ptr<ZVEntity>(entity, 6));
        return static_cast<Events>(event);
    }

    // clang-format off
    Events GetPos(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, ZVAnim*, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override { return No(); }
    Events GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool, ZVAnim*) override { return No(); }
    Events GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) override { return No(); }
    Events GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*, ZVAnim*) override { return No(); }
    Events GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*, ZVAnim*) override { return No(); }
    Events GetOneEntity(ZVPartDoc&, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*, std::string*, zv_ptr_set<ZVEntity>*, const char*, unsigned long) override { return No(); }
    Events GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*, double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) override { return No(); }
    Events GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) override { return No(); }
    int FindEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, zv_ptr_set<ZVEntity>*) override { return 54; }
    // clang-format on

private:
    static Events No() { return static_cast<Events>(29); }
};

class PrintPrompts : public EntityDb {};

TEST_F(PrintPrompts, ThePaperFollowsTheCursorHeldAtItsAnchor) {
    // The box is held where the paper's anchor is: top left, top centre ... bottom right.
    const int justification[9] = {8, 0, 1, 2, 3, 4, 5, 6, 7};
    for (int anchor = 0; anchor < 9; ++anchor)
        EXPECT_EQ(Prompts::PaperJustification(anchor), justification[anchor]);
    EXPECT_EQ(Prompts::PaperJustification(12), 3) << "an unknown anchor centres";

    ScriptedInput input;
    input.position = ZVCoord(3, 4, 0);
    int method = 0;
    ZVCoord picked;
    // Anchor 0 asks for justification 8, and the paper's size travels as the x and y of a single
    // rubber-band point. The scripted position (3, 4) comes back in picked.
    EXPECT_EQ(Prompts::AskPaperPosition(doc(), method, 11, 8.5, 0, picked), 1);
    EXPECT_EQ(input.rbType, 7);
    EXPECT_EQ(input.rbValue, 8);
    ASSERT_EQ(input.rbPoints.size(), 1u);
    EXPECT_EQ(input.rbPoints[0].x(), 11);
    EXPECT_EQ(input.rbPoints[0].y(), 8.5);
    EXPECT_EQ(input.mask, 0x51FFu);
    EXPECT_EQ(input.prompt, ZVWinApp::LoadString(Prompts::kPlacePrompt));
    EXPECT_EQ(picked.x(), 3);
    input.posAnswer = EvBackup;
    EXPECT_EQ(Prompts::AskPaperPosition(doc(), method, 11, 8.5, 4, picked), EvBackup);
}

TEST_F(PrintPrompts, AnEmptySelectionIsToldAndAskedAgain) {
    ScriptedInput input;
    input.entity = Entity(TopLevel(1));
    // Two empty answers and then one with the entity: the question is put three times but the
    // message shows only twice, as the last answer has something in it.
    input.selections = {{EvNone, false}, {EvNone, false}, {EvNone, true}};
    zv_ptr_set<ZVEntity> chosen;
    EXPECT_EQ(Prompts::AskSelection(doc(), chosen), EvNone);
    EXPECT_EQ(input.selectionsAsked, 3);
    EXPECT_EQ(input.selectFlags, 118u);
    EXPECT_EQ(chosen.size(), 1u);
    ASSERT_EQ(boxes->Shown().size(), 2u) << "told each time";

    // The set still holds the entity from the round before, and the script clears nothing, so
    // finding it empty afterwards is AskSelection's doing.
    input.selections = {{EvNone, false}, {EvBackup, false}};
    EXPECT_EQ(Prompts::AskSelection(doc(), chosen), EvBackup) << "back to the setup";
    EXPECT_TRUE(chosen.empty());
}

// A view of the XY plane from above, 10 units across, as the part views make it.
class PaperOnScreenTest : public ZVHeadlessFixture {
protected:
    // The display database and the view statics are shared by the tests of a process, so they are
    // reset first. The window is square, 200 by 200 pixels, so the field of 10 by 10 matches its
    // shape.
    void SetUp() override {
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        frame.SetActivePartDoc(&doc);
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &doc, &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(200, 200);
        view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(10, 10, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        doc.AddView(view.get());
    }
    void TearDown() override {
        doc.RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.SetDisplayModel(nullptr);
        model.reset();
        HBaseView::ResetStatics();
        ZVDisplayDB::Reset();
    }
    // GetCamera fills all four parts at once, so the other three are dropped. The camera is read
    // anew on each call, which lets a test see the one in force at that moment.
    HPoint Target() const {
        HPoint t, p, f, u;
        view->GetCamera(&t, &p, &f, &u);
        return t;
    }
    HPoint Field() const {
        HPoint t, p, f, u;
        view->GetCamera(&t, &p, &f, &u);
        return f;
    }
    ZVHeadlessFrame frame;
    ZVPartDoc doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
};

TEST_F(PaperOnScreenTest, ThePrintAreaShowsWithItsOutlineAndTheCameraComesBack) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    long outline = 0;
    std::string path;
    {
        // While it lives, this object puts its own camera on the view and draws the outline;
        // leaving the block undoes both. The field is the paper's 20 by 10 times 1.1, so 22 by 11.
        // The outline is centred on (5, 5) with half sides 3 and 2: x from 5 - 3 = 2 to 8, y from
        // 5 - 2 = 3 to 7.
        const Prompts::PaperOnScreen paper(*view, HPoint(5, 5, 0), HPoint(5, 5, 10), 20, 10, HPoint(5, 5, 0),
                                           3, 2);
        outline = paper.OutlineKey();
        EXPECT_FLOAT_EQ(Target().x, 5);
        EXPECT_FLOAT_EQ(Field().x, 22) << "the paper and a tenth more";
        EXPECT_FLOAT_EQ(Field().y, 11);
        ASSERT_NE(outline, 0);
        path = db.ShowSegmentPath(outline);
        // The path must be found now, so that the 0 expected after the block means the segment was
        // removed and not that the path was wrong.
        EXPECT_EQ(db.FindSegment(path), outline);
        const std::optional<ZVGBox> box = db.Extents(outline);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->min[0], 2, 1e-6);
        EXPECT_NEAR(box->min[1], 3, 1e-6);
        EXPECT_NEAR(box->max[0], 8, 1e-6);
        EXPECT_NEAR(box->max[1], 7, 1e-6);
    }
    EXPECT_FLOAT_EQ(Target().x, 0) << "the view's own camera is back";
    EXPECT_FLOAT_EQ(Field().x, 10);
    EXPECT_EQ(db.FindSegment(path), 0) << "the outline is gone: " << path;

    // However the placing ends.
    try {
        // The throw unwinds the try block, so the destructor has run before the handler is
        // entered. A field still at 22 afterwards would show that the paper's camera was left
        // behind.
        const Prompts::PaperOnScreen paper(*view, HPoint(5, 5, 0), HPoint(5, 5, 10), 20, 10, HPoint(5, 5, 0),
                                           3, 2);
        throw std::runtime_error("escape");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FLOAT_EQ(Field().x, 10);
}

}  // namespace
