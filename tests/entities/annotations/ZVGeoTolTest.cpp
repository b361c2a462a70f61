// Geometric tolerances: the text box, the rows as drawn under each drafting standard, the leader
// type and orientation rules, copies, datum letters reaching the frames that name them, the
// partial redraw of a changed group, the stream (damaged data refused) and the GEOTOL statements.
#include "display/ZVFontManager.h"
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVStdioFile.h"
#include "tests/entities/annotations/ZVGdtFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {

using namespace ZVSSymbol;

class ZVGeoTolTest : public ZVGdtTestFixture {
protected:
    // The row's width as the tolerance measures it under `standard`.
    double Width(const FeatureControlFrame& row, unsigned char standard) {
        ZVGeoTol* t = Tolerance();
        t->SetStandard(standard);
        EXPECT_EQ(t->AddFrame(row, -1), 0);
        return t->GetFrames()[0].GetWidth();
    }
    static FeatureControlFrame Conditioned(ZVSSymbolType condition, bool envelope = false) {
        return FeatureControlFrame(ZVGdt::SingleRow, TruePosition, 0, "0.1", condition, false, false, false,
                                   false, envelope, false);
    }
    static FeatureControlFrame WithDatum(ZVSSymbolType condition) {
        FeatureControlFrame row = Conditioned(0);
        EXPECT_EQ(row.AddDatum(DatumRef(nullptr, "A", condition, nullptr, nullptr, 0), -1), 0);
        return row;
    }
};

TEST_F(ZVGeoTolTest, TheTextBoxHoldsTheRowsTheBoundaryBlockAndTheBetweenLine) {
    struct Case {
        int rows;
        bool boundary;
        const char* between;
        double height;
    } cases[] = {
        {0, false, "", 0},     {0, true, "", 6.5 * h},   {0, false, "X", 1.5 * h},
        {2, false, "", 4 * h}, {3, false, "X", 7.5 * h}, {2, true, "X", 8 * h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + (c.boundary ? " boundary " : " ") + c.between);
        ZVGeoTol* t = Tolerance();
        t->SetBoundary(c.boundary);
        t->SetBetween(c.between, "");
        for (int i = 0; i < c.rows; ++i) ASSERT_EQ(t->AddFrame(Row(), -1), 0);
        ZVCoord ul, ur, ll, lr;
        t->GetTextBox(ul, ur, ll, lr);
        EXPECT_EQ(ul, ZVCoord(0, 0, 0));
        EXPECT_DOUBLE_EQ(-lr.y(), c.height);
        if (c.rows == 0)
            EXPECT_EQ(lr.x(), 0.0);
        else
            EXPECT_GT(lr.x(), 0.0);
    }
}

TEST_F(ZVGeoTolTest, BoundaryRowsStandAnHeightApartWithTheWordUnderThem) {
    ZVGeoTol* t = Tolerance();
    t->SetBoundary(true);
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    ASSERT_EQ(t->AddToHDB(false), 0);
    EXPECT_DOUBLE_EQ(MaxY(Points(t, "Frame1")), 0.0);
    EXPECT_DOUBLE_EQ(MinY(Points(t, "Frame1")), -2 * h);
    EXPECT_DOUBLE_EQ(MaxY(Points(t, "Frame2")), -3 * h) << "2h row and the gap of h";
    EXPECT_DOUBLE_EQ(MinY(Points(t, "Frame2")), -5 * h);
    EXPECT_TRUE(Points(t, "Frame3").empty());
    const std::vector<ZVGPoint> word = TextPoints(t, "Other");
    ASSERT_FALSE(word.empty()) << "BOUNDARY";
    EXPECT_NEAR(MinY(word), -6.25 * h, 1e-6) << "standing on its line";
    EXPECT_LT(MaxY(word), -5 * h);
}

