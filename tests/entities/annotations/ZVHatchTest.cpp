// Hatches: the built-in patterns and their names, regeneration from border lines (nested borders,
// an open border, a border that moves, the global switch), the setters that keep or refuse, the stored
// form with its old versions, burst and the XHATCH and HATCHEXTRA statements.
#include "entities/annotations/ZVHatch.h"

#include "entities/annotations/ZVSectionViewLink.h"

#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/graphics/ZVGAttributes.h"
#include "entities/planes/ZVDispView.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextEdit.h"
#include "modeller/ZVInterruptChecker.h"
#include "modeller/geometry/ZVModellerHatchRegions.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "platform/objstore/g_stream.h"
#include "entities/object/ZVNumberedValues.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVStdioFile.h"
#include "services/ZVSuppressErrors.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <bit>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Types = ZVHatch::Types;

// A section view that records what it is asked to do.
class HatchTestSectionView : public zv_stored<HatchTestSectionView, ZVEntity>, public ZVSectionViewLink {
public:
    static constexpr g_type_tag kStoredAs{"ZVTest", "HatchTestSectionView", "HV", 1};
    using zv_stored::zv_stored;
    std::string GetTypeString() const override { return "HatchTestSectionView"; }
    // The empty overrides only fill out the interface. A hatch that wrongly called one of them
    // would go unnoticed here, since just Move leaves a trace.
    void InsertPlane(int) override {}
    void DeletePlane(int) override {}
    void OnCuttingPlaneLineChanged() override {}
    void SetText2(const std::string&) override {}
    // Keeps the pick so that a test can compare it with what the hatch was given. The answer 0 is
    // the value that the hatch's own Move is then expected to give.
    Events Move(const ZVCoord& pick) override {
        moves.push_back(pick);
        return static_cast<Events>(0);
    }
    std::vector<ZVCoord> moves;
};

// Shared helpers for the hatch tests. Square makes borders, Hatch makes a hatch from them, and Row
// and Exported turn the result into values that can be compared directly.
class ZVHatchTest : public ZVPartTestFixture {
protected:
    // The four sides of the square, as lines on the level.
    std::vector<ZVLine*> Square(double x0, double y0, double x1, double y1) {
        // The order is bottom, right, top, left, and each side starts where the one before it
        // ends. Tests rely on it: they stretch a square to x = 6 through the end of [0], both ends
        // of [1] and the start of [2], and they open one by dropping or shortening [3].
        return {Line({x0, y0, 0}, {x1, y0, 0}), Line({x1, y0, 0}, {x1, y1, 0}),
                Line({x1, y1, 0}, {x0, y1, 0}), Line({x0, y1, 0}, {x0, y0, 0})};
    }
    // With the default angle of 0 the lines run along X on whole multiples of the spacing, counted
    // from y = 0 and not from the border. A square from 0 to 4 at spacing 1 therefore gives y = 1,
    // 2 and 3, because lines that lie along a border draw nothing. The name "mine" is expected
    // again by the storage and export tests.
    ZVHatch* Hatch(unsigned char pattern, double spacing, const std::vector<ZVLine*>& borders,
                   const Types& types = {}, double angle = 0.0) {
        // The hatch is created without borders. It gets its lines from SetBorderEntities below, so
        // callers can read them as soon as this helper returns.
        ZVHatch* h = Add(store().create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, pattern,
                                                 angle, spacing, types, false, std::string("mine")));
        zv_ptr_set<ZVEntity> set;
        for (ZVLine* l : borders) set.add(zv_ptr_base(l, kPtrStandard));
        h->SetBorderEntities(set);
        return h;
    }
    // The stretches of the solid lines on y = at, as (x1, x2), in order.
    static std::vector<std::pair<double, double>> Row(const ZVHatch& h, double at, unsigned char type = 1) {
        // GetLineData fills x1, y1, x2, y2. Only the start's y is compared, so this suits lines
        // that run along X. The pairs are sorted so that a test does not depend on the order in
        // which the stretches were generated.
        std::vector<std::pair<double, double>> row;
        for (unsigned long i = 0; i < h.GetNumRefLines(type); ++i) {
            double d[4];
            h.GetLineData(static_cast<int>(i), type, d);
            if (std::abs(d[1] - at) < 1e-6) row.emplace_back(d[0], d[2]);
        }
        std::sort(row.begin(), row.end());
        return row;
    }
    std::string Exported(ZVHatch* h) {
        const std::string path = dir / "hatch.zml";
        {
            // The file object's life ends with this block, before ReadFile opens the same path.
            // Reading while it is still open could miss text that has not been written out yet.
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            EXPECT_EQ(h->Export(&file, 0, 0), -1);
        }
        return ZVScratchFolder::ReadFile(path);
    }
};

TEST_F(ZVHatchTest, BuiltInPatternsAndTheirNames) {
    struct Case {
        unsigned char pattern;
        Types fromNumber;
        bool doubleHatch;
        bool defined;
    };
    // The two lookups differ on numbers without a built-in pattern. For 0 and 19
    // GetPatternFromNumber falls back to a plain solid sequence {1}, while GetHatchDefinition
    // answers false and leaves the sequence empty.
    const Case cases[] = {
        {0, {1}, false, false},          {1, {1}, false, true},   {2, {1, 1, 0}, false, true},
        {12, {1, 2, 1, 0}, false, true}, {15, {2}, false, true},  {17, {1, 2}, true, true},
        {18, {1, 1}, true, true},        {19, {1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern));
        // The outputs start with values that no case expects together, so a function that left
        // them alone would fail: {9, 9} matches no sequence, and true is wrong for the patterns
        // that are not double.
        Types types{9, 9};
        bool doubleHatch = true;
        ZVHatch::GetPatternFromNumber(c.pattern, types, doubleHatch);
        EXPECT_EQ(types, c.fromNumber);
        EXPECT_EQ(doubleHatch, c.doubleHatch);
        types = {9};
        EXPECT_EQ(ZVHatch::GetHatchDefinition(c.pattern, types, doubleHatch), c.defined);
        EXPECT_EQ(types.empty(), !c.defined);
    }

    auto catalog = std::make_unique<ZVLanguageCatalog>();
    // Text 935 holds the names separated by bars, and pattern n takes the n-th item with the
    // blanks around it removed. Pattern 2 thus reads " Second" or "Second " alike as "Second".
    catalog->Parse("[texts]\n935 =  First | Second|Third \n");
    host.texts = std::move(catalog);
    EXPECT_EQ(ZVHatch::BuiltInPatternName(2), "Second");
    EXPECT_EQ(ZVHatch::BuiltInPatternName(3), "Third");
    EXPECT_EQ(ZVHatch::BuiltInPatternName(4), "");  // the text has only three items
    EXPECT_EQ(ZVHatch::BuiltInPatternName(18), "");
    ZVHatch* h = Hatch(1, 1.0, Square(0, 0, 4, 4));
    // No name is passed, so the hatch takes the built-in one from the catalog and drops "mine".
    // Pattern 17 has no item in this short text, which leaves the name empty instead of keeping
    // "Third".
    EXPECT_EQ(h->SetPattern(3, {}), 0);
    EXPECT_EQ(h->GetPatternName(), "Third");
    EXPECT_EQ(h->SetPattern(17, {}), 0);
    EXPECT_EQ(h->GetPatternName(), "");
}

