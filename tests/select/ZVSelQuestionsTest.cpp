// The view, side and vector questions over the shared input part: what they answer, what they
// record, how the arrow nearest to the cursor is shown, and that no arrow stays behind.
#include "tests/select/ZVInputPartFixture.h"

#include "app/frame/ZVBasicConvBar.h"
#include "platform/graphics/ZVGAttributes.h"
#include "select/ZVGenSel.h"
#include "select/ZVSelQuestions.h"

#include <functional>

namespace {

class SelQuestions : public ZVInputPartFixture {
protected:
    void Probe(std::function<void()> look) { core.Post(ZVQueuedInput::Call(std::move(look))); }
    void Event(int code) { core.PostEvent(code); }
    std::vector<long> TempItems() { return ZVDisplayDB::Get().Children(doc->GetActiveModeKey()); }
    // The line weights of the arrows of the glyph segment drawn last (0 for none set).
    std::vector<float> ArrowWeights() {
        std::vector<float> out;
        const std::vector<long> items = TempItems();
        if (items.empty()) return out;
        for (long arrow : ZVDisplayDB::Get().Children(items.back())) {
            const ZVGAttributes* a = ZVDisplayDB::Get().Attributes(arrow);
            out.push_back(a && a->lineWeight ? *a->lineWeight : 0.0f);
        }
        return out;
    }
    // One inch on the screen in the part's units, as the side question draws its arrows.
    double ArrowLength() {
        double scale = 1.0;
        (void)doc->Get(137, scale);
        return doc->ConvertInchToCurrentUnit(1.0) / scale;
    }
};

void ExpectNear(const HPoint& p, const ZVCoord& q) {
    EXPECT_NEAR(p.x, q.x(), 1e-5);
    EXPECT_NEAR(p.y, q.y(), 1e-5);
    EXPECT_NEAR(p.z, q.z(), 1e-5);
}

ZVCoord At(const HPoint& p) {
    return ZVCoord(p.x, p.y, p.z);
}

TEST(ArrowPolyline, ScaledAndPlacedAlongTheDirection) {
    EXPECT_EQ(UnitArrow()[4].y, 0.08666025f);
    EXPECT_EQ(OppositeUnitArrow()[2].x, -0.1f);
    EXPECT_EQ(OppositeUnitArrow()[6].z, -0.75f);

    const ZVCoord from(1, 2, 3), to(1, 4, 3);  // length 2 along +Y
    const ZVArrowPoints a = BuildArrowPolyline(from, to);
    ExpectNear(a[0], from);
    ExpectNear(a[1], to);
    ExpectNear(a[5], to);
    ExpectNear(a[3], {1, 3.5, 3});
    ExpectNear(a[7], {1, 3.5, 3});
    // The barbs: 0.2 and 0.2 * 0.0866 out from the shaft, square to it.
    const ZVCoord barb = At(a[2]) - At(a[3]);
    EXPECT_NEAR(barb.Magnitude(), 0.2, 1e-6);
    EXPECT_NEAR(barb.Dot(to - from), 0.0, 1e-6);
    const ZVCoord side = At(a[4]) - At(a[3]);
    EXPECT_NEAR(side.Magnitude(), 2 * std::hypot(0.05, 0.08666025), 1e-5);

    for (const HPoint& p : BuildArrowPolyline(from, from)) ExpectNear(p, from);
}

// One model view: no question, nVP 0. Two: the click's view by its number in the part's order.
// With every view allowed, accept answers 12 and nVP -1. The active view and a layout's view are
// taken without a question.
TEST_F(SelQuestions, PartViewRecordsTheViewNumber) {
    StartRecording();
    ZVPartView* chosen = nullptr;
    int index = -5;
    EXPECT_EQ(doc->SelPartView("", chosen, false, false, &index), EvNone);
    EXPECT_EQ(chosen, view.get());
    EXPECT_EQ(index, 0);

    ZVPartViewCore other(ZVPartView::Kind::Model, doc.get(), &core);
    doc->AddView(&other);
    std::string prompt;
    Probe([&] { prompt = frame.Bar().State().prompt; });
    Play("click 2 1 1 0\n");
    EXPECT_EQ(doc->SelPartView(nullptr, chosen, false, false, &index), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(chosen, &other);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(prompt, ZVWinApp::LoadString(10043));

    Play("accept\n");
    EXPECT_EQ(doc->SelPartView("Which view", chosen, false, true, &index), EvAccept);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(index, 0);

    // Without every view allowed accept is not offered.
    Play("accept\nescape\n");
    EXPECT_EQ(doc->SelPartView(nullptr, chosen, false, false, nullptr), EvEscape);

    doc->SetActiveView(&other);
    EXPECT_EQ(doc->SelPartView(nullptr, chosen, true, false, nullptr), EvNone);
    EXPECT_EQ(chosen, &other);
    doc->SetActiveView(view.get());
    doc->RemoveView(&other);

    ZVPartView sheet(ZVPartView::Kind::Layout);
    doc->AddView(&sheet);
    doc->SetLayoutMode(true);
    EXPECT_EQ(doc->SelPartView(nullptr, chosen, false, false, nullptr), EvNone);
    EXPECT_EQ(chosen, &sheet);
    doc->SetLayoutMode(false);
    doc->RemoveView(&sheet);

    EXPECT_EQ(Recorded(),
              "CLEAR nVP\nINT nVP = 0\n"
              "CLEAR nVP\nINT nVP = 2\n"
              "CLEAR nVP\nINT nVP = -1\n"
              "CLEAR nVP\nINT nVP = 0\n"
              "CLEAR nVP\nINT nVP = 0\n");
}

TEST_F(SelQuestions, PartViewOfAPartThatIsNotActive) {
    frame.SetActivePartDoc(nullptr);
    ZVPartView* chosen = view.get();
    EXPECT_EQ(doc->SelPartView(nullptr, chosen, false, false, nullptr), EvNotActive);
}

// The side of a plane whose Z axis runs along world X: the nearer arrow is highlighted as the
// cursor moves and a click takes it; exactly between the two the opposite arrow wins.
TEST_F(SelQuestions, SideOfAPlane) {
    const double l = ArrowLength();
    ZVMatrix plane;
    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), plane), 0);
    const std::size_t before = TempItems().size();
    std::vector<std::vector<float>> weights;
    MoveTo({0.5 * l, 0.3, 0});
    Probe([&] { weights.push_back(ArrowWeights()); });
    MoveTo({-0.5 * l, 0.3, 0});
    Probe([&] { weights.push_back(ArrowWeights()); });
    ClickAt({0.7 * l, -0.2, 0});
    bool positive = false;
    EXPECT_EQ(doc->SelectSide("Side", plane, positive, false), EvNone);
    EXPECT_TRUE(positive);
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_EQ(weights[0], (std::vector<float>{3, 0}));
    EXPECT_EQ(weights[1], (std::vector<float>{1, 3}));
    EXPECT_EQ(TempItems().size(), before);

    ClickAt({-0.7 * l, 0.2, 0});
    EXPECT_EQ(doc->SelectSide("Side", plane, positive, true), EvNone);
    EXPECT_FALSE(positive);
    ClickAt({0, 3, 0});  // as far from one shaft as from the other
    positive = true;
    EXPECT_EQ(doc->SelectSide("Side", plane, positive, false), EvNone);
    EXPECT_FALSE(positive);

    // Accept is not an answer; ending events end the question and leave the answer.
    Event(EvAccept);
    Event(EvBackup);
    positive = true;
    EXPECT_EQ(doc->SelectSide("Side", plane, positive, true), EvBackup);
    EXPECT_TRUE(positive);
    EXPECT_EQ(TempItems().size(), before);
}