TEST_F(ZVGeoTolTest, LeaderTypesAndOrientationsFollowTheirRules) {
    struct Case {
        unsigned char type;
        int result;
        unsigned char orientation;  // after, from orientation 2
        bool boundary;              // after, from boundary on
    } cases[] = {
        {2, 29, 2, true},  // refused: nothing changes
        {1, 0, 2, true},   // the current type: nothing changes
        {6, 0, 0, false}, {3, 0, 0, false}, {4, 0, 2, false}, {0, 0, 2, false}, {7, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        ZVGeoTol* t = Tolerance();
        t->SetBoundary(true);
        ASSERT_EQ(t->GetLeaderType(), 1) << "boundary forces the single elbow";
        t->SetOrientation(2);
        EXPECT_EQ(t->SetLeaderType(c.type), c.result);
        EXPECT_EQ(t->GetLeaderType(), c.result == 0 ? c.type : 1);
        EXPECT_EQ(t->GetOrientation(), c.orientation);
        EXPECT_EQ(t->IsBoundary(), c.boundary);
    }

    ZVGeoTol* t = Tolerance();
    t->SetOrientation(3);
    EXPECT_EQ(t->GetOrientation(), 0);
    t->SetStackingAlign(3);
    EXPECT_EQ(t->GetStackingAlign(), 3);
    EXPECT_EQ(t->GetOrientation(), 0) << "a stacking value is no orientation";
    t->SetStackingAlign(9);
    EXPECT_EQ(t->GetStackingAlign(), 0);
    t->SetArrowDirection(7);
    EXPECT_EQ(t->GetArrowDirection(), 0);
}

TEST_F(ZVGeoTolTest, ALeaderPastTheEndIsTheLast) {
    ZVGeoTol* t = Tolerance();
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    t->AppendLocation(store().create<ZVLocation>(ZVCoord(-10, -4, 0), nullptr, nullptr));
    t->AppendLocation(store().create<ZVLocation>(ZVCoord(-10, -12, 0), nullptr, nullptr));
    ASSERT_EQ(t->SetLeaderType(4), 0);
    ASSERT_EQ(t->GetNumLeaders(), 2u);
    EXPECT_EQ(t->GetLeader(5).GetPoints(), t->GetLeader(1).GetPoints());
    EXPECT_EQ(t->GetLeader(5).GetPoint(0), ZVCoord(-10, -12, 0));
}

TEST_F(ZVGeoTolTest, ACopyKeepsEverythingButItsChangeRecords) {
    ZVGeoTol* t = Tolerance();
    ASSERT_EQ(t->AddFrame(Row(ZVGdt::FirstOfTwo), -1), 0);
    ASSERT_EQ(t->AddFrame(Row(ZVGdt::LastOfTwo, TruePosition, "0.05"), -1), 0);
    t->SetBetween("X", "Y");
    t->SetAllAround(true);
    ASSERT_EQ(t->SetLeaderType(1), 0);
    t->SetRefArc(ZVRefArc(ZVCoord(1, 2, 0), 3, 0.5, 1.0));
    ASSERT_TRUE(t->LeadersChanged() && t->FramesChanged() && t->OtherChanged());

    const ZVGeoTol copy(*t);
    EXPECT_EQ(copy.GetRefArc(), t->GetRefArc());
    ASSERT_EQ(copy.GetNumFrames(), 2u);
    EXPECT_EQ(copy.GetFrames()[1].GetTolerance(), "0.05");
    std::string from, to;
    copy.GetBetween(from, to);
    EXPECT_EQ(from + to, "XY");
    EXPECT_TRUE(copy.IsAllAround());
    ASSERT_EQ(copy.GetNumLeaders(), 1u);
    EXPECT_EQ(copy.GetLeader(0), t->GetLeader(0));
    EXPECT_FALSE(copy.LeadersChanged() || copy.FramesChanged() || copy.OtherChanged());
    EXPECT_EQ(copy.GetLeadersCounter() + copy.GetFramesCounter() + copy.GetOtherCounter(), 0);
}

TEST_F(ZVGeoTolTest, RowsShowTheSymbolsTheirStandardAllows) {
    const double none0 = Width(Conditioned(0), 0);
    // Material condition RFS shows only under standard 1; no condition shows RFS there too.
    EXPECT_DOUBLE_EQ(Width(Conditioned(RFS), 0), none0);
    EXPECT_DOUBLE_EQ(Width(Conditioned(RFS), 2), none0);
    EXPECT_GT(Width(Conditioned(0), 1), none0);
    EXPECT_DOUBLE_EQ(Width(Conditioned(RFS), 1), Width(Conditioned(0), 1));
    EXPECT_GT(Width(Conditioned(MMC), 0), none0);
    // The envelope symbol only under standard 0.
    EXPECT_GT(Width(Conditioned(0, true), 0), none0);
    EXPECT_DOUBLE_EQ(Width(Conditioned(0, true), 1), Width(Conditioned(0), 1));
    EXPECT_DOUBLE_EQ(Width(Conditioned(0, true), 2), Width(Conditioned(0), 2));
    // An RFS letter shows its symbol under standards 0 and 1 only.
    EXPECT_GT(Width(WithDatum(RFS), 0), Width(WithDatum(0), 0));
    EXPECT_DOUBLE_EQ(Width(WithDatum(RFS), 2), Width(WithDatum(0), 2));
    // The maximum compartment: parallelism and perpendicularity only.
    FeatureControlFrame straight = Row(ZVGdt::SingleRow, Straightness),
                        parallel = Row(ZVGdt::SingleRow, Parallelism);
    const double plainStraight = Width(straight, 0), plainParallel = Width(parallel, 0);
    straight.SetMaximum("0.2");
    parallel.SetMaximum("0.2");
    EXPECT_DOUBLE_EQ(Width(straight, 0), plainStraight);
    EXPECT_GT(Width(parallel, 0), plainParallel);
}

// A standard chosen after the rows are in: the rows and the text box take the widths the new
// standard gives them, as rows added under it would have.
TEST_F(ZVGeoTolTest, ANewStandardMeasuresTheRowsAgain) {
    struct Case {
        const char* name;
        FeatureControlFrame row;
        unsigned char from, to;
    } cases[] = {
        {"RFS shown under 1", Conditioned(0), 0, 1},
        {"RFS gone under 2", Conditioned(0), 1, 2},
        {"envelope gone under 2", Conditioned(0, true), 0, 2},
        {"RFS letter gone under 2", WithDatum(RFS), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = Width(c.row, c.to);
        ZVGeoTol* t = Tolerance();
        t->SetStandard(c.from);
        ASSERT_EQ(t->AddFrame(c.row, -1), 0);
        ASSERT_NE(t->GetFrames()[0].GetWidth(), expected) << "the case changes the width";
        t->SetStandard(c.to);
        EXPECT_DOUBLE_EQ(t->GetFrames()[0].GetWidth(), expected);
        ZVCoord ul, ur, ll, lr;
        t->GetTextBox(ul, ur, ll, lr);
        EXPECT_DOUBLE_EQ(ur.x() - ul.x(), expected) << "the text box follows the row";
    }
}

TEST_F(ZVGeoTolTest, AProjectedRowUnderStandardOneEndsUnderItsZoneBox) {
    for (const unsigned char standard : {0, 1, 2}) {
        SCOPED_TRACE(int(standard));
        ZVGeoTol* t = Tolerance();
        t->SetStandard(standard);
        FeatureControlFrame row = Row();
        row.SetProjected(true);
        row.SetProjectedValue("12");
        ZVFontManager fm;
        ASSERT_TRUE(zv_symbol_font::Use(fm, *t));
        ZVBase::Segment open(Holder(), false);
        ZVCoord cursor;
        row.AddToHDB(*t, fm, ZVCoord(5, 1, 0), cursor);
        EXPECT_DOUBLE_EQ(cursor.y(), standard == 1 ? 1 - 4 * h : 1 - 2 * h);
        EXPECT_GT(cursor.x(), 5.0);
    }
}

TEST_F(ZVGeoTolTest, DatumCompartmentsAndTheirIndexes) {
    FeatureControlFrame row;
    const DatumRef a(nullptr, "A", 0, nullptr, nullptr, 0);
    EXPECT_EQ(row.AddDatum(a, 3), 29) << "index 3 is refused even on an empty row";
    EXPECT_EQ(row.AddDatum(a, 1), 29) << "past the count";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row.AddDatum(a, -1), 0);
    EXPECT_EQ(row.GetNumDatums(), 4u) << "-1 appends whatever the count";
    DatumRef out;
    EXPECT_EQ(row.GetDatum(out, 4), 29);
    EXPECT_EQ(row.SetDatum(a, 4), 29);

    // One entry without a second letter; a dash and the letter with one; conditions outside
    // 24..26 become 0.
    EXPECT_EQ(DatumRef(nullptr, "A", 7, nullptr, nullptr, 0).GetDatumText().GetNumEntries(), 1);
    EXPECT_EQ(DatumRef(nullptr, "A", 7, nullptr, nullptr, 0).GetFirstCondition(), 0);
    DatumRef compound(nullptr, "A", MMC, nullptr, "", LMC);
    EXPECT_EQ(compound.GetDatumText().GetNumEntries(), 3);
    compound.Update(nullptr);
    EXPECT_EQ(compound.GetDatumText().GetNumEntries(), 1) << "an empty second letter";
    EXPECT_EQ(compound.GetDatumText().GetSymbol(0), MMC);

    // The validating setters ignore what they do not take.
    FeatureControlFrame r = Row();
    r.SetSymbolType(47);
    r.SetToleranceModifier(6);
    r.SetMaterialCondition(27);
    EXPECT_EQ(r.GetSymbolType(), TruePosition);
    EXPECT_EQ(r.GetToleranceModifier(), Diameter);
    EXPECT_EQ(r.GetMaterialCondition(), 0);

    ZVGeoTol* t = Tolerance();
    EXPECT_EQ(t->AddFrame(Row(), 1), 29);
    EXPECT_EQ(t->SetFrame(Row(), 0), 29);
    EXPECT_EQ(t->AddFrame(Row(ZVGdt::SingleRow, Flatness), -1), 0);
    EXPECT_EQ(t->AddFrame(Row(ZVGdt::SingleRow, Straightness), 0), 0);
    EXPECT_EQ(t->GetFrames()[0].GetSymbolType(), Straightness) << "inserted before";
    t->SetNumFrames(4);
    EXPECT_EQ(t->GetNumFrames(), 2u);
    t->SetNumFrames(1);
    EXPECT_EQ(t->GetNumFrames(), 1u);
}

TEST_F(ZVGeoTolTest, ANewDatumLetterReachesTheFramesThatNameIt) {
    ZVDatum* a = Add(Datum("A"));
    ZVDatum* b = Add(Datum("B"));
    ZVGeoTol* t = Add(Tolerance());
    FeatureControlFrame row = Row();
    ASSERT_EQ(row.AddDatum(DatumRef(a, "ignored", MMC, nullptr, nullptr, 0), -1), 0);
    ASSERT_EQ(row.AddDatum(DatumRef(a, nullptr, 0, b, nullptr, LMC), -1), 0);
    ASSERT_EQ(t->AddFrame(row, -1), 0);
    const double before = t->GetFrames()[0].GetWidth();
    EXPECT_STREQ(t->GetFrames()[0].GetDatums()[0].GetDatumText().GetText(0), "A");

    a->SetText("DD");
    b->SetText("E");
    const FeatureControlFrame& now = t->GetFrames()[0];
    EXPECT_STREQ(now.GetDatums()[0].GetDatumText().GetText(0), "DD");
    EXPECT_EQ(now.GetDatums()[0].GetDatumText().GetSymbol(0), MMC);
    EXPECT_STREQ(now.GetDatums()[1].GetDatumText().GetText(0), "DD");
    EXPECT_STREQ(now.GetDatums()[1].GetDatumText().GetText(2), "E");
    EXPECT_EQ(now.GetDatums()[1].GetDatumText().GetSymbol(2), LMC);
    EXPECT_GT(now.GetWidth(), before) << "measured again";
}

TEST_F(ZVGeoTolTest, AChangeOfOneGroupRedrawsOnlyItsSegments) {
    ZVGeoTol* t = Tolerance();
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    ASSERT_EQ(t->SetLeaderType(1), 0);
    t->OnUpdate();
    ASSERT_EQ(t->AddToHDB(false), 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto keys = [&](const char* sub) {
        db.OpenSegmentByKey(t->GetSegmentKey(false));
        const ZVGKey key = db.FindSegment(sub);
        db.CloseSegment();
        std::vector<ZVGKey> out;
        for (const ZVGContent& c : db.ShowContents(key, "geometry", true)) out.push_back(c.key);
        return out;
    };
    const auto frame = keys("Frame1"), leaders = keys("Leaders");
    ASSERT_FALSE(frame.empty());
    ASSERT_FALSE(leaders.empty());

    t->SetBetween("X", "");
    t->OnUpdate();
    EXPECT_EQ(keys("Frame1"), frame);
    EXPECT_EQ(keys("Leaders"), leaders);
    EXPECT_FALSE(keys("Other").empty());

    // The elbow layout has no arrow direction: laid out again, its leaders are as they were, and
    // keep their segments.
    t->SetArrowDirection(1);
    EXPECT_TRUE(t->LeadersChanged());
    t->OnUpdate();
    EXPECT_EQ(keys("Frame1"), frame);
    EXPECT_EQ(keys("Leaders"), leaders);

    t->SetLocation(0, store().create<ZVLocation>(ZVCoord(-20, -8, 0), nullptr, nullptr));
    t->OnUpdate();
    EXPECT_EQ(keys("Frame1"), frame);
    EXPECT_NE(keys("Leaders"), leaders);
    EXPECT_FALSE(t->LeadersChanged() || t->FramesChanged() || t->OtherChanged());
}

TEST_F(ZVGeoTolTest, ARowSetAnewIsDrawnAgainAloneUnlessItMovesTheRowsUnderIt) {
    struct Case {
        unsigned row;           // the row set anew
        unsigned char standard;
        bool projected;         // the new row gains a projected zone (taller under standard 1)
        std::vector<bool> kept; // per row: its segment left as it was
        bool tallFirst = false; // the first row holds a projected zone throughout
    } cases[] = {
        {0, 0, false, {false, true, true}},
        {1, 0, false, {true, false, true}},
        {2, 2, true, {true, true, false}},
        {1, 1, true, {true, false, false}},
        {0, 1, true, {false, false, false}},
        {2, 1, false, {true, true, false}, true},
    };
    const unsigned char types[] = {ZVGdt::FirstOfThree, ZVGdt::MiddleOfThree, ZVGdt::LastOfThree};
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto rowKey = [&](const ZVGeoTol* t, unsigned row) {
        db.OpenSegmentByKey(t->GetSegmentKey(false));
        const ZVGKey key = db.FindSegment(("Frame" + std::to_string(row + 1)).c_str());
        db.CloseSegment();
        return key;
    };
    // What a row's segment draws, as a number that any edit below it changes.
    const auto drawing = [&](const ZVGeoTol* t, unsigned row) { return db.SubtreeGeneration(rowKey(t, row)); };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " standard " + std::to_string(c.standard) +
                     (c.projected ? " projected" : "") + (c.tallFirst ? " under a tall row" : ""));
        std::vector<FeatureControlFrame> rows;
        for (unsigned k = 0; k < 3; ++k) rows.push_back(Row(types[k], ZVSSymbol::TruePosition, "0.1"));
        rows[0].SetProjected(c.tallFirst);
        rows[0].SetProjectedValue(c.tallFirst ? "8" : "");
        const auto make = [&] {
            ZVGeoTol* t = Tolerance();
            t->SetStandard(c.standard);
            for (const FeatureControlFrame& r : rows) EXPECT_EQ(t->AddFrame(r, -1), 0);
            t->OnUpdate();
            EXPECT_EQ(t->AddToHDB(false), 0);
            return t;
        };
        ZVGeoTol* t = make();
        std::vector<uint64_t> before;
        for (unsigned k = 0; k < 3; ++k) before.push_back(drawing(t, k));

        FeatureControlFrame changed = Row(types[c.row], ZVSSymbol::TruePosition, "0.25");
        changed.SetProjected(c.projected);
        changed.SetProjectedValue(c.projected ? "12" : "");
        ASSERT_EQ(t->SetFrame(changed, c.row), 0);
        t->OnUpdate();
        rows[c.row] = changed;
        const ZVGeoTol* fresh = make();
        for (unsigned k = 0; k < 3; ++k) {
            SCOPED_TRACE("Frame" + std::to_string(k + 1));
            const std::string sub = "Frame" + std::to_string(k + 1);
            ASSERT_FALSE(Points(t, sub.c_str()).empty());
            EXPECT_EQ(drawing(t, k) == before[k], c.kept[k]);
            // Kept or drawn again, each row is what a whole drawing puts there.
            EXPECT_EQ(Points(t, sub.c_str()), Points(fresh, sub.c_str()));
            EXPECT_EQ(TextPoints(t, sub.c_str()), TextPoints(fresh, sub.c_str()));
        }
    }
}

