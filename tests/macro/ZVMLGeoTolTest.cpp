// Geometric tolerances exported as a macro and replayed into a new part come back the same (rows,
// datum letters, labels with quotes, settings, leaders, the level), and a GEOTOL statement that
// cannot be carried out stops the run with file, line and reason, leaving the tolerance as it was.
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartDump.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ZVSSymbol;

// Runs geometric tolerances through the macro language and checks what arrives in a part. Build
// fills one part through the C++ interface, the exporter writes its tolerances to a macro, and an
// interpreter replays that macro into a second, empty part, where the two lists are compared pair
// by pair. A second test runs a short script with one bad last statement per case, and a third
// replays an example macro and measures where its leaders and witness lines end. Script variables
// are shared state outside the parts, so they are cleared around each test and again before each
// bad statement.
class GeoTolRoundTripTest : public ZVHeadlessFixture {
protected:
    void SetUp() override { ZVMLVars::ClearAllVariables(nullptr); }
    // This runs before the fixture's members are destroyed, so the variables are emptied while the
    // parts their handles may refer to still exist.
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    // Makes a tolerance in the original part and puts it on level_, so Build has to create the
    // level before the first call. The caller gets a borrowed pointer.
    ZVGeoTol* Tolerance(const ZVMatrix& m) {
        ZVTextAttrib a;
        original_.HandleTextAttrib(a, nullptr, true);
        // The overrides follow HandleTextAttrib, which works on the same struct, so they have the
        // last word.
        a.entity.basic.colour = 12;
        a.entity.basic.pen = 3;
        a.height = 2.5;
        a.arrowHeight = 2.5;
        // The font name holds quotes and a backslash, which the macro text has to escape for the
        // name to come back unchanged.
        a.font = "Mono \"B\"\\x";
        auto* t = original_.GetGDoc().create<ZVGeoTol>(nullptr, a, 0.5, 0.25, m, nullptr);
        level_->add_entity(t);
        return t;
    }