// The point form: the plane's Z runs toward the second point. Seen from above, arrows along the
// line of sight are equally near everywhere: the opposite one is taken.
TEST_F(SelQuestions, SideOfTwoPoints) {
    const double l = ArrowLength();
    bool positive = false;
    ClickAt({1, -0.1 * l, 0});
    EXPECT_EQ(doc->SelectSide("Side", ZVCoord(1, 0, 0), ZVCoord(1, -5, 0), positive, false), EvNone);
    EXPECT_TRUE(positive);
    ClickAt({1, 0.1 * l, 0});
    EXPECT_EQ(doc->SelectSide("Side", ZVCoord(1, 0, 0), ZVCoord(1, -5, 0), positive, false), EvNone);
    EXPECT_FALSE(positive);
    ClickAt({3, 3, 0});
    positive = true;
    EXPECT_EQ(doc->SelectSide("Side", ZVCoord(0, 0, 0), ZVCoord(0, 0, 4), positive, false), EvNone);
    EXPECT_FALSE(positive);
}

// The arrays form only shows its arrows: accept answers, the ending events end.
TEST_F(SelQuestions, SideOfArrays) {
    const std::size_t before = TempItems().size();
    const std::vector<ZVCoord> origins{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}},
        towards{{0, 1, 0}, {2, 1, 0}, {4, -1, 0}};
    std::size_t arrows = 0;
    Probe([&] { arrows = ArrowWeights().size(); });
    ClickAt({1, 1, 0});
    Event(EvAccept);
    bool answer = false;
    EXPECT_EQ(doc->SelectSide("Direction", origins, towards, answer), EvNone);
    EXPECT_TRUE(answer);
    EXPECT_EQ(arrows, 3u);
    Event(EvEscape);
    EXPECT_EQ(doc->SelectSide("Direction", origins, towards, answer), EvEscape);
    EXPECT_EQ(TempItems().size(), before);
}