TEST_F(ZVHatchTest, VerifyListsPatternSpacingAndAngleAsNumberedValues) {
    auto catalog = std::make_unique<ZVLanguageCatalog>();
    std::ifstream in(ZV_HATCH_CATALOG, std::ios::binary);
    std::stringstream texts;
    texts << in.rdbuf();
    catalog->Parse(texts.str());
    host.texts = std::move(catalog);
    // The angle is given in radians. A sixth of pi is used because it reads as 30 degrees, so the
    // two angle entries checked below cannot be mistaken for one another.
    ZVHatch* h = Hatch(17, 0.5, Square(0, 0, 2, 2), {}, std::numbers::pi / 6);
    std::string text;
    // OnVerifyEntity takes the number by reference and moves it on past the values it lists.
    // Afterwards it is the next free number, so the last value written is at line - 1.
    int line = 1;
    ZVNumberedValues::Clear();
    ASSERT_EQ(h->OnVerifyEntity(text, line), 0);
    const std::size_t pattern = text.find("Pattern:"), spacing = text.find("Spacing:"),
                      angle = text.find("Angle:"), radians = text.find("Radians:");
    ASSERT_NE(pattern, std::string::npos) << text;
    EXPECT_LT(pattern, spacing);
    EXPECT_LT(spacing, angle);
    EXPECT_LT(angle, radians);
    EXPECT_EQ(text.find("[missing"), std::string::npos) << text;
    // The last four numbered values: the pattern, the spacing, the angle in degrees and in radians.
    ASSERT_GE(line, 5);
    // The check that line is at least 5 keeps line - 4 at 1 or more, so the conversion to unsigned
    // cannot wrap round.
    EXPECT_EQ(ZVNumberedValues::Get(static_cast<unsigned>(line - 4)), 17.0);
    EXPECT_EQ(ZVNumberedValues::Get(static_cast<unsigned>(line - 3)), 0.5);
    EXPECT_NEAR(ZVNumberedValues::Get(static_cast<unsigned>(line - 2)), 30.0, 1e-9);
    EXPECT_NEAR(ZVNumberedValues::Get(static_cast<unsigned>(line - 1)), std::numbers::pi / 6, 1e-12);
}

TEST_F(ZVHatchTest, NestedSquaresHatchTheRingAndTheInnermostSquare) {
    std::vector<ZVLine*> borders = Square(0, 0, 12, 12);
    for (ZVLine* l : Square(2, 2, 10, 10)) borders.push_back(l);
    for (ZVLine* l : Square(4, 4, 8, 8)) borders.push_back(l);
    ZVHatch* h = Hatch(1, 1.0, borders);
    // A line is drawn between the first and second crossing, the third and fourth, and so on. On y
    // = 5 the three squares are crossed at x = 0, 2, 4, 8, 10 and 12, which pairs up as 0 to 2, 4
    // to 8 and 10 to 12.
    const std::vector<std::pair<double, double>> row = {{0, 2}, {4, 8}, {10, 12}};
    EXPECT_EQ(Row(*h, 5.0), row);
    EXPECT_EQ(Row(*h, 1.0), (std::vector<std::pair<double, double>>{{0, 12}}));
    // Lines along a border (y = 2, 4, 8, 10) draw only where they leave it; y = 0 and 12 draw nothing.
    EXPECT_EQ(Row(*h, 4.0), (std::vector<std::pair<double, double>>{{0, 2}, {10, 12}}));
    // One term for each y from 1 to 11, 23 stretches in total. Only y = 5, 6 and 7 pass through
    // the innermost square and give three. On y = 1 and 11 the line meets the outer square alone
    // and gives one.
    EXPECT_EQ(h->GetNumLines(), 1u + 2u + 2u + 2u + 3u + 3u + 3u + 2u + 2u + 2u + 1u);
}