    // Fills the original part with one tolerance per kind of leader layout under test. It must
    // stay a void function because of the ASSERT macros, which return from Build alone and not
    // from the test calling it.
    void Build() {
        ZVStore& store = original_.GetGDoc();
        level_ = store.create<ZVLevel>(nullptr, "Tolerances \"A\"", 4, true, true, true);
        original_.GetDatabase()->AddLevel(level_);

        // Two composite rows with letters, labels, all around and a string of elbows.
        ZVGeoTol* composite = Tolerance(ZVMatrix());
        FeatureControlFrame first(1, TruePosition, Diameter, "0.1 \"x\"", MMC, false, false, false, false,
                                  false, false);
        ASSERT_EQ(first.AddDatum(DatumRef(nullptr, "A", MMC, nullptr, nullptr, 0), -1), 0);
        // The label holds a real line break. Written raw into a quoted argument it would split the
        // statement over two lines, so this datum checks that the break is escaped.
        ASSERT_EQ(first.AddDatum(DatumRef(nullptr, "B", 0, nullptr, "C\nD", LMC), -1), 0);
        // Switches on four flags that the first row leaves off, so a flag dropped or swapped in
        // the export shows up as a difference between the rows.
        FeatureControlFrame second(2, TruePosition, 0, "0.05", 0, true, true, false, true, false, true);
        second.SetProjectedValue("12");
        second.SetMaximum("0.2");
        ASSERT_EQ(second.AddDatum(DatumRef(nullptr, "A", 0, nullptr, nullptr, 0), -1), 0);
        ASSERT_EQ(composite->AddFrame(first, -1), 0);
        ASSERT_EQ(composite->AddFrame(second, -1), 0);
        composite->SetStandard(1);
        composite->SetAllAround(true);
        // One label has quotes and the other a backslash, so each escape is tried in a pair whose
        // order also matters.
        composite->SetBetween("X \"1\"", "Y\\2");
        ASSERT_EQ(composite->SetLeaderType(4), 0);
        // The current count is used as the index, so the two points go in one after the other, y =
        // -3 before y = -9. Their order decides the order of the leader points compared later.
        for (const double y : {-3.0, -9.0})
            composite->SetLocation(composite->GetNumLocations(),
                                   store.create<ZVLocation>(ZVCoord(-20, y, 0), nullptr, nullptr));

        // A boundary tolerance with the default leader, turned and moved.
        ZVMatrix turned;
        // A shift by 40 and 10 makes the tolerance's own coordinates differ from world
        // coordinates; with identity matrices alone, a lost placement would go unnoticed.
        turned.Translate(ZVCoord(40, 10, 0));
        ZVGeoTol* boundary = Tolerance(turned);
        boundary->SetNumFrames(2);
        boundary->SetBoundary(true);
        boundary->BuildLeaders();

        // A horizontal witness line and a linear layout between two features, from fixed points.
        ZVGeoTol* line = Tolerance(ZVMatrix());
        line->SetNumFrames(1);
        ASSERT_EQ(line->SetLeaderType(5), 0);
        line->SetLocation(0, store.create<ZVLocation>(ZVCoord(30, 2, 0), nullptr, nullptr));
        ZVGeoTol* linear = Tolerance(ZVMatrix());
        linear->SetNumFrames(1);
        ASSERT_EQ(linear->SetLeaderType(6), 0);
        linear->SetOrientation(1);
        // Both locations are appended before BuildLeaders, which needs them to lay out the
        // leaders.
        linear->AppendLocation(store.create<ZVLocation>(ZVCoord(-30, -10, 0), nullptr, nullptr));
        linear->AppendLocation(store.create<ZVLocation>(ZVCoord(-12, -20, 0), nullptr, nullptr));
        linear->BuildLeaders();

        // Arrows across a circle.
        ZVGeoTol* circular = Tolerance(ZVMatrix());
        circular->SetNumFrames(1);
        // The type is set before the arc: the macro statement for an arc is refused on a tolerance
        // whose leaders are not circular, as one of the bad statements below shows.
        ASSERT_EQ(circular->SetLeaderType(7), 0);
        circular->SetCircularLeaders(ZVCoord(-30, -30, 0), 8);

        // One row without leaders.
        ZVGeoTol* plain = Tolerance(ZVMatrix());
        // Covers the empty ends of the comparison: no datums and no leader setup. It also sets the
        // fifth flag, which neither composite row uses.
        ASSERT_EQ(
            plain->AddFrame(
                FeatureControlFrame(0, Flatness, 0, "0.01", 0, false, false, false, false, true, false), -1),
            0);
        original_.NoteState();
    }

    // Walks the whole database, starting from null, and keeps only the tolerances, so levels,
    // locations and lines do not count. The result follows database order, which is what lets the
    // tests pair entries by index. The pointers are borrowed and valid only while the part lives.
    static std::vector<ZVGeoTol*> Tolerances(const ZVPartDoc& part) {
        std::vector<ZVGeoTol*> all;
        const ZVDatabase* db = part.GetDatabase();
        for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e))
            if (auto* t = dynamic_cast<ZVGeoTol*>(e)) all.push_back(t);
        return all;
    }

    ZVPartDoc original_;
    ZVPartDoc replayed_;
    // Null until Build has run; Tolerance dereferences it unchecked.
    ZVLevel* level_ = nullptr;
};