TEST_F(ZVGeoTolTest, ARowDrawnAgainKeepsTheStringsThatComeAgainTheSameMovedToTheirPlace) {
    // One tolerance changed step by step; after each step its rows are what a whole drawing of the
    // same rows puts there (the strings kept placed as drawing them there places them), and the
    // strings kept are those shown again the same (-1: not counted, the letters decide).
    const auto withDatum = [](FeatureControlFrame f, const char* letter) {
        EXPECT_EQ(f.AddDatum(DatumRef(nullptr, letter, 0, nullptr, nullptr, 0), -1), 0);
        return f;
    };
    const FeatureControlFrame first = withDatum(Row(ZVGdt::FirstOfTwo, ZVSSymbol::TruePosition, "0.1"), "A");
    const FeatureControlFrame second = withDatum(Row(ZVGdt::LastOfTwo, ZVSSymbol::TruePosition, "0.05"), "B");
    struct Step {
        const char* what;
        std::function<void(ZVGeoTol&)> change;
        int kept;  // of the first row's strings (symbol, tolerance, datum, a projected zone's)
        bool sameLines = false;  // the first row's lines are where they were: each keeps its key
    };
    const auto set = [](FeatureControlFrame f, auto edit) {
        return [f, edit](ZVGeoTol& t) mutable {
            edit(f);
            EXPECT_EQ(t.SetFrame(f, 0), 0);
        };
    };
    const Step steps[] = {
        // The datum moves with the wider value and is kept, moved; the symbol stays.
        {"a wider tolerance", set(first, [](FeatureControlFrame& f) { f.SetTolerance("0.25"); }), 2},
        {"the same row set again", set(first, [](FeatureControlFrame& f) { f.SetTolerance("0.25"); }), 3, true},
        {"another letter", set(withDatum(Row(ZVGdt::FirstOfTwo, ZVSSymbol::TruePosition, "0.25"), "C"),
                               [](FeatureControlFrame&) {}), 2},
        {"the first value back", set(first, [](FeatureControlFrame&) {}), -1},
        {"a shorter tolerance with a mark", set(first, [](FeatureControlFrame& f) {
             f.SetTolerance("1");
             f.SetFreeState(true);
         }), 2},
        {"another symbol", set(first, [](FeatureControlFrame& f) { f.SetSymbolType(ZVSSymbol::Flatness); }), -1},
        {"a projected zone", set(first, [](FeatureControlFrame& f) {
             f.SetProjected(true);
             f.SetProjectedValue("12");
         }), -1},
        {"a slant", [](ZVGeoTol& t) { t.SetSlant(0.2); }, 0},
        {"a height", [](ZVGeoTol& t) { t.SetHeight(3.0); }, 0},
    };
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto rowKey = [&](const ZVGeoTol* t, unsigned row) {
        db.OpenSegmentByKey(t->GetSegmentKey(false));
        const ZVGKey key = db.FindSegment(("Frame" + std::to_string(row + 1)).c_str());
        db.CloseSegment();
        return key;
    };
    const auto strings = [&](const ZVGeoTol* t, unsigned row) {
        std::vector<ZVGKey> out;
        for (const ZVGContent& c : db.ShowContents(rowKey(t, row), "segment", false)) out.push_back(c.key);
        return out;
    };
    const auto lines = [&](const ZVGeoTol* t, unsigned row) {
        std::vector<ZVGKey> out;
        for (const ZVGContent& c : db.ShowContents(rowKey(t, row), "geometry", false)) out.push_back(c.key);
        return out;
    };
    // Each string's placing and outline (a symbol drawn from the library has none), in no
    // particular order.
    const auto outlines = [&](const ZVGeoTol* t, unsigned row) {
        std::vector<std::vector<double>> out;
        for (ZVGKey key : strings(t, row)) {
            std::vector<ZVGPoint> pts;
            std::vector<int> counts;
            (void)ZVFontManager::GetTextOutline(key, pts, counts);
            std::vector<double> o;
            const ZVGAttributes* a = db.Attributes(key);
            EXPECT_TRUE(a && a->modelling);
            if (a && a->modelling) o.assign(a->modelling->RowMajor().begin(), a->modelling->RowMajor().end());
            for (const ZVGPoint& p : pts) o.insert(o.end(), {double(p.x), double(p.y), double(p.z)});
            out.push_back(std::move(o));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    ZVGeoTol* t = Tolerance();
    ASSERT_EQ(t->AddFrame(first, -1), 0);
    ASSERT_EQ(t->AddFrame(second, -1), 0);
    t->SetStandard(1);
    t->OnUpdate();
    ASSERT_EQ(t->AddToHDB(false), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<ZVGKey> before = strings(t, 0);
        const std::vector<ZVGKey> linesBefore = lines(t, 0);
        ASSERT_GE(before.size(), 3u);
        step.change(*t);
        t->OnUpdate();
        ZVGeoTol* fresh = Tolerance();
        fresh->SetStandard(1);
        fresh->SetSlant(t->GetSlant());
        fresh->SetHeight(t->GetHeight());
        for (const FeatureControlFrame& f : t->GetFrames()) ASSERT_EQ(fresh->AddFrame(f, -1), 0);
        fresh->OnUpdate();
        ASSERT_EQ(fresh->AddToHDB(false), 0);
        for (unsigned k = 0; k < 2; ++k) {
            SCOPED_TRACE("Frame" + std::to_string(k + 1));
            const std::string sub = "Frame" + std::to_string(k + 1);
            EXPECT_EQ(Points(t, sub.c_str()), Points(fresh, sub.c_str()));
            EXPECT_EQ(outlines(t, k), outlines(fresh, k));
            EXPECT_EQ(strings(t, k).size(), strings(fresh, k).size());
        }
        const std::vector<ZVGKey> after = strings(t, 0);
        const auto kept = std::count_if(after.begin(), after.end(), [&](ZVGKey k) {
            return std::find(before.begin(), before.end(), k) != before.end();
        });
        if (step.kept >= 0) {
            EXPECT_EQ(kept, step.kept);
        }
        if (step.sameLines) {
            EXPECT_EQ(lines(t, 0), linesBefore);
        }
    }
}

TEST_F(ZVGeoTolTest, TheStreamKeepsEveryFieldAndRefusesDamagedData) {
    ZVDatum* linked = Add(Datum("B"));
    ZVGeoTol* t = Add(Tolerance());
    t->SetStandard(2);
    ASSERT_EQ(t->AddFrame(Row(ZVGdt::FirstOfTwo), -1), 0);
    FeatureControlFrame second = Row(ZVGdt::LastOfTwo, Parallelism, "0.02");
    second.SetMaximum("0.1");
    ASSERT_EQ(second.AddDatum(DatumRef(linked, nullptr, MMC, nullptr, "C", 0), -1), 0);
    ASSERT_EQ(t->AddFrame(second, -1), 0);
    t->SetBetween("P", "Q");
    t->SetAllAround(true);
    t->SetLocation(0, store().create<ZVLocation>(ZVCoord(-20, -8, 0), nullptr, nullptr));
    ASSERT_EQ(t->SetLeaderType(4), 0);
    t->SetRefArc(ZVRefArc(ZVCoord(1, 2, 3), 4, 0.5, 1.5));
    t->SetDatum(Datum("A"));
    ASSERT_NE(t->GetDatum(), nullptr);

    for (const g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVStore again;
        auto read = again.read(store().write({t, linked}, encoding));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVGeoTol* back = nullptr;
        for (GAtom* a : *read)
            if (auto* g = dynamic_cast<ZVGeoTol*>(a)) back = g;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetStandard(), 2);
        ASSERT_EQ(back->GetNumFrames(), 2u);
        const FeatureControlFrame& row = back->GetFrames()[1];
        EXPECT_EQ(row.GetMaximum(), "0.1");
        EXPECT_EQ(row.GetFrameType(), ZVGdt::LastOfTwo);
        EXPECT_DOUBLE_EQ(row.GetWidth(), t->GetFrames()[1].GetWidth());
        ASSERT_EQ(row.GetNumDatums(), 1u);
        ASSERT_NE(row.GetDatums()[0].GetFirstDatum(), nullptr);
        EXPECT_EQ(row.GetDatums()[0].GetFirstDatum()->GetText(), "B");
        EXPECT_STREQ(row.GetDatums()[0].GetDatumText().GetText(2), "C");
        ASSERT_NE(back->GetDatum(), nullptr);
        EXPECT_EQ(back->GetDatum()->GetText(), "A");
        EXPECT_EQ(back->GetLeaderType(), 4);
        ASSERT_EQ(back->GetNumLeaders(), t->GetNumLeaders());
        EXPECT_EQ(back->GetLeader(0), t->GetLeader(0));
        EXPECT_EQ(back->GetRefArc(), t->GetRefArc());
        std::string from, to;
        back->GetBetween(from, to);
        EXPECT_EQ(from + to, "PQ");
        EXPECT_TRUE(back->IsAllAround());
    }

    // Every cut of the file is refused; nothing is made of it.
    const std::string bytes = store().write({t, linked}, g_encoding::binary);
    for (std::size_t cut = bytes.size() / 2; cut < bytes.size(); cut += 7) {
        ZVStore again;
        auto read = again.read(std::string_view(bytes).substr(0, cut));
        EXPECT_FALSE(read.ok()) << cut;
    }
}

// A tolerance stored when texts were at their first version: the witness lines and leaders carry
// their colour and pen (and the arrows their style) one by one; the text takes them, inherited ones
// as 255, and each leader's points are set again so that what derives from them is rebuilt.
TEST_F(ZVGeoTolTest, AToleranceOfTheFirstTextVersionTakesItsComponentsColoursAndPens) {
    ZVGeoTol* source = Tolerance();
    ASSERT_EQ(source->AddFrame(Row(), -1), 0);
    source->SetBetween("P", "Q");
    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVText::Type, 1}, {&ZVGeoTol::Type, 1}};
    g_stream e(g_stream::file, g_encoding::binary, &store());
    e.set_stored_versions(&versions);
    source->ZVText::stream(e);
    ZVRefArc arc(ZVCoord(1, 2, 0), 3, 0, 1);
    unsigned char standard = 2;
    e << arc << standard;
    // colour, two dropped bytes, pen, colour inherited, two ignored flags, pen inherited
    const auto header = [&](std::uint8_t colour, std::uint8_t pen, bool colourInherited, bool penInherited) {
        std::uint8_t dropped = 0;
        bool ignored = false;
        e << colour << dropped << dropped << pen << colourInherited << ignored << ignored << penInherited;
    };
    bool displayed = true;
    std::uint32_t count = 1;
    e << count << displayed;
    header(6, 3, false, false);
    ZVWitness(g_array<ZVCoord>{{0, 0, 0}, {0, -5, 0}}).stream(e, false);
    e << count << displayed;
    header(7, 2, false, true);
    ZVWitness(g_array<ZVCoord>{{20, -10, 0}, {10, -10, 0}, {0, -1, 0}}, g_array<int>{0}).stream(e, false);
    header(4, 5, true, false);
    ZVCoord tip(20, -10, 0);
    std::uint8_t style = 6;
    double angle = 0.5, unused = 0;
    e << tip << displayed << style << angle << unused;
    ZVLocationSlots locations;
    bool boundary = false, allAround = true;
    std::string from = "P", to = "Q";
    g_ptr<ZVDatum> noDatum;
    std::uint8_t leaderType = 1, orientation = 0, arrowDirection = 0;
    double witnessGap = 0.5, arrowGap = 0.25;
    e << locations << boundary << allAround << from << to << noDatum << leaderType << orientation
      << arrowDirection << witnessGap << arrowGap;
    g_array<FeatureControlFrame> frames = source->GetFrames();
    frames.stream(e);

    ZVGeoTol old;
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(e.buffer().data()), e.buffer().size());
    in.set_stored_versions(&versions);
    old.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(old.GetWitnessColor(), 6);
    EXPECT_EQ(old.GetWitnessPen(), 3);
    EXPECT_EQ(old.GetLeaderColor(), 7);
    EXPECT_EQ(old.GetLeaderPen(), 255);
    EXPECT_EQ(old.GetArrowColor(), 255);
    EXPECT_EQ(old.GetArrowPen(), 5);
    EXPECT_EQ(old.GetArrowStyle(), 6);
    EXPECT_EQ(old.GetRefArc(), arc);
    EXPECT_EQ(old.GetStandard(), 2);
    ASSERT_EQ(old.GetNumLeaders(), 1u);
    const ZVLeader& leader = old.GetLeader(0);
    ASSERT_EQ(leader.GetNumPoints(), 3u);
    EXPECT_EQ(leader.GetPoint(0), tip);
    EXPECT_EQ(leader.GetBlanks(), g_array<int>{0});
    EXPECT_TRUE(old.IsAllAround());
    ASSERT_EQ(old.GetNumFrames(), 1u);
    EXPECT_EQ(old.GetFrames()[0].GetFrameType(), ZVGdt::SingleRow);
}