TEST_F(ZVHatchTest, ANoteAmongTheBordersLeavesAHoleOfItsBoxGrownByHalfItsHeight) {
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    ZVNoteAttrib a;
    // The margin round the text is half this height, so it is 1.0 here. That is the 1.0 taken off
    // the left edge and added to the right edge in the checks below.
    a.height = 2.0;
    a.aspect = 0.5;
    ZVMatrix at;
    at.Translate(8, 11, 0);
    auto* note = static_cast<ZVNote*>(
        store().adopt(std::make_unique<ZVNote>(holder, a, at, zv_string("AB"), nullptr, nullptr)));
    ASSERT_EQ(note->AddToHDB(false), 0);
    ZVCoord ul, ur, ll, lr;
    note->GetTextBox(ul, ur, ll, lr);
    // The note's origin is at y = 11 and the margin is 1, so the hole reaches down to 11 + ll.y()
    // - 1. That is below the tested line y = 10 exactly when ll.y() is negative.
    ASSERT_LT(ll.y(), 0.0);  // the box hangs below the note's origin, so y = 10 crosses it

    std::vector<ZVLine*> square = Square(0, 0, 20, 20);
    ZVHatch* h = Hatch(1, 1.0, square);
    zv_ptr_set<ZVEntity> withNote;
    withNote.add(zv_ptr_base(note, kPtrStandard));
    // Adds the note to the four sides already there and regenerates. SetBorderEntities with this
    // set would have replaced the sides and left no closed outline.
    h->AddBorderEntities(withNote);
    const std::vector<std::pair<double, double>> row = Row(*h, 10.0);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_NEAR(row[0].first, 0.0, 1e-6);
    // The box corners are relative to the note, hence the 8 of its translation. The tolerance is
    // wider than for the outer ends because the hatch keeps its lines as floats, and these corners
    // need not be round numbers.
    EXPECT_NEAR(row[0].second, 8 + ll.x() - 1.0, 1e-5);
    EXPECT_NEAR(row[1].first, 8 + lr.x() + 1.0, 1e-5);
    EXPECT_NEAR(row[1].second, 20.0, 1e-6);
    // Lines above the grown box run through.
    EXPECT_EQ(Row(*h, std::floor(11.0 + ul.y() + 1.0) + 1.0).size(), 1u);
}

TEST_F(ZVHatchTest, AnOpenBorderGivesNoLinesAndKeepsTheLinesOfAnOldHatch) {
    std::vector<ZVLine*> open = Square(0, 0, 4, 4);
    // Drops the left side, so the remaining three sides do not close. A new hatch has no earlier
    // lines to fall back on and stays empty.
    open.pop_back();
    EXPECT_EQ(Hatch(1, 1.0, open)->GetNumLines(), 0u);

    std::vector<ZVLine*> closed = Square(0, 0, 4, 4);
    ZVHatch* h = Hatch(1, 1.0, closed);
    ASSERT_EQ(h->GetNumLines(), 3u);
    // The left side runs from the top down, so moving its start to y = 3 opens a gap between 3 and
    // 4. Unlike the new hatch above, this one already has lines, and a failed regeneration must
    // not wipe them.
    closed[3]->SetStart(ZVCoord(0, 3, 0));  // the left side now stops short of the top
    closed[3]->UpdateAll();
    EXPECT_EQ(h->GetNumLines(), 3u);
    EXPECT_EQ(Row(*h, 2.0), (std::vector<std::pair<double, double>>{{0, 4}}));
}

TEST_F(ZVHatchTest, AMovedBorderRegeneratesUnlessHatchUpdatesAreOff) {
    std::vector<ZVLine*> square = Square(0, 0, 4, 4);
    ZVHatch* h = Hatch(1, 1.0, square);
    // The border holds a reference back to the hatch. This is the link by which an update of the
    // line can reach the hatch.
    EXPECT_TRUE(square[0]->contains_reference(h));
    // The right side moves out to x = 6: the lines grow with it.
    square[0]->SetEnd(ZVCoord(6, 0, 0));
    square[1]->SetStart(ZVCoord(6, 0, 0));
    square[1]->SetEnd(ZVCoord(6, 4, 0));
    square[2]->SetStart(ZVCoord(6, 4, 0));
    // The updates come after the corners have been moved, so the outline is closed again whenever
    // the hatch regenerates. Updating between the moves would show it an open border, for which it
    // keeps its old lines.
    for (ZVLine* l : square) l->UpdateAll();
    EXPECT_EQ(Row(*h, 2.0), (std::vector<std::pair<double, double>>{{0, 6}}));

    // The switch is global and would carry over into later tests, so it is set back below. Nothing
    // between the two assignments is an ASSERT that could leave the test early.
    g_bAllowHatchUpdate = false;
    square[0]->SetEnd(ZVCoord(4, 0, 0));
    square[1]->SetStart(ZVCoord(4, 0, 0));
    square[1]->SetEnd(ZVCoord(4, 4, 0));
    square[2]->SetStart(ZVCoord(4, 4, 0));
    for (ZVLine* l : square) l->UpdateAll();
    g_bAllowHatchUpdate = true;
    // The square is 4 wide again, but the hatch still shows the width of 6 from its last permitted
    // regeneration.
    EXPECT_EQ(Row(*h, 2.0), (std::vector<std::pair<double, double>>{{0, 6}}));
}

// A regeneration runs inside the border's own update: stopping half way would leave the hatch out of
// step with its borders, so the user's stop question is never put during it.
TEST_F(ZVHatchTest, RegenerationNeverAsksTheUserWhetherToStop) {
    int asked = 0;
    // Install hands back the question that was there before. It has to be put back before this
    // test ends, because the one installed here refers to the local counter.
    const ZVInterruptChecker::Question before = ZVInterruptChecker::Install([&](const char*) {
        ++asked;
        return true;  // "stop" to every question
    });
    std::vector<ZVLine*> square = Square(0, 0, 4, 4);
    ZVHatch* h = Hatch(1, 0.5, square);
    square[0]->SetEnd(ZVCoord(6, 0, 0));
    square[1]->SetStart(ZVCoord(6, 0, 0));
    square[1]->SetEnd(ZVCoord(6, 4, 0));
    square[2]->SetStart(ZVCoord(6, 4, 0));
    for (ZVLine* l : square) l->UpdateAll();
    ZVInterruptChecker::Install(before);
    EXPECT_EQ(asked, 0);
    // The count alone would also be 0 if no regeneration had taken place. The lines reaching x = 6
    // show that one ran and was completed.
    EXPECT_EQ(Row(*h, 2.0), (std::vector<std::pair<double, double>>{{0, 6}})) << "the run went to its end";
}