TEST_F(GeoTolRoundTripTest, ExportedTolerancesReplayToTheSameModel) {
    Build();
    const std::vector<ZVGeoTol*> before = Tolerances(original_);
    const std::string path = dir / "tolerances.zml";
    // A vector of ZVGeoTol pointers does not convert to one of ZVEntity pointers, so a new one is
    // built from the range, converting each element.
    ASSERT_TRUE(ZVSelectionExport::Write(std::vector<ZVEntity*>(before.begin(), before.end()), path).ok());
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    // Compares the models as a whole; the getters below then name the exact property and tolerance
    // that differ.
    EXPECT_EQ(ZVPartDump::Model(original_), ZVPartDump::Model(replayed_));
    const std::vector<ZVGeoTol*> after = Tolerances(replayed_);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("tolerance " + std::to_string(i));
        const ZVGeoTol& a = *before[i];
        const ZVGeoTol& b = *after[i];
        EXPECT_EQ(a.GetStandard(), b.GetStandard());
        EXPECT_EQ(a.IsBoundary(), b.IsBoundary());
        EXPECT_EQ(a.IsAllAround(), b.IsAllAround());
        std::string af, at, bf, bt;
        a.GetBetween(af, at);
        b.GetBetween(bf, bt);
        EXPECT_EQ(af, bf);
        EXPECT_EQ(at, bt);
        // The font comes back as a C string, so its characters are compared and not the two
        // addresses.
        EXPECT_STREQ(a.GetFont(), b.GetFont());
        // Exact equality is fair here because a height of 2.5 has an exact binary form and
        // survives being written as decimal text.
        EXPECT_EQ(a.GetHeight(), b.GetHeight());
        EXPECT_EQ(a.GetWitnessGap(), b.GetWitnessGap());
        EXPECT_EQ(a.GetArrowGap(), b.GetArrowGap());
        EXPECT_EQ(a.GetLeaderType(), b.GetLeaderType());
        // The counts are asserted, not merely expected, because the loop indexes b's rows with a's
        // count. The same holds for datums, leaders and points below.
        ASSERT_EQ(a.GetNumFrames(), b.GetNumFrames());
        for (unsigned r = 0; r < a.GetNumFrames(); ++r) {
            const FeatureControlFrame& x = a.GetFrames()[r];
            const FeatureControlFrame& y = b.GetFrames()[r];
            EXPECT_EQ(x.GetFrameType(), y.GetFrameType());
            EXPECT_EQ(x.GetSymbolType(), y.GetSymbolType());
            EXPECT_EQ(x.GetToleranceModifier(), y.GetToleranceModifier());
            EXPECT_EQ(x.GetTolerance(), y.GetTolerance());
            EXPECT_EQ(x.GetMaterialCondition(), y.GetMaterialCondition());
            EXPECT_EQ(x.GetMaximum(), y.GetMaximum());
            EXPECT_EQ(x.IsProjected(), y.IsProjected());
            EXPECT_EQ(x.GetProjectedValue(), y.GetProjectedValue());
            EXPECT_EQ(x.IsStatistical(), y.IsStatistical());
            EXPECT_EQ(x.IsTangentPlane(), y.IsTangentPlane());
            EXPECT_EQ(x.IsEnvelope(), y.IsEnvelope());
            EXPECT_EQ(x.IsReciprocity(), y.IsReciprocity());
            ASSERT_EQ(x.GetNumDatums(), y.GetNumDatums());
            for (unsigned d = 0; d < x.GetNumDatums(); ++d)
                EXPECT_EQ(x.GetDatums()[d].GetDatumText(), y.GetDatums()[d].GetDatumText()) << d;
        }
        ASSERT_EQ(a.GetNumLeaders(), b.GetNumLeaders());
        for (unsigned long l = 0; l < a.GetNumLeaders(); ++l) {
            ASSERT_EQ(a.GetLeader(l).GetNumPoints(), b.GetLeader(l).GetNumPoints());
            for (unsigned p = 0; p < a.GetLeader(l).GetNumPoints(); ++p) {
                // ToWorld changes its argument in place, so it works on copies. Comparing in world
                // space also covers each tolerance's placement, with a small allowance for
                // rounding.
                ZVCoord pa = a.GetLeader(l).GetPoint(p), pb = b.GetLeader(l).GetPoint(p);
                a.ToWorld(pa);
                b.ToWorld(pb);
                EXPECT_NEAR((pa - pb).Magnitude(), 0.0, 1e-9) << l << "/" << p;
            }
        }
        EXPECT_EQ(a.GetNumWitnesses(), b.GetNumWitnesses());
        EXPECT_EQ(a.GetRefArc(), b.GetRefArc());
    }
}