// The diagnostic browser shows the text's rows and then the arc of a circular leader layout.
TEST_F(ZVGeoTolTest, TheBrowserListsTheTextAndTheReferenceArc) {
    ZVGeoTol* t = Add(Tolerance());
    t->SetRefArc(ZVRefArc(ZVCoord(1, 2, 3), 4, 0.5, 1.5));
    ZVDoctorNode node;
    ASSERT_EQ(t->AddToTree(&node, -1), 0);
    const int top = node.Find("ZVGeoTol", -1);
    ASSERT_GE(top, 0);
    EXPECT_GE(node.Find("Font Name", top), 0) << "the text's rows";
    const int arc = node.Find("RefArc", top);
    ASSERT_GE(arc, 0);
    const int radius = node.Find("Radius", arc);
    ASSERT_GE(radius, 0);
    EXPECT_EQ(node.Rows()[radius].value, "4");
}

TEST_F(ZVGeoTolTest, TheExportWritesTheStatementsOfTheRowsLeadersAndLocations) {
    ZVGeoTol* t = Add(Tolerance());
    FeatureControlFrame row = Row();
    ASSERT_EQ(row.AddDatum(DatumRef(nullptr, "A\"1", MMC, nullptr, "B", 0), -1), 0);
    ASSERT_EQ(t->AddFrame(row, -1), 0);
    t->SetBetween("X", "Y");
    ZVLine* edge = Line(ZVCoord(-10, -4, 0), ZVCoord(-30, -4, 0));
    t->AppendLocation(store().create<ZVEndEntLoc>(E(edge), true, 1, nullptr, nullptr));
    ASSERT_EQ(t->SetLeaderType(1), 0);
    const std::string path = dir / "geotol.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(t->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    const std::size_t from = text.find("CLEAR Betw1");
    ASSERT_NE(from, std::string::npos) << text;
    EXPECT_EQ(text.substr(from),
              "CLEAR Betw1, Betw2\nSTRING $Betw1, $Betw2\n$Betw1 = \"X\"\n$Betw2 = \"Y\"\n"
              "CLEAR hGeotol\nHENTITY hGeotol\nGEOTOL hGeotol, 1, , , , , 9, " +
                  level->GetZVMLLevelName() +
                  "\n"
                  "SETGEOTOL hGeotol, 1, 0, 0, 0, , $Betw1, $Betw2, 255, 255, 2.0000000000, 1.0000000000, "
                  "0.5000000000, 0.2500000000, \"\"\n"
                  "SETGEOTOLFRAME hGeotol, 1, 0, 33, 1, \"0.1\", 0, \"\", 0, \"\", 0, 0, 0, 0, 0\n"
                  "SETGEOTOLFRAMEDATUM hGeotol, 1, 1, , \"A\\\"1\", 24, , \"B\", 0\n"
                  "SETGEOTOLLEADERS hGeotol, 1, 0, 0\n"
                  "CLEAR hGeotolLoc\nHLOCATION hGeotolLoc\n"
                  "LOCATION hGeotolLoc, 0, -10.0000000000, -4.0000000000, 0.0000000000\nADDGEOTOLLDR "
                  "hGeotol, hGeotolLoc\n\n");
}