TEST_F(ZVHatchTest, OneUndoTakesBackABorderMoveAndTheLinesItGave) {
    std::vector<ZVLine*> square = Square(0, 0, 4, 4);
    ZVHatch* h = Hatch(1, 1.0, square);
    doc.NoteState();
    // This is a copy of the arrays, not a reference, so it still holds the lines of the 4 by 4
    // square after the hatch has regenerated.
    const ZVHatch::LineArrays before = h->GetLines();
    square[1]->SetStart(ZVCoord(6, 0, 0));
    square[1]->SetEnd(ZVCoord(6, 4, 0));
    square[0]->SetEnd(ZVCoord(6, 0, 0));
    square[2]->SetStart(ZVCoord(6, 4, 0));
    for (ZVLine* l : square) l->UpdateAll();
    ASSERT_EQ(Row(*h, 2.0), (std::vector<std::pair<double, double>>{{0, 6}}));
    // Closes the step that holds the border moves and the new lines together. The single Undo then
    // goes back to the state noted before the moves, for the sides and the hatch alike.
    doc.NoteState();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(square[1]->GetStart(), ZVCoord(4, 0, 0));
    EXPECT_EQ(h->GetLines(), before);
}

TEST_F(ZVHatchTest, PatternSeventeenRunsSolidAlongXAndDashedAlongY) {
    // The sides lie on halves, so no grid line coincides with a border. Both directions have 1, 2
    // and 3 inside, which gives three solid and three dashed lines.
    ZVHatch* h = Hatch(17, 1.0, Square(0.5, 0.5, 3.5, 3.5));
    EXPECT_TRUE(h->IsDoubleHatch());
    ASSERT_EQ(h->GetNumRefLines(1), 3u);
    ASSERT_EQ(h->GetNumRefLines(2), 3u);
    double solid[4], dashed[4];
    h->GetLineData(0, 1, solid);
    h->GetLineData(0, 2, dashed);
    EXPECT_EQ(solid[1], solid[3]);    // along X
    EXPECT_EQ(dashed[0], dashed[2]);  // along Y
    // A request for a line that does not exist leaves the caller's array as it was. The three
    // calls try an index one past the last of three lines, a type beyond the four line types, and
    // a negative index.
    double untouched[4] = {7, 7, 7, 7};
    h->GetLineData(3, 1, untouched);
    h->GetLineData(0, 5, untouched);
    h->GetLineData(-1, 1, untouched);
    EXPECT_EQ(untouched[0], 7);
}

TEST_F(ZVHatchTest, SettersKeepStoreOrRefuseAsTheyShould) {
    ZVHatch* h = Hatch(1, 0.25, Square(0, 0, 2, 2));
    const unsigned long lines = h->GetNumLines();
    // GeometryChanges counts changes to the geometry. An unchanged count shows that the setter
    // returned early, which the spacing and the lines alone could not tell from a regeneration
    // with the same result.
    const std::uint16_t changes = h->GeometryChanges();
    h->SetSpacing(-0.25);  // the same spacing: nothing happens
    EXPECT_EQ(h->GetSpacing(), 0.25);
    EXPECT_EQ(h->GeometryChanges(), changes);

    // A spacing of 0 or one too fine for the border keeps the lines and says so once.
    for (double spacing : {0.0, 1e-7}) {
        SCOPED_TRACE(spacing);
        ZVSuppressErrors collect;
        // Clearing first means that the count below covers this call alone. At a spacing of 1e-7
        // the square of side 2 would need about 20 million lines.
        ZVSuppressErrors::ClearErrors();
        // The answer is 0 even though no new lines could be made. The trouble is reported through
        // the message, not through the return value.
        EXPECT_EQ(h->SetHatchData(1, {1}, "mine", spacing, 0.0, false), 0);
        EXPECT_EQ(h->GetNumLines(), lines);
        EXPECT_EQ(ZVSuppressErrors::TakeMessages().size(), 1u);
    }

    // SetHatchData stores |spacing| and the name it is given.
    EXPECT_EQ(h->SetHatchData(1, {1}, "Steel", -0.5, 0.0, false), 0);
    EXPECT_EQ(h->GetSpacing(), 0.5);
    EXPECT_EQ(h->GetPatternName(), "Steel");
    // The spacing of 0.5 gives y = 0.5, 1 and 1.5 inside the square of side 2.
    EXPECT_EQ(h->GetNumLines(), 3u);

    // A pattern of the user's own keeps its sequence; from 19 on one without a sequence is refused.
    EXPECT_EQ(h->SetPattern(0, {1, 1, 0}, nullptr), 29);  // pattern 0 needs a name
    const std::string name = "Own";
    EXPECT_EQ(h->SetPattern(0, {2, 0}, &name), 0);
    EXPECT_EQ(h->GetTypes(), (Types{2, 0}));
    EXPECT_EQ(h->GetPatternName(), "Own");
    // The code for a line is the sequence entry at k modulo its length, where k is y divided by
    // the spacing. At 0.5, y = 1 is k = 2 and takes the 2 (dashed), while y = 0.5 and 1.5 are k =
    // 1 and 3 and take the 0, which draws nothing.
    EXPECT_EQ(h->GetNumRefLines(2), 1u);  // y = 1 is dashed, y = 0.5 and 1.5 draw nothing
    EXPECT_EQ(h->GetNumRefLines(1), 0u);
    EXPECT_EQ(h->SetPattern(19, {}), 29);
}