TEST_F(GeoTolRoundTripTest, ABadStatementStopsAtItsLineAndLeavesTheToleranceAsItWas) {
    // These three lines give every case the same start: a tolerance with two rows, the first
    // reading 0.1. Expected reasons such as "it has 2" depend on that row count.
    const std::string head =
        "HENTITY h\nGEOTOL h, 2\n"
        "SETGEOTOLFRAME h, 1, 0, 33, 1, \"0.1\", 0, \"\", 0, \"\", 0, 0, 0, 0, 0\n";
    // Each statement is appended to head and only its last line may fail; lines before it just
    // prepare handles or arrays. The reason needs to be only part of the message. For example, row
    // 1 has no datums yet, so asking for compartment 2 is answered with "compartment 1 to 1
    // expected".
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
    } cases[] = {
        {"a row the tolerance lacks",
         "SETGEOTOLFRAME h, 3, 0, 33, 1, \"0.1\", 0, \"\", 0, \"\", 0, 0, 0, 0, 0\n",
         "SETGEOTOLFRAME, argument 2: the tolerance has no row 3 (it has 2)"},
        {"a symbol out of range", "SETGEOTOLFRAME h, 1, 0, 47, 1, \"0.2\", 0, \"\", 0, \"\", 0, 0, 0, 0, 0\n",
         "a characteristic symbol 33 to 46 expected"},
        {"a text where a number goes",
         "SETGEOTOLFRAME h, 1, \"one\", 33, 1, \"0.2\", 0, \"\", 0, \"\", 0, 0, 0, 0, 0\n",
         "SETGEOTOLFRAME, argument 3: a number expected, not a text"},
        {"a fifth compartment", "SETGEOTOLFRAMEDATUM h, 1, 2, , \"A\", 0, , \"\", 0\n",
         "compartment 1 to 1 expected"},
        {"a condition out of range", "SETGEOTOLFRAMEDATUM h, 1, 1, , \"A\", 27, , \"\", 0\n",
         "a material condition 0 or 24 to 26 expected"},
        {"an empty letter", "SETGEOTOLFRAMEDATUM h, 1, 1, , \"\", 0, , \"\", 0\n", "a datum letter expected"},
        {"leader type 2", "SETGEOTOLLEADERS h, 2, 0, 0\n", "leader type 2 is not used"},
        {"rows other than the tolerance's",
         "SETGEOTOL h, 3, 0, 0, 0, , \"\", \"\", 1, 1, 2, 1, 0.5, 0.5, \"\"\n", "the tolerance has 2 rows"},
        {"a zero height", "SETGEOTOL h, 2, 0, 0, 0, , \"\", \"\", 1, 1, 0, 1, 0.5, 0.5, \"\"\n",
         "the text height must be positive"},
        {"a location of another kind", "HLOCATION p\nLOCATION p, 1, 0, 0, 0\n", "location kind 0"},
        {"a leader from no location", "HLOCATION p\nADDGEOTOLLDR h, p\n", "p refers to no location"},
        {"an arc array too short", "DOUBLE arc[4]\nSETGEOTOLREFARC h, arc\n", "5 arc values expected"},
        {"an arc without circular leaders", "DOUBLE arc[5]\narc[2] = 3\nSETGEOTOLREFARC h, arc\n",
         "the tolerance's leaders are not circular"},
        {"a handle of a line", "HENTITY l\nLINE 0, 0, 0, 1, 1, 0\nLASTENT l\nSETGEOTOLLEADERS l, 1\n",
         "l refers to no geometric tolerance"},
        // The feature control frame command's shorter forms.
        {"a letter in both of its fields", "SETGEOTOLFRAMEDATUM h, 1, 1, \"A\", \"B\", 0, , , 0\n",
         "the letter is given twice"},
        {"a single between label beside a pair", "SETGEOTOL h, , 0, 0, 0, \"X\", \"Y\", \n",
         "a single between label goes without a pair"},
        {"a settings line of neither length", "SETGEOTOL h, , 0, 0, 0, , , , 1\n", "needs 8 or 15 arguments"},
        {"a position that is no location", "HENTITY g\nHLOCATION p\nGEOTOL g, 1, , , , p\n", "p refers to no location"},
        {"a leader from the tolerance itself", "ADDGEOTOLLDR h, h\n", "cannot lead to itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case declares h again, and values left from the previous round would belong to a
        // part that is already destroyed.
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const std::string text = head + c.statement;
        const ZVStatus st = interpreter.RunText(text, "tol.zvm");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
        // Every script line ends in a line break, so their number is also the number of the last
        // line. A one-line statement after the three of head must be reported as "tol.zvm:4: ",
        // and the three-line arc case as "tol.zvm:6: ".
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(st.error().message.rfind("tol.zvm:" + std::to_string(lines) + ": ", 0), 0u)
            << st.error().message;
        const std::vector<ZVGeoTol*> left = Tolerances(part);
        // Exactly one tolerance also shows that the refused GEOTOL g statement left no half-made
        // second one behind.
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(left[0]->GetNumFrames(), 2u);
        // Most bad row statements carry 0.2, so a statement that wrote its value before failing
        // would be seen here.
        EXPECT_EQ(left[0]->GetFrames()[0].GetTolerance(), "0.1");
        EXPECT_EQ(left[0]->GetFrames()[0].GetNumDatums(), 0u);
        EXPECT_EQ(left[0]->GetLeaderType(), 0);
    }
}