TEST_F(ZVGeoTolTest, TheSheetsKeepWhatTheyChangedAsOneUndoStepOnlyAfterOK) {
    ZVGeoTol* t = Add(store().create<ZVGeoTol>(nullptr, Attrib(), 0.5, 0.25, ZVMatrix(), nullptr));
    ZVDatum* d =
        Add(store().create<ZVDatum>(nullptr, Attrib(), "A", std::uint8_t{0}, ZVMatrix(), nullptr, nullptr));
    doc.NoteState();
    // No sheet registered: nothing shown, nothing changed.
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(d->Edit(ZVCoord()), static_cast<Events>(13));

    static bool ok = false;
    ZVTextEdit::Register(ZVTextEdit::Sheet::GeometricTolerance, [](ZVEntity& e) {
        static_cast<ZVGeoTol&>(e).SetNumFrames(2);
        return ok;
    });
    ZVTextEdit::Register(ZVTextEdit::Sheet::Datum, [](ZVEntity& e) {
        static_cast<ZVDatum&>(e).SetText("B");
        return ok;
    });
    ok = false;
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(d->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(t->GetNumFrames(), 0u) << "cancelled: taken back";
    EXPECT_EQ(d->GetText(), "A");
    ok = true;
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(0));
    EXPECT_EQ(d->Edit(ZVCoord()), static_cast<Events>(0));
    ZVTextEdit::Register(ZVTextEdit::Sheet::GeometricTolerance, nullptr);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Datum, nullptr);
    EXPECT_EQ(t->GetNumFrames(), 2u);
    EXPECT_EQ(d->GetText(), "B");
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(d->GetText(), "A") << "one undo step each";
    EXPECT_EQ(t->GetNumFrames(), 2u);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(t->GetNumFrames(), 0u);
}