// Border entities that add nothing to the region (a zero-length line, a line square to the hatch
// plane, a duplicate side, a side lifted off the plane) leave the square's hatch as it is.
TEST_F(ZVHatchTest, BordersThatAddNothingLeaveTheSquaresLines) {
    // The reference result, from the four sides alone: seven lines, on y = 0.25 to 1.75. The cases
    // below must give the same arrays exactly, in the same order, and without a message.
    const ZVHatch::LineArrays plain = Hatch(1, 0.25, Square(0, 0, 2, 2))->GetLines();
    ASSERT_FALSE(plain[0].empty());
    struct Case {
        const char* what;
        ZVCoord a, b;
    } cases[] = {
        {"zero length", {1, 1, 0}, {1, 1, 0}},
        {"square to the plane", {1, 1, 0}, {1, 1, 5}},
        {"a duplicate side", {0, 0, 0}, {2, 0, 0}},
        {"a side off the plane", {2, 0, 3}, {2, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZVLine*> borders = Square(0, 0, 2, 2);
        borders.push_back(Line(c.a, c.b));
        ZVSuppressErrors collect;
        ZVSuppressErrors::ClearErrors();
        EXPECT_EQ(Hatch(1, 0.25, borders)->GetLines(), plain);
        EXPECT_TRUE(ZVSuppressErrors::TakeMessages().empty());
    }
}

TEST_F(ZVHatchTest, ABorderOfMorePiecesThanAHatchFollowsKeepsTheLinesAndSaysSoOnce) {
    std::vector<ZVLine*> many = Square(0, 0, 2, 2);
    ZVHatch* h = Hatch(1, 0.25, many);
    const ZVHatch::LineArrays lines = h->GetLines();
    ASSERT_FALSE(lines[0].empty());
    // As many extra pieces as the limit allows, laid end to end along y = 1. Together with the
    // four sides the border goes past the limit by four.
    for (std::size_t i = 0; i < kHatchMaxBorderCurves; ++i) {
        const double x = 0.5 + 1e-5 * static_cast<double>(i);
        many.push_back(Line({x, 1, 0}, {x + 1e-5, 1, 0}));
    }
    zv_ptr_set<ZVEntity> set;
    for (ZVLine* l : many) set.add(zv_ptr_base(l, kPtrStandard));
    ZVSuppressErrors collect;
    ZVSuppressErrors::ClearErrors();
    h->SetBorderEntities(set);
    EXPECT_EQ(h->GetLines(), lines);
    EXPECT_EQ(ZVSuppressErrors::TakeMessages().size(), 1u);

    // A single polyline of a million points is refused before its sides become edges.
    std::vector<ZVCoord> points;
    points.reserve(1000000);
    // The points lie on a circle of radius 0.5 about (1, 1), well inside the square. It would be
    // an ordinary hole if it had fewer points, so the refusal comes from their number alone.
    for (int i = 0; i < 1000000; ++i) {
        const double a = 2 * std::numbers::pi * i / 1000000;
        points.emplace_back(1 + 0.5 * std::cos(a), 1 + 0.5 * std::sin(a), 0.0);
    }
    auto* ring = Add(store().create<ZVPolyline>(nullptr, ZVEntityAttrib(), points, true, false));
    zv_ptr_set<ZVEntity> withRing;
    for (ZVLine* l : Square(0, 0, 2, 2)) withRing.add(zv_ptr_base(l, kPtrStandard));
    withRing.add(zv_ptr_base(ring, kPtrStandard));
    // Clears the message of the first refusal, so that the single message read below belongs to
    // the polyline.
    ZVSuppressErrors::ClearErrors();
    h->SetBorderEntities(withRing);
    EXPECT_EQ(h->GetLines(), lines);
    const auto said = ZVSuppressErrors::TakeMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("1000000 points"), std::string::npos) << said[0];
}

TEST_F(ZVHatchTest, EditRunsTheHatchSheetOrAnswersThirteenWithoutOne) {
    ZVHatch* h = Hatch(1, 1.0, Square(0.5, 0.5, 2.5, 2.5));
    // Marks the state with spacing 1.0, to which the Undo at the end of the test returns.
    doc.NoteState();
    ZVTextEdit::Register(ZVTextEdit::Sheet::Hatch, nullptr);
    // With no sheet registered Edit answers 13 and leaves the hatch unchanged.
    EXPECT_EQ(h->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(h->GetSpacing(), 1.0);

    // The sheet stands in for the dialog: it changes the entity it is given and answers whether
    // the change was accepted. On true Edit answers 0.
    ZVTextEdit::Register(ZVTextEdit::Sheet::Hatch, [](ZVEntity& e) {
        auto& hatch = dynamic_cast<ZVHatch&>(e);
        return hatch.SetHatchData(2, {1, 1, 0}, "Two and a gap", 0.5, 0.0, false) == 0;
    });
    EXPECT_EQ(h->Edit(ZVCoord()), static_cast<Events>(0));
    // The registration is not tied to this test's hatch, so the sheet is taken out again before
    // other tests run.
    ZVTextEdit::Register(ZVTextEdit::Sheet::Hatch, nullptr);
    EXPECT_EQ(h->GetSpacing(), 0.5);
    // y = 1, 1.5 and 2 inside: k = 2, 3, 4 take codes 0, 1, 1.
    EXPECT_TRUE(Row(*h, 1.0).empty());
    EXPECT_EQ(Row(*h, 1.5).size(), 1u);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(h->GetSpacing(), 1.0);
    // Back at spacing 1.0 with pattern 1, the lines inside 0.5 to 2.5 are y = 1 and 2. The line on
    // 1 returns and the one on 1.5 goes.
    EXPECT_EQ(Row(*h, 1.0).size(), 1u);
    EXPECT_TRUE(Row(*h, 1.5).empty());
}

TEST_F(ZVHatchTest, StoresVersionThreeAndConvertsVersionOne) {
    ZVHatch* h = Hatch(17, 1.0, Square(0.5, 0.5, 2.5, 2.5));
    // A stream made without bytes is written to, and one made with a pointer and a length is read
    // from. Reading needs the same store, since the borders are stored as references to its
    // entities.
    g_stream out(g_stream::file, g_encoding::binary, &store());
    h->stream(out);
    {
        ZVHatch back;
        g_stream in(g_stream::file, g_encoding::binary, &store(),
                    reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
        back.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(back.GetLines(), h->GetLines());
        EXPECT_EQ(back.GetTypes(), h->GetTypes());
        EXPECT_EQ(back.GetPatternName(), "mine");
        EXPECT_TRUE(back.IsDoubleHatch());
        EXPECT_EQ(back.GetBorderEntities().size(), 4u);
    }

    // Version 1: an old border list and reference lines, no line arrays.
    const auto written = [&](std::uint32_t solidCount) {
        // Writes the fields in the order in which a version 1 hatch is read: entity part, spacing,
        // angle, border count, the four groups of reference lines, then pattern, sequence, name,
        // double flag, view and view number. The stream has no field names, so a change of order
        // would shift what follows it.
        ZVHatch plain;
        g_stream s(g_stream::file, g_encoding::binary, &store());
        plain.ZVEntity::stream(s);
        double spacing = 0.5, angle = 0.0;
        std::uint32_t none = 0;
        s << spacing << angle << none << solidCount;
        // At most one line follows, whatever count was announced. With 1 the data is sound, while
        // 0x10000000 promises over 268 million lines and supplies one, which is the damaged case
        // below.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(solidCount, 1); ++i) {
            ZVRefLine line(ZVCoord(1, 2, 0), ZVCoord(3, 4, 0));
            line.stream(s);
        }
        s << none << none << none;
        std::uint8_t pattern = 1;
        Types types{1};
        std::string name = "old";
        bool doubleHatch = false;
        g_ptr<ZVDispView> view{kPtrStandard};
        std::uint32_t number = 0;
        s << pattern;
        types.stream(s);
        s << name << doubleHatch << view << number;
        return s.buffer();
    };
    // Tells the reading stream which version the hatch data has. Without this map the bytes would
    // be taken for the current form.
    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVHatch::Type, 1}};
    const std::string v1 = written(1);
    ZVHatch old;
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(v1.data()), v1.size());
    in.set_stored_versions(&versions);
    // The conversion has three steps in a fixed order: prepare for the old form, read it, then
    // turn what was read into the current form. The line arrays are checked after the last step,
    // since version 1 stores reference lines instead.
    old.pre_old_to_new(in);
    old.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    old.post_old_to_new();
    // The stored line from (1, 2, 0) to (3, 4, 0) becomes four floats. The z is dropped, because
    // the arrays hold x and y pairs in the hatch's own plane.
    EXPECT_EQ(old.GetLines()[0], (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(old.GetSpacing(), 0.5);
    EXPECT_EQ(old.GetPatternName(), "old");

    // A count that the bytes left cannot hold is refused.
    const std::string damaged = written(0x10000000);
    ZVHatch refused;
    g_stream bad(g_stream::file, g_encoding::binary, &store(),
                 reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size());
    bad.set_stored_versions(&versions);
    refused.pre_old_to_new(bad);
    refused.stream(bad);
    EXPECT_FALSE(bad.ok());
}

TEST_F(ZVHatchTest, ALineArrayOfPartLinesIsRefused) {
    ZVHatch* h = Hatch(1, 1.0, Square(0.5, 0.5, 2.5, 2.5));
    g_stream out(g_stream::file, g_encoding::binary, &store());
    h->stream(out);
    std::string bytes = out.buffer();
    // The solid array's count follows the entity part, spacing, angle and border set: find it by value.
    const std::uint32_t count = static_cast<std::uint32_t>(h->GetLines()[0].size());
    const std::string needle(reinterpret_cast<const char*>(&count), 4);
    // Searches backwards from 44 bytes before the end: 32 for the eight floats and 12 for the
    // counts of the three other arrays. Bytes nearer the end, such as those of the pattern and the
    // name, can then not be mistaken for the count.
    const std::size_t at = bytes.rfind(needle, bytes.size() - 4 * count - 3 * 4);
    ASSERT_NE(at, std::string::npos);
    // Seven is not a multiple of four, so the last line would lack its final y. The reader has to
    // refuse that instead of keeping a partial line.
    const std::uint32_t odd = count - 1;
    bytes.replace(at, 4, std::string(reinterpret_cast<const char*>(&odd), 4));
    ZVHatch back;
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    back.stream(in);
    EXPECT_FALSE(in.ok());
}

TEST_F(ZVHatchTest, VersionTwoKeepsItsLinesAndTakesItsOldBorderList) {
    std::vector<ZVLine*> square = Square(0, 0, 4, 4);
    g_stream s(g_stream::file, g_encoding::binary, &store());
    ZVHatch plain;
    plain.ZVEntity::stream(s);
    double spacing = 1.0, angle = 0.0;
    std::uint32_t count = 1;
    s << spacing << angle << count;
    // Version 2 lists its borders as a count followed by one pointer each. The pointer is to a
    // line in the store, which the reading stream below shares.
    zv_ptr<ZVEntity> border(square[0], kPtrStandard);
    border.stream(s);
    std::vector<float> solid = {0, 1, 4, 1}, none;
    // Four values, which make one line, as in the current form and unlike version 1, whose count
    // is of whole lines.
    std::uint32_t n = 4;
    s << n;
    for (float f : solid) {
        // The floats go out as their 32-bit patterns, so they come back bit for bit and can be
        // compared exactly.
        std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        s << bits;
    }
    std::uint32_t zero = 0;
    s << zero << zero << zero;
    std::uint8_t pattern = 1;
    Types types{1};
    std::string name = "two";
    bool doubleHatch = false;
    g_ptr<ZVDispView> view{kPtrStandard};
    std::uint32_t number = 3;
    s << pattern;
    types.stream(s);
    s << name << doubleHatch << view << number;

    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVHatch::Type, 2}};
    ZVHatch old;
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(s.buffer().data()), s.buffer().size());
    in.set_stored_versions(&versions);
    old.pre_old_to_new(in);
    old.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    old.post_old_to_new();
    // The single border does not close, so these lines can only be the stored ones. The conversion
    // takes over the border list without making new lines from it.
    EXPECT_EQ(old.GetLines()[0], solid);
    EXPECT_EQ(old.GetBorderEntities().size(), 1u);
    EXPECT_EQ(old.GetDispViewNumber(), 3u);
}