TEST_F(GeoTolRoundTripTest, TheExampleLaysItsTolerancesOnThePlate) {
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(std::string(ZV_EXAMPLES) + "/geometric-tolerances.zml");
    ASSERT_TRUE(run.ok()) << run.error().message;
    const std::vector<ZVGeoTol*> made = Tolerances(replayed_);
    // The checks below go by index, so they rely on the order in which the example creates its
    // tolerances.
    ASSERT_EQ(made.size(), 3u);
    // Takes the point by value because ToWorld overwrites it, and hands back the converted copy.
    const auto world = [](const ZVGeoTol& t, ZVCoord p) {
        t.ToWorld(p);
        return p;
    };
    // The elbow leader ends on the small hole's rim; the arrows stand across the bore.
    ASSERT_EQ(made[0]->GetLeaderType(), 1);
    EXPECT_NEAR((world(*made[0], made[0]->GetLeader(0).GetTip()) - ZVCoord(26, 34, 0)).Magnitude(), 0, 1e-9);
    EXPECT_EQ(made[0]->GetFrames()[0].GetNumDatums(), 3u);
    ASSERT_EQ(made[1]->GetLeaderType(), 6);
    ASSERT_EQ(made[1]->GetNumWitnesses(), 2);
    EXPECT_NEAR((world(*made[1], made[1]->GetWitness(1).GetPoint(0)) - ZVCoord(120, 0, 0)).Magnitude(), 0,
                1e-9);
    ASSERT_EQ(made[2]->GetLeaderType(), 7);
    // Measures distance only: both tips must lie 12 from the centre (80, 30), in whatever
    // direction. A tip at (92, 30) would pass.
    for (unsigned long l = 0; l < 2; ++l)
        EXPECT_NEAR((world(*made[2], made[2]->GetLeader(l).GetTip()) - ZVCoord(80, 30, 0)).Magnitude(), 12,
                    1e-9);
}

}  // namespace