TEST_F(ZVGeoTolTest, AToleranceFollowingADatumStackedOnItEndsTheCycleByDroppingItsBase) {
    ZVGeoTol* t = Add(Tolerance());
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    ZVDatum* d = Add(Datum("A"));
    ASSERT_EQ(d->SetAttachment(3), 0);
    d->SetLeaderLoc(store().create<ZVEntityLoc>(E(t), nullptr, nullptr));
    // The tolerance follows the datum, which follows the tolerance.
    EXPECT_EQ(t->SetBaseLoc(store().create<ZVEntityLoc>(E(d), nullptr, nullptr)), 0);
    d->SetText("B");
    EXPECT_EQ(t->GetBaseLoc(), nullptr) << "the base location that closed the cycle is given up";
    EXPECT_FALSE(t->is_ghost());
    EXPECT_EQ(d->GetText(), "B");
}

TEST_F(ZVGeoTolTest, BeforeAnyFontIsListedTheFrameAndDatumBoxAreStillDrawn) {
    ZVFontManager::Terminate();
    ZVGeoTol* t = Tolerance();
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    ZVDatum* d = Datum("A");
    ASSERT_EQ(t->AddToHDB(false), 0);
    ASSERT_EQ(d->AddToHDB(false), 0);
    const std::vector<ZVGPoint> row = Points(t, "Frame1");
    ASSERT_FALSE(row.empty()) << "the compartments' lines";
    EXPECT_DOUBLE_EQ(MinY(row), -2 * h);
    EXPECT_DOUBLE_EQ(MinY(Points(d, "")), -2 * h) << "the datum's box";
}