TEST_F(ZVHatchTest, ScaledLinesCopiesWithoutBordersAndReferenceLines) {
    ZVHatch* h = Hatch(1, 1.0, Square(0.5, 0.5, 2.5, 2.5));
    // A scale by 2 about the origin moves the stored lines, not the matrix.
    ZVMatrix twice;
    twice.SetScale(2.0);
    // The stored lines y = 1 and 2 from 0.5 to 2.5 become y = 2 and 4 from 1 to 5. The matrix
    // stays the identity, otherwise the scale would be applied twice when the hatch is drawn.
    ASSERT_EQ(h->XForm(twice, ZVS::Scale, nullptr, nullptr), 0);
    EXPECT_TRUE(h->GetMatrix().IsIdentity());
    EXPECT_EQ(h->GetLines()[0], (std::vector<float>{1, 2, 5, 2, 1, 4, 5, 4}));

    ZVEntity* copy = nullptr;
    h->DoCopyEntity(copy);
    auto* copied = dynamic_cast<ZVHatch*>(copy);
    ASSERT_NE(copied, nullptr);
    // The copy has the lines but no tie to the original's borders, so it does not follow when they
    // move. The original keeps its four.
    EXPECT_TRUE(copied->GetBorderEntities().empty());
    EXPECT_EQ(copied->GetLines(), h->GetLines());
    EXPECT_EQ(h->GetBorderEntities().size(), 4u);

    // One list for each line type, with type n at index n - 1: refs[0] is what GetNumRefLines(1)
    // counts and refs[3] is what GetNumRefLines(4) counts.
    std::array<std::vector<ZVRefLine>, 4> refs;
    h->GetRefLines(refs);
    ASSERT_EQ(refs[0].size(), 2u);
    EXPECT_EQ(refs[0][1].GetEnd(), ZVCoord(5, 4, 0));
    const std::uint16_t changes = h->GeometryChanges();
    h->SetRefLines(std::array<std::vector<ZVRefLine>, 4>{});  // all empty: nothing happens
    EXPECT_EQ(h->GeometryChanges(), changes);
    EXPECT_EQ(h->GetNumLines(), 2u);
    // Leaves one solid line and adds one of type 4. The counts that follow show that SetRefLines
    // replaces the lines instead of adding to them, and that a type beyond the fourth counts as 0.
    refs[0].pop_back();
    refs[3] = {ZVRefLine(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0))};
    h->SetRefLines(refs);
    EXPECT_EQ(h->GetNumRefLines(1), 1u);
    EXPECT_EQ(h->GetNumRefLines(4), 1u);
    EXPECT_EQ(h->GetNumRefLines(5), 0u);
}

