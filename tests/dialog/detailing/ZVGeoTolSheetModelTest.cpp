// The feature control frame sheet without its controls: how its three frame pages combine into the
// symbol's rows, what each page enables, which datum letters make references, and the stored first
// frame read back for the next placing.
#include "dialog/detailing/symbols/ZVGeoTolSheetModel.h"

#include "display/ZVFontManager.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/locations/ZVLocation.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ZVGdtRules;

class GeoTolSheetModel : public ZVDetailingFixture {
protected:
    ZVGeoTol* Symbol() {
        ZVTextAttrib a;
        return Add(store().create<ZVGeoTol>(nullptr, a, 0.0, 0.0, ZVMatrix(), nullptr));
    }
    // A placed symbol with one straightness row.
    ZVGeoTol* OneRow() {
        ZVGeoTol* t = Symbol();
        (void)t->AddFrame(FeatureControlFrame(0, 37, 0, "0.05", 0, false, false, false, false, false, false), -1);
        return t;
    }
    static FeatureControlFrame Frame(const ZVGeoTol& t, unsigned k) {
        FeatureControlFrame f;
        EXPECT_EQ(t.GetFrame(f, k), 0);
        return f;
    }
};

// The rows after one page changed: boundary, composite first frame, composite second frame below
// a single or composite first one, a missing second row.
TEST(GeoTolFrameRules, ThePagesCombineIntoTheRows) {
    struct Case {
        const char* what;
        Rows rows;
        int firstBefore;
        Rows want;
    };
    const Case cases[] = {
        {"boundary: a single position row under it, no third", {{{3, 4}, {1, 2}, {1, 6}}}, 1,
         {{{3, 4}, {1, 9}, {0, 6}}}},
        {"composite first: the second row composite with its symbol", {{{2, 5}, {1, 2}, {0, 0}}}, 1,
         {{{2, 5}, {2, 5}, {0, 0}}}},
        {"composite first and third: the third takes the symbol", {{{2, 9}, {2, 2}, {2, 6}}}, 1,
         {{{2, 9}, {2, 9}, {2, 9}}}},
        {"composite second under a single first: a composite third", {{{1, 0}, {2, 4}, {0, 0}}}, 1,
         {{{1, 0}, {2, 4}, {2, 4}}}},
        {"first no longer composite: the second becomes single", {{{1, 7}, {2, 4}, {0, 0}}}, 2,
         {{{1, 7}, {1, 7}, {0, 0}}}},
        {"no second row: no third", {{{1, 0}, {0, 0}, {1, 3}}}, 1, {{{1, 0}, {0, 0}, {0, 3}}}},
        {"a composite third alone becomes single", {{{1, 0}, {1, 1}, {2, 3}}}, 1, {{{1, 0}, {1, 1}, {1, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows = c.rows;
        CombineRows(rows, c.firstBefore);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(rows[k].state, c.want[k].state) << "row " << k;
            EXPECT_EQ(rows[k].symbol, c.want[k].symbol) << "row " << k;
        }
    }
    // Frame types of a three-row composite, and of a two-row one.
    const Rows three{{{2, 9}, {2, 9}, {2, 9}}}, two{{{2, 9}, {2, 9}, {0, 0}}};
    EXPECT_EQ(FrameType(0, three), 3);
    EXPECT_EQ(FrameType(1, three), 4);
    EXPECT_EQ(FrameType(2, three), 5);
    EXPECT_EQ(FrameType(0, two), 1);
    EXPECT_EQ(FrameType(1, two), 2);
}

// Frame 1 is never switched off, whatever its neighbours; boundary only for profile of a surface.
TEST(GeoTolFrameRules, FrameOneCanNeverBeSwitchedOff) {
    for (int state = 1; state <= 3; ++state)
        for (int symbol = 0; symbol < kSymbols; ++symbol)
            for (int second = 0; second <= 2; ++second) {
                const Rows rows{{{state, symbol}, {second, 0}, {0, 0}}};
                const FrameControls c = UpdateControls(0, rows, 0);
                EXPECT_FALSE(c.state[0]) << state << " " << symbol << " " << second;
                EXPECT_EQ(c.state[3], symbol == 4);
            }
}

// A datum letter counts only after the compartment before it has one; symbols 0 to 3 take none,
// concentricity and symmetry one, the runouts, perpendicularity, parallelism and profile of a line
// two.
TEST(GeoTolFrameRules, DatumLettersCountOnlyAfterThePrimary) {
    struct Case {
        int symbol;
        std::array<std::string, 6> text;
        std::size_t refs;
    };
    const Case cases[] = {
        {9, {"", "", "B", "", "C", ""}, 0},
        {9, {"A", "", "B", "", "C", ""}, 3},
        {9, {"A", "", "", "", "C", ""}, 1},
        {2, {"A", "", "B", "", "C", ""}, 0},
        {11, {"A", "", "B", "", "C", ""}, 1},
        {7, {"A", "", "B", "", "C", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbol << " " << c.text[0] << c.text[2] << c.text[4]);
        DatumFields f;
        f.text = c.text;
        EXPECT_EQ(RebuildDatums(c.symbol, f).size(), c.refs);
    }
    // The controls agree: the secondary field stays closed while the primary is empty.
    const std::array<bool, 12> closed = UpdateDatumControls(1, 9, {"", "", "B", "", "", ""});
    EXPECT_TRUE(closed[0]);
    EXPECT_FALSE(closed[2]);
    EXPECT_FALSE(closed[6]);
    const std::array<bool, 12> open = UpdateDatumControls(1, 9, {"A", "", "B", "", "", ""});
    EXPECT_TRUE(open[2]);
    EXPECT_TRUE(open[4]);
    EXPECT_FALSE(open[5]);
    const std::array<bool, 12> none = UpdateDatumControls(1, 0, {"A", "", "B", "", "", ""});
    for (const bool on : none) EXPECT_FALSE(on);
}

TEST(GeoTolFrameRules, APerUnitTextJoinsOnlyStraightnessAndFlatness) {
    EXPECT_EQ(ComposeTolerance(0, "0.05", "1.0"), "0.05 / 1.0");
    EXPECT_EQ(ComposeTolerance(1, "0.05", "1.0"), "0.05 / 1.0");
    EXPECT_EQ(ComposeTolerance(9, "0.05", "1.0"), "0.05");
    EXPECT_EQ(ComposeTolerance(0, "0.05", ""), "0.05");
    std::string tol, per;
    SplitTolerance("0.05  /  1.0", tol, per);
    EXPECT_EQ(tol, "0.05");
    EXPECT_EQ(per, "1.0");
}

// Placing starts from the stored first frame; a damaged symbol code reads as straightness, and one
// default (2) for the standard.
TEST_F(GeoTolSheetModel, PlacingStartsFromTheStoredFirstFrame) {
    ZVWinApp::PutSetting("GeoTolOptions", "GDTFrame0Symb", 99, 37);
    ZVWinApp::PutSetting("GeoTolOptions", "GDTFrame0Tol", std::string("0.2"), std::string("0.005"));
    ZVGeoTol* t = Symbol();
    ZVGeoTolSheetModel model(*t, false);
    ASSERT_EQ(t->GetNumFrames(), 1u);
    EXPECT_EQ(Frame(*t, 0).GetSymbolType(), 37);
    EXPECT_EQ(Frame(*t, 0).GetTolerance(), "0.2");
    EXPECT_EQ(t->GetStandard(), 2);

    // Composite first frame: a second row of its symbol; stored and read back by the next placing.
    ASSERT_TRUE(model.SetSymbol(0, 9));
    ASSERT_TRUE(model.SetState(0, 2));
    ASSERT_EQ(t->GetNumFrames(), 2u);
    EXPECT_EQ(Frame(*t, 1).GetSymbolType(), 33);
    EXPECT_EQ(Frame(*t, 0).GetFrameType(), 1);
    EXPECT_EQ(Frame(*t, 1).GetFrameType(), 2);
    EXPECT_FALSE(model.SetState(0, 0)) << "frame 1 stays";
    model.Store();
    ZVGeoTol* next = Symbol();
    ZVGeoTolSheetModel again(*next, false);
    EXPECT_EQ(Frame(*next, 0).GetSymbolType(), 33);
}

// With standard 1 a symmetry frame becomes straightness; a secondary letter without a primary
// makes no reference; an edited symbol keeps its own rows.
TEST_F(GeoTolSheetModel, StandardOneTurnsSymmetryIntoStraightness) {
    ZVGeoTol* t = Symbol();
    FeatureControlFrame f(0, 35, 0, "0.1", 0, false, false, false, false, false, false);
    (void)f.AddDatum(DatumRef(nullptr, "A", 0, nullptr, nullptr, 0), -1);
    (void)t->AddFrame(f, -1);
    t->SetStandard(0);
    ZVGeoTolSheetModel model(*t, true);
    ASSERT_EQ(t->GetNumFrames(), 1u);
    EXPECT_EQ(Frame(*t, 0).GetSymbolType(), 35);
    EXPECT_EQ(Frame(*t, 0).GetNumDatums(), 1u);
    model.SetStandard(1);
    EXPECT_EQ(Frame(*t, 0).GetSymbolType(), 37);
    EXPECT_EQ(Frame(*t, 0).GetNumDatums(), 0u) << "straightness takes no datum";
    ASSERT_TRUE(model.SetSymbol(0, 9));
    model.SetDatum(0, 0, "", 0);
    model.SetDatum(0, 2, "B", 0);
    EXPECT_EQ(Frame(*t, 0).GetNumDatums(), 0u) << "the secondary alone is ignored";
    model.SetDatum(0, 0, "A", 24);
    EXPECT_EQ(Frame(*t, 0).GetNumDatums(), 2u);
}

// The datum feature symbol on the frame: a letter makes one, clearing the letter drops it, and a
// letter typed again makes a new one with the attachment chosen.
TEST_F(GeoTolSheetModel, ClearingTheAttachedLetterDropsTheDatumAndTypingMakesANewOne) {
    ZVGeoTol* t = Symbol();
    ZVGeoTolSheetModel model(*t, true);
    EXPECT_EQ(t->GetDatum(), nullptr);
    model.SetAttachedLetter(" A ", false);
    ASSERT_NE(t->GetDatum(), nullptr);
    EXPECT_EQ(model.AttachedLetter(), "A");
    EXPECT_EQ(t->GetDatum()->GetAttachment(), 2);
    model.SetAttachedLetter("", false);
    EXPECT_EQ(t->GetDatum(), nullptr);
    model.SetAttachedLetter("B", true);
    ASSERT_NE(t->GetDatum(), nullptr);
    EXPECT_EQ(t->GetDatum()->GetText(), "B");
    EXPECT_EQ(t->GetDatum()->GetAttachment(), 3);
}

// An ordinary position tolerance made from the page's values alone: diameter 0.1 at maximum
// material, datums A, B and C (C at maximum material).
TEST_F(GeoTolSheetModel, APositionToleranceWithDiameterMaterialConditionAndThreeDatums) {
    ZVGeoTol* t = OneRow();
    ZVGeoTolSheetModel model(*t, true);
    ASSERT_TRUE(model.SetSymbol(0, 9));
    ASSERT_TRUE(model.SetModifier(0, 1));
    model.SetTolerance(0, "0.1", "");
    ASSERT_TRUE(model.SetMaterial(0, 1));
    model.SetDatum(0, 0, "A", 0);
    model.SetDatum(0, 2, "B", 0);
    model.SetDatum(0, 4, "C", ZVGeoTolSheetModel::MaterialCode(1));
    const FeatureControlFrame f = Frame(*t, 0);
    EXPECT_EQ(f.GetSymbolType(), 33);
    EXPECT_EQ(f.GetToleranceModifier(), 1);
    EXPECT_EQ(f.GetTolerance(), "0.1");
    EXPECT_EQ(f.GetMaterialCondition(), 24);
    ASSERT_EQ(f.GetNumDatums(), 3u);
    const char* letters[] = {"A", "B", "C"};
    for (unsigned j = 0; j < 3; ++j) {
        DatumRef ref;
        ASSERT_EQ(f.GetDatum(ref, j), 0);
        ZVDatum *a = nullptr, *b = nullptr;
        std::string ta, tb;
        ZVSSymbolType ca = 0, cb = 0;
        (void)ref.GetData(a, ta, ca, b, tb, cb);
        EXPECT_EQ(ta, letters[j]);
        EXPECT_EQ(ca, j == 2 ? 24 : 0) << letters[j];
    }
    // The index and the code of a material condition go both ways; a foreign code reads as none.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ZVGeoTolSheetModel::MaterialIndex(ZVGeoTolSheetModel::MaterialCode(k)), k);
    EXPECT_EQ(ZVGeoTolSheetModel::MaterialIndex(33), 0);
}

// A value the page does not offer for the frame's characteristic, state or standard is refused
// and leaves the symbol as it was; a projected zone goes when the frame becomes composite.
TEST_F(GeoTolSheetModel, TheTolerancePartsAreTakenOnlyWhereThePageOffersThem) {
    using M = ZVGeoTolSheetModel;
    struct Case {
        const char* what;
        int symbol, standard;
        std::function<bool(M&)> set;
        bool taken;
        std::function<bool(const FeatureControlFrame&)> shows;  // the change is in the row
    };
    const Case cases[] = {
        {"maximum on perpendicularity", 7, 0, [](M& m) { return m.SetMaximum(0, "0.3"); }, true,
         [](const FeatureControlFrame& f) { return f.GetMaximum() == "0.3"; }},
        {"maximum on position", 9, 0, [](M& m) { return m.SetMaximum(0, "0.3"); }, false,
         [](const FeatureControlFrame& f) { return f.GetMaximum() == "0.3"; }},
        {"projected zone on position", 9, 0, [](M& m) { return m.SetProjected(0, true, "12"); }, true,
         [](const FeatureControlFrame& f) { return f.IsProjected() && f.GetProjectedValue() == "12"; }},
        {"projected zone on flatness", 1, 0, [](M& m) { return m.SetProjected(0, true, "12"); }, false,
         [](const FeatureControlFrame& f) { return f.IsProjected(); }},
        {"envelope under standard 0", 1, 0, [](M& m) { return m.SetMark(0, M::kEnvelope, true); }, true,
         [](const FeatureControlFrame& f) { return f.IsEnvelope(); }},
        {"envelope under standard 2", 1, 2, [](M& m) { return m.SetMark(0, M::kEnvelope, true); }, false,
         [](const FeatureControlFrame& f) { return f.IsEnvelope(); }},
        {"statistical under standard 1", 1, 1, [](M& m) { return m.SetMark(0, M::kStatistical, true); }, false,
         [](const FeatureControlFrame& f) { return f.IsStatistical(); }},
        {"reciprocity under standard 1", 1, 1, [](M& m) { return m.SetMark(0, M::kReciprocity, true); }, true,
         [](const FeatureControlFrame& f) { return f.IsReciprocity(); }},
        {"a modifier out of range", 9, 0, [](M& m) { return m.SetModifier(0, 6); }, false,
         [](const FeatureControlFrame& f) { return f.GetToleranceModifier() != 0; }},
        {"least material", 9, 0, [](M& m) { return m.SetMaterial(0, 3); }, true,
         [](const FeatureControlFrame& f) { return f.GetMaterialCondition() == 26; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGeoTol* t = OneRow();
        t->SetStandard(static_cast<unsigned char>(c.standard));
        M model(*t, true);
        ASSERT_TRUE(model.SetSymbol(0, c.symbol));
        EXPECT_EQ(c.set(model), c.taken);
        EXPECT_EQ(c.shows(Frame(*t, 0)), c.taken);
    }

    ZVGeoTol* t = OneRow();
    M model(*t, true);
    ASSERT_TRUE(model.SetSymbol(0, 9));
    ASSERT_TRUE(model.SetProjected(0, true, "12"));
    ASSERT_TRUE(model.SetState(0, 2));
    EXPECT_FALSE(Frame(*t, 0).IsProjected()) << "a composite row has no projected zone";
    EXPECT_EQ(Frame(*t, 0).GetProjectedValue(), "");
    EXPECT_FALSE(model.SetProjected(0, true, "12"));
}

// A value typed into one row of several changes that row alone, and the box and the leaders are
// laid out for the rows as they now are, whichever leader the symbol has.
TEST_F(GeoTolSheetModel, ATypedValueChangesItsRowAndTheLayoutFollows) {
    const auto layout = [](const ZVGeoTol& t) {
        std::vector<double> v;
        ZVCoord ul, ur, ll, lr;
        t.GetTextBox(ul, ur, ll, lr);
        for (const ZVCoord& c : {ul, ur, ll, lr}) v.insert(v.end(), {c.x(), c.y(), c.z()});
        for (unsigned long i = 0; i < t.GetNumLeaders(); ++i)
            for (unsigned k = 0; k < t.GetLeader(i).GetNumPoints(); ++k) {
                const ZVCoord& p = t.GetLeader(i).GetPoint(k);
                v.insert(v.end(), {p.x(), p.y(), p.z()});
            }
        return v;
    };
    // Measured with the stroked fonts (without them every value has one width), given up after.
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    struct Fonts {
        ~Fonts() { ZVFontManager::Terminate(); }
    } fonts;
    bool led = false;
    for (int leader = 0; leader < 6; ++leader) {
        SCOPED_TRACE(leader);
        ZVGeoTol* t = Symbol();
        ZVGeoTolSheetModel model(*t, false);
        model.SetLeader(leader);
        ASSERT_TRUE(model.SetSymbol(0, 9));
        ASSERT_TRUE(model.SetState(1, 1));
        ASSERT_EQ(t->GetNumFrames(), 2u);
        model.SetTolerance(1, "0.1", "");
        // Started right of the frame, a leader meets the rows' right side, which the width moves.
        (void)t->SetLocation(0, store().create<ZVLocation>(ZVCoord(30, 2, 0), nullptr, nullptr));
        const FeatureControlFrame first = Frame(*t, 0);
        const std::vector<double> narrow = layout(*t);
        model.SetTolerance(1, "0.123456789", "");
        ASSERT_EQ(t->GetNumFrames(), 2u);
        EXPECT_TRUE(Frame(*t, 0).SameContent(first));
        EXPECT_EQ(Frame(*t, 1).GetTolerance(), "0.123456789");
        const std::vector<double> wide = layout(*t);
        EXPECT_NE(wide, narrow) << "the longer value widens the box";
        t->BuildLeaders();
        EXPECT_EQ(layout(*t), wide) << "laid out for the rows as they are";
        led = led || t->GetNumLeaders() > 0;
    }
    EXPECT_TRUE(led) << "some leader drawn";
}

// The note under the frame is the between texts or the other text; orientation and arrows wait
// for the leader they belong to. Placing keeps all of them for the next placing; editing starts
// from the symbol's own.
TEST_F(GeoTolSheetModel, TheOptionsReachTheSymbolAndTheNextPlacing) {
    ZVGeoTol* t = Symbol();
    {
        ZVGeoTolSheetModel model(*t, false);
        model.SetAllAround(true);
        model.SetBetween(true, "X", "Y");
        std::string from, to;
        t->GetBetween(from, to);
        EXPECT_EQ(from + "|" + to, "X|Y");
        model.SetOtherText("2X");
        t->GetBetween(from, to);
        EXPECT_EQ(from + "|" + to, "X|Y") << "the other text waits while between is on";
        model.SetBetween(false, "X", "Y");
        t->GetBetween(from, to);
        EXPECT_EQ(from + "|" + to, "2X|");
        EXPECT_TRUE(t->IsAllAround());

        model.SetLeader(0);
        model.SetOrientation(1);
        model.SetArrows(2);
        EXPECT_EQ(t->GetArrowDirection(), 0) << "no arrows on an elbow leader";
        EXPECT_FALSE(model.OrientationOffered());
        model.SetLeader(4);
        EXPECT_TRUE(model.OrientationOffered());
        EXPECT_EQ(t->GetLeaderType(), 6);
        EXPECT_EQ(t->GetOrientation(), 1);
        EXPECT_EQ(t->GetArrowDirection(), 2);
        model.SetFilled(false);
        model.Store();
    }
    ZVGeoTol* next = Symbol();
    ZVGeoTolSheetModel again(*next, false);
    const ZVGeoTolSheetModel::Options& o = again.GetOptions();
    EXPECT_TRUE(o.allAround);
    EXPECT_FALSE(o.between);
    EXPECT_EQ(o.first + "|" + o.second + "|" + o.other, "X|Y|2X");
    EXPECT_FALSE(o.filled);
    EXPECT_EQ(o.orientation, 1);
    EXPECT_EQ(o.arrows, 2);
    EXPECT_TRUE(next->IsAllAround());
    std::string from, to;
    next->GetBetween(from, to);
    EXPECT_EQ(from, "2X");
    EXPECT_EQ(next->GetOrientation(), 1) << "the stored leader is the two-point one";

    ZVGeoTol* placed = Symbol();
    placed->SetBetween("P", "Q");
    ZVGeoTolSheetModel edited(*placed, true);
    EXPECT_TRUE(edited.GetOptions().between);
    EXPECT_EQ(edited.GetOptions().first + edited.GetOptions().second, "PQ");
    EXPECT_FALSE(edited.GetOptions().allAround);
}

}  // namespace