TEST_F(ZVGeoTolTest, ACopiedToleranceOwnsCopiesOfItsDatumSymbolAndLocations) {
    ZVGeoTol* t = Add(Tolerance());
    ASSERT_EQ(t->AddFrame(Row(), -1), 0);
    ZVLine* edge = Line(ZVCoord(-20, -10, 0), ZVCoord(-30, -10, 0));
    ASSERT_EQ(t->SetLeaderType(1), 0);
    t->SetLocation(0, store().create<ZVEndEntLoc>(E(edge), true, 1, nullptr, nullptr));
    t->SetDatum(Datum("A"));
    ZVEntity* made = nullptr;
    t->DoCopyEntity(made);
    auto* copy = dynamic_cast<ZVGeoTol*>(made);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetDatum(), nullptr);
    EXPECT_NE(copy->GetDatum(), t->GetDatum());
    EXPECT_EQ(copy->GetDatum()->GetText(), "A");
    ASSERT_NE(copy->GetLocation(0), nullptr);
    EXPECT_NE(copy->GetLocation(0), t->GetLocation(0));
    EXPECT_EQ(copy->GetLeader(0), t->GetLeader(0));
    // The copy goes; the original keeps its datum symbol and location.
    g_forget(copy);
    ASSERT_NE(t->GetDatum(), nullptr);
    EXPECT_EQ(t->GetDatum()->GetText(), "A");
    EXPECT_NE(t->GetLocation(0), nullptr);
}