TEST_F(ZVHatchTest, BurstDashedLinesHaveStyleTwoOnTheHatchMatrix) {
    // Pattern 0 takes the sequence it is given. With {2} every line is dashed, so y = 1 and 2 give
    // two dashed lines and no solid ones.
    ZVHatch* h = Hatch(0, 1.0, Square(0.5, 0.5, 2.5, 2.5), {2});
    ASSERT_EQ(h->GetNumRefLines(2), 2u);
    ZVAtomSet<ZVEntity> pieces;
    EXPECT_EQ(h->BurstTo(pieces), 0);
    ASSERT_EQ(pieces.size(), 2u);
    for (ZVEntity* e : pieces.elements()) {
        auto* line = dynamic_cast<ZVLine*>(e);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetStyle(), 2);
        // Compares the matrices number by number. The pieces keep the hatch's own coordinates, so
        // with a different matrix they would not lie where the hatch was.
        const auto values = [](const ZVMatrix& m) {
            return std::vector<double>(m.StoredValues().begin(), m.StoredValues().end());
        };
        EXPECT_EQ(values(line->GetMatrix()), values(h->GetMatrix()));
    }
}

TEST_F(ZVHatchTest, ExportWritesTheLinesXHatchAndWhatItLeavesOut) {
    ZVHatch* h = Hatch(1, 1.0, Square(0.5, 0.5, 2.5, 2.5));
    // The qualifier is needed: the local string has the same name as the fixture's member, and
    // inside its own initializer the plain name would already mean the string.
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    const std::string text = Exported(h);
    // XHATCH carries the lines, and HATCHEXTRA follows with the spacing, angle, name and sequence.
    // LASTENT between them fetches the hatch just made, so the order of the statements matters.
    // The 8 values are the two lines on y = 1 and 2, and the empty arguments stand for the line
    // types without lines.
    const std::string expected =
        "// Arrays for the hatch lines\nCLEAR adSolidRL, adDashRL, adCenterRL, adPhantomRL\n"
        "DOUBLE adSolidRL[0], adDashRL[0], adCenterRL[0], adPhantomRL[0]\n"
        "ARRAY adSolidRL[8] = { \\\n\t0.5000000000, 1.0000000000, 2.5000000000, 1.0000000000, \\\n"
        "\t0.5000000000, 2.0000000000, 2.5000000000, 2.0000000000}\n\n"
        "XHATCH 1, adSolidRL, , , , 0, 9, " +
        level +
        ", 255, 1, 0, 0, 255\n\n"
        "CLEAR hHatch, anHatchTypes\nHENTITY hHatch\nLASTENT hHatch\nINT anHatchTypes[0]\n"
        "ARRAY anHatchTypes[1] = {1}\n"
        "HATCHEXTRA hHatch, 1.0000000000, 0.0000000000, \"mine\", anHatchTypes\n\n";
    ASSERT_NE(text.find("// Arrays"), std::string::npos) << text;
    // Compares from the first array comment to the very end, so anything written after HATCHEXTRA
    // would fail, while what comes before the arrays is left open.
    EXPECT_EQ(text.substr(text.find("// Arrays")), expected);
}