// Two vectors: the nearer shaft wins a click, the second on equal distances.
TEST_F(SelQuestions, OneOfTwoVectors) {
    const ZVCoord o(0, 0, 0), e1(4, 0, 0), e2(0, 4, 0);
    struct Case {
        ZVCoord click;
        bool first;
    };
    for (const Case& c : {Case{{3, 0.5, 0}, true}, Case{{0.5, 3, 0}, false}, Case{{2, 2, 0}, false},
                          Case{{6, 0.1, 0}, true}}) {
        ClickAt(c.click);
        bool first = !c.first;
        EXPECT_EQ(doc->SelectVector("Vector", o, e1, e2, first), EvNone);
        EXPECT_EQ(first, c.first) << c.click.x() << ", " << c.click.y();
    }
    std::vector<float> weights;
    MoveTo({0.5, 3, 0});
    Probe([&] { weights = ArrowWeights(); });
    Event(EvEscape);
    bool first = true;
    EXPECT_EQ(doc->SelectVector("Vector", o, e1, e2, first), EvEscape);
    EXPECT_TRUE(first);
    EXPECT_EQ(weights, (std::vector<float>{0, 3}));
}

// Many vectors: -1 until the cursor moves; each move takes the nearest (the first of equal ones)
// and highlights it with weight 2; accept and the ending events end with the index as it is.
TEST_F(SelQuestions, OneOfManyVectors) {
    const std::vector<ZVCoord> origins{{0, 0, 0}, {0, 0, 0}, {-1, -1, 0}},
        ends{{4, 0, 0}, {0, 4, 0}, {-4, -1, 0}};
    const std::size_t before = TempItems().size();
    int index = 7;
    Event(EvEscape);
    EXPECT_EQ(doc->SelectVectors("Vectors", origins, ends, index), EvEscape);
    EXPECT_EQ(index, -1);

    std::vector<float> weights;
    MoveTo({-3, -0.8, 0});
    Probe([&] { weights = ArrowWeights(); });
    Event(EvAccept);
    EXPECT_EQ(doc->SelectVectors("Vectors", origins, ends, index), EvAccept);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(weights, (std::vector<float>{0, 0, 2}));

    ClickAt({2, 2, 0});
    EXPECT_EQ(doc->SelectVectors("Vectors", origins, ends, index), EvNone);
    EXPECT_EQ(index, 0);
    ClickAt({0.2, 3, 0});
    EXPECT_EQ(doc->SelectVectors("Vectors", origins, ends, index), EvNone);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(TempItems().size(), before);
}

}  // namespace