TEST_F(ZVGeoTolTest, AFileWhoseDatumCompartmentNamesAnotherKindOfObjectIsRefused) {
    ZVDatum* datum = Add(Datum("A"));
    ZVDatum* other = Add(Datum("Z"));
    ZVLine* line = Line(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    ZVGeoTol* t = Add(Tolerance());
    FeatureControlFrame row = Row();
    ASSERT_EQ(row.AddDatum(DatumRef(datum, nullptr, ZVSSymbol::MMC, nullptr, nullptr, 0), -1), 0);
    ASSERT_EQ(t->AddFrame(row, -1), 0);
    const std::string text = store().write({t, datum, other, line}, g_encoding::text);
    // The compartment's record: its first datum, no second one, the two conditions.
    const auto record = [](const GAtom* first) { return " " + std::to_string(first->serial()) + " 0 24 0 "; };
    const std::size_t at = text.find(record(datum));
    ASSERT_NE(at, std::string::npos) << text;

    std::string toDatum = text, toLine = text;
    toDatum.replace(at, record(datum).size(), record(other));
    toLine.replace(at, record(datum).size(), record(line));
    {
        ZVStore back;
        auto read = back.read(toDatum);
        ASSERT_TRUE(read.ok()) << read.error().message << "another datum symbol is a datum symbol";
    }
    ZVStore back;
    auto read = back.read(toLine);
    EXPECT_FALSE(read.ok()) << "a line is no datum symbol";
}

}  // namespace