// The display: four line-type subsegments, made even when empty, with their patterns, drawn only in
// the display view the hatch was made in.
TEST_F(ZVHatchTest, DrawsFourLineTypeSubsegmentsInItsOwnView) {
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    std::vector<ZVEntity*> square;
    for (ZVLine* l : Square(0.5, 0.5, 3.5, 3.5)) square.push_back(l);
    // The hatch takes over the view's number, 3, and not the view itself, as the two checks after
    // its creation show.
    ZVDispView view(nullptr, "Top", 3, nullptr);
    auto* h = static_cast<ZVHatch*>(store().adopt(std::make_unique<ZVHatch>(
        holder, ZVEntityAttrib(), ZVMatrix(), &view, 9, 0.0, 1.0, Types{}, false, std::string())));
    EXPECT_EQ(h->GetDispViewNumber(), 3u);
    EXPECT_EQ(h->GetDispView(), nullptr);
    zv_ptr_set<ZVEntity> set;
    for (ZVEntity* e : square) set.add(zv_ptr_base(e, kPtrStandard));
    h->SetBorderEntities(set);
    ASSERT_EQ(h->AddToHDB(false), 0);
    EXPECT_EQ(h->AddToHDB(true), 0);  // nothing through a part reference

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const ZVGKey segment = h->GetSegmentKey(false);
    ASSERT_NE(segment, 0);
    const ZVGAttributes* own = db.Attributes(segment);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->userIndices.count(1), 1u);
    // The view number is put on the hatch's segment as user index 1, where the display can find it
    // without asking the hatch.
    EXPECT_EQ(own->userIndices.at(1).AsInt(), 3);
    struct Sub {
        const char* name;
        const char* pattern;
        std::size_t lines;
    };
    // Pattern 9: solid and dashed lines in turn from k = 0: y = 1 dashed, 2 solid, 3 dashed.
    const Sub subs[] = {
        {"Solid", "----", 1}, {"Dashed", "- -", 2}, {"Center", "center", 0}, {"Phantom", "phantom", 0}};
    for (const Sub& sub : subs) {
        SCOPED_TRACE(sub.name);
        // Segments are found by name among the children. A key that stays 0 means that the
        // subsegment was not made, which is an error even for the types that have no lines.
        ZVGKey key = 0;
        for (ZVGKey child : db.Children(segment))
            if (db.ShowSegmentName(child) == sub.name) key = child;
        ASSERT_NE(key, 0);
        const ZVGAttributes* a = db.Attributes(key);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->linePattern.value_or(""), sub.pattern);
        EXPECT_EQ(db.ShowContents(key, "line").size(), sub.lines);
    }
}

// A plate with two round holes hatched with pattern 17, drawn by the software renderer: no hatch pixel
// inside a hole, hatch pixels on the plate where the grid puts them and none between its lines.
TEST_F(ZVHatchTest, APlateWithHolesIsDrawnWithItsHolesLeftClear) {
    OpenRoot();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetColor("window = white, lines = black");
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    // The outline is a rectangle of 40 by 20 with two full circles of radius 3, about (10, 10) and
    // (30, 10). The circles lie inside the outline and so become holes.
    std::vector<ZVEntity*> borders;
    for (ZVLine* l : Square(0, 0, 40, 20)) borders.push_back(l);
    for (double x : {10.0, 30.0})
        borders.push_back(Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVCoord(x, 10, 0),
                                                    3.0, 0.0, 2 * std::acos(-1.0))));
    auto* hatch = static_cast<ZVHatch*>(store().adopt(std::make_unique<ZVHatch>(
        holder, ZVEntityAttrib(), ZVMatrix(), nullptr, 17, 0.0, 2.0, Types{}, false, std::string())));
    zv_ptr_set<ZVEntity> set;
    for (ZVEntity* e : borders) set.add(zv_ptr_base(e, kPtrStandard));
    hatch->SetBorderEntities(set);
    ASSERT_GT(hatch->GetNumRefLines(1), 0u);
    ASSERT_EQ(hatch->AddToHDB(false), 0);

    constexpr int kWidth = 880, kHeight = 440;  // 20 pixels a unit over 44 by 22
    ZVGCamera camera;
    camera.position = {20, 10, 100};
    camera.target = {20, 10, 0};
    camera.fieldWidth = 44;
    camera.fieldHeight = 22;
    ZVGSoftwareRenderer renderer(kWidth, kHeight);
    ASSERT_TRUE(renderer.Render(db, root, camera));
    const QImage image = renderer.Image().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(ZV_HATCH_PICTURES);
    EXPECT_TRUE(image.save(QString(ZV_HATCH_PICTURES) + "/hatch-plate-with-holes.png"));

    // The camera looks at (20, 10), so the picture starts at x = -2 on the left and y = 21 at the
    // top, and rows count downwards. The point (1, 4) falls on column 3 * 20 = 60 and row 17 * 20
    // = 340.
    const auto pixel = [&](double x, double y) {
        return QPoint(static_cast<int>((x - 20 + 22) * 20), static_cast<int>((10 + 11 - y) * 20));
    };
    const auto dark = [&](double x, double y) {
        const QPoint p = pixel(x, y);
        // Takes the darkest of a 3 by 3 block, because a line may be drawn one pixel beside its
        // computed place. One pixel is 0.05 units, so the block about a point 2.5 from a hole's
        // centre stays clear of the rim at 3.
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, qGray(image.pixel(p.x() + dx, p.y() + dy)));
        return darkest < 128;
    };
    // Inside each hole, short of its rim, nothing is drawn.
    for (double cx : {10.0, 30.0})
        for (double a = 0; a < 6.28; a += 0.2)
            for (double r : {0.5, 1.5, 2.5}) EXPECT_FALSE(dark(cx + r * std::cos(a), 10 + r * std::sin(a)));
    // Solid lines along X on even y, dashed along Y on even x: solid wherever it runs, none between.
    for (double x : {1.0, 5.0, 19.0, 37.0}) {
        EXPECT_TRUE(dark(x, 4.0)) << x;
        EXPECT_TRUE(dark(x, 16.0)) << x;
        // With odd x and y = 5 the point is one unit, or 20 pixels, from the nearest line in
        // either direction, far outside the block that is searched.
        EXPECT_FALSE(dark(x, 5.0)) << x;
    }
}

// A hatch inside a section view hands its move to the view, with the pick.
TEST_F(ZVHatchTest, AHatchInsideASectionViewMovesItsView) {
    // The view is passed to the hatch as its parent, and that is how the hatch finds whom to hand
    // its move to.
    auto* view = store().create<HatchTestSectionView>(nullptr);
    ZVHatch* inside = store().create<ZVHatch>(view, ZVEntityAttrib(), ZVMatrix(), nullptr, 1, 0.0, 0.25,
                                              ZVHatch::Types{}, false, std::string("in the view"));
    EXPECT_EQ(inside->Move(ZVCoord(1, 2, 0)), 0);
    ASSERT_EQ(view->moves.size(), 1u);
    EXPECT_EQ(view->moves[0], ZVCoord(1, 2, 0));
}

}  // namespace
