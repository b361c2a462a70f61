// Angular dimensions: the vertex at the frame's origin, the inner and the reflex angle, lines that
// do not cross, the arc radius and the sector the text chooses, witness lines to the lines'
// extensions, the stored form and the ANGDIM statement.
#include "entities/dimensions/ZVAngularDim.h"

#include "core/ZVMath.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "platform/objstore/g_error.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Radians; used wherever a measured angle is compared with a computed one.
constexpr double kAngleTol = 1e-12;

// Builds dimensions in two ways: tied to the ends of line entities, or free, from fixed reference
// lines. The associativity mode is a static of the application, so a test that makes a free
// dimension would pass its mode on to later tests if TearDown did not put back 0.
class ZVAngularDimTest : public ZVPartTestFixture {
protected:
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
    // With representation 3 the angle is shown in degrees; the formatting test replaces it case by
    // case.
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.representation = 3;
        a.precision = 1;
        return a;
    }
    // The four end locations go in as first start, first end, second start, second end. The
    // dimension follows its lines through them, so changing a line afterwards measures the angle
    // again.
    ZVAngularDim* Dim(ZVLine* first, ZVLine* second, bool inner, const ZVDimAttrib& a = Attrib()) {
        const auto end = [&](ZVLine* line, bool start) {
            return store().create<ZVEndEntLoc>(E(line), start, 1, nullptr, nullptr);
        };
        return Add(store().create<ZVAngularDim>(nullptr, a, ZVMatrix(), "", "", nullptr, end(first, true),
                                                end(first, false), end(second, true), end(second, false),
                                                inner, nullptr));
    }
    // A free dimension between the +X and +Y axes, its text where given.
    ZVAngularDim* Free(const ZVCoord& text, const ZVDimAttrib& a = Attrib()) {
        // The mode stays at 2 for the rest of the test, also for any dimension made later in it.
        ZVWinApp::s_nDimAssociativity = 2;
        return Add(store().create<ZVAngularDim>(a, ZVMatrix(), text, ZVRefLine({1, 0, 0}, {6, 0, 0}),
                                                ZVRefLine({0, 1, 0}, {0, 6, 0}), true));
    }
    static bool Within(double a, double from, double to) { return ZVMath::IsAngleBetween(a, from, to); }
};

// The lines do not touch; extended, y = 5 and x = 5 meet at (5, 5), which becomes the frame's
// origin. The reference lines are kept relative to it, so the first line's start (6, 5) reads as
// (1, 0).
TEST_F(ZVAngularDimTest, MeasuresTheInnerOrReflexAngleAboutTheVertex) {
    struct Case {
        bool inner;
        double want;
    } cases[] = {{true, ZVMath::PI / 2}, {false, 3 * ZVMath::PI / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        ZVLine* a = Line({6, 5, 0}, {10, 5, 0});
        ZVLine* b = Line({5, 7, 0}, {5, 12, 0});
        ZVAngularDim* d = Dim(a, b, c.inner);
        EXPECT_NEAR(d->GetMeasuredValue(), c.want, kAngleTol);
        EXPECT_EQ(d->GetMatrix().GetOffset(), ZVCoord(5, 5, 0));
        EXPECT_EQ(d->GetRefLine(0).GetStart(), ZVCoord(1, 0, 0));
        // The second line turns: the angle follows it.
        b->SetEnd(ZVCoord(10, 10, 0));
        // Between the two calls the line runs from (5, 7) to (10, 10), which still crosses the
        // first line's extension. Once both ends are set it lies on the diagonal through (5, 5),
        // so the vertex is back in place and the angle is 45 or 315 degrees.
        b->SetStart(ZVCoord(6, 6, 0));
        EXPECT_NEAR(d->GetMeasuredValue(), c.inner ? ZVMath::PI / 4 : 7 * ZVMath::PI / 4, kAngleTol);
    }
}

// The starting lines meet at (-4, 0) when extended. Moving the second line's end to (4, 2) makes
// it level, so there is no crossing; moving it to (0, 2) puts it on its own start, so there is no
// direction.
TEST_F(ZVAngularDimTest, ParallelOrPointLikeLinesChangeNothing) {
    ZVLine* a = Line({0, 0, 0}, {4, 0, 0});
    ZVLine* b = Line({0, 2, 0}, {4, 4, 0});
    ZVAngularDim* d = Dim(a, b, true);
    const double before = d->GetMeasuredValue();
    const ZVMatrix frame = d->GetMatrix();
    // Parallel to the first line, then of no length: each change leaves the dimension as it was.
    for (const ZVCoord& end : {ZVCoord(4, 2, 0), ZVCoord(0, 2, 0)}) {
        b->SetEnd(end);
        // Compared exactly: the old value must be kept, not worked out again to something close.
        EXPECT_EQ(d->GetMeasuredValue(), before);
        EXPECT_EQ(d->GetMatrix().GetOffset(), frame.GetOffset());
        EXPECT_TRUE(std::isfinite(d->GetLeaderArc(0).GetRadius()));
    }
}

// All three dimensions measure the same right angle between the axes; just the text position
// differs, and with it the radius and the quadrant of the arc.
TEST_F(ZVAngularDimTest, TheTextChoosesTheRadiusAndTheSector) {
    const double h = Attrib().height;
    // Nearer than twice the text height: the arc runs at twice the text height (through the centre
    // of a level text anchored at its middle).
    ZVDimAttrib level = Attrib();
    level.alignedText = false;
    level.vertAlign = 1;
    ZVAngularDim* near = Free(ZVCoord(0.1, 0.1, 0), level);
    EXPECT_NEAR(near->GetLeaderArc(0).GetRadius(), 2 * h, 1e-9);
    EXPECT_NEAR(near->GetMeasuredValue(), ZVMath::PI / 2, kAngleTol);

    // In the opposite sector: the arc is drawn there, the value stays.
    ZVAngularDim* opposite = Free(ZVCoord(-6, -6, 0));
    EXPECT_NEAR(opposite->GetMeasuredValue(), ZVMath::PI / 2, kAngleTol);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ZVCoord& tip = opposite->GetLeaderArc(i).GetTip();
        // The opposite quadrant runs from 180 to 270 degrees. The small margin admits arc ends
        // that lie on the axes themselves.
        EXPECT_TRUE(Within(ZVMath::atan3(tip.y(), tip.x()), ZVMath::PI - 1e-9, 3 * ZVMath::PI / 2 + 1e-9));
        // The lines do not reach there: witness lines carry the arc to their extensions.
        EXPECT_EQ(opposite->GetWitness(i).GetNumPoints(), 2u);
    }
    // In the sector itself the arcs end on the lines: no witness lines.
    ZVAngularDim* inside = Free(ZVCoord(3, 3, 0));
    // Text at (3, 3) is about 4.2 from the vertex, and both lines cover 1 to 6 from it, so the arc
    // ends fall on the lines.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ZVCoord& tip = inside->GetLeaderArc(i).GetTip();
        EXPECT_TRUE(Within(ZVMath::atan3(tip.y(), tip.x()), -1e-9, ZVMath::PI / 2 + 1e-9));
        EXPECT_EQ(inside->GetWitness(i).GetNumPoints(), 0u);
    }
}

// The flag is dropped on both ways in, at creation and in SetAttrib, so each is followed by its
// own read.
TEST_F(ZVAngularDimTest, NeverShowsADualValue) {
    ZVDimAttrib a = Attrib();
    a.useDual = true;
    ZVAngularDim* d = Free(ZVCoord(3, 3, 0), a);
    ZVDimAttrib got;
    d->GetAttrib(got);
    EXPECT_FALSE(got.useDual);
    d->SetAttrib(a);
    d->GetAttrib(got);
    EXPECT_FALSE(got.useDual);
}

TEST_F(ZVAngularDimTest, ALostLineTakesTheDimensionAlongInModeZero) {
    ZVLine* a = Line({1, 0, 0}, {5, 0, 0});
    ZVLine* b = Line({0, 1, 0}, {0, 5, 0});
    ZVAngularDim* d = Dim(a, b, true);
    // Noting the state here closes the step that made the dimension; the single Undo below then
    // takes back just the loss of the line.
    doc.NoteState();
    g_forget(b);
    doc.NoteState();
    EXPECT_TRUE(d->is_ghost());
    ASSERT_TRUE(doc.Undo());
    // Undo must bring back the dimension and its tie to the lines, not merely its graphics.
    EXPECT_FALSE(d->is_ghost());
    EXPECT_TRUE(d->IsAttached());
    // Without any locations an attached dimension cannot be built, and the constructor throws.
    EXPECT_THROW(store().create<ZVAngularDim>(nullptr, Attrib(), ZVMatrix(), "", "", nullptr, nullptr,
                                              nullptr, nullptr, nullptr, true, nullptr),
                 g_error);
}

// The box holds just (0, 6), the second line's end, which moves by 6 in x to (6, 6). The line from
// (0, 1) to (6, 6) rises 5 over 6, so the angle becomes atan2(5, 6), about 39.8 degrees, and the
// vertex slides to (-1.2, 0).
TEST_F(ZVAngularDimTest, AStretchMovesTheReferencePointsInsideTheBoxAndMeasuresAgain) {
    const ZVMatrix axes;
    const std::vector<ZVCoord> aroundSecondEnd = {
        {-0.5, 5.5, 0}, {0.5, 5.5, 0}, {0.5, 6.5, 0}, {-0.5, 6.5, 0}};
    const std::vector<ZVCoord> elsewhere = {{20, 20, 0}, {21, 20, 0}, {21, 21, 0}};
    ZVAngularDim* d = Free({3, 3, 0});
    ASSERT_TRUE(store().note_state());
    EXPECT_FALSE(d->InBox(axes, elsewhere));
    EXPECT_EQ(d->BoxMove(axes, elsewhere, {6, 0, 0}), 0);
    // False means there was nothing new to note: a box that holds no reference point leaves the
    // dimension untouched, although BoxMove returns 0 either way.
    EXPECT_FALSE(store().note_state());
    EXPECT_TRUE(d->InBox(axes, aroundSecondEnd));
    EXPECT_EQ(d->BoxMove(axes, aroundSecondEnd, {6, 0, 0}), 0);
    // The frame moves onto the new vertex; the points keep their world places.
    auto world = [&](ZVCoord p) {
        // ToWorld changes its argument in place, hence the copy. The frame is read at each call,
        // so the same helper serves after the undo as well.
        d->ToWorld(p);
        return p;
    };
    EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine(1).GetStart()), ZVCoord(0, 1, 0), nullptr), 0.0, 1e-12);
    EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine(1).GetEnd()), ZVCoord(6, 6, 0), nullptr), 0.0, 1e-12);
    EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine(0).GetEnd()), ZVCoord(6, 0, 0), nullptr), 0.0, 1e-12);
    EXPECT_NEAR(d->GetMeasuredValue(), std::atan2(5.0, 6.0), kAngleTol);
    EXPECT_TRUE(store().note_state());
    ASSERT_TRUE(store().undo());
    EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine(1).GetEnd()), ZVCoord(0, 6, 0), nullptr), 0.0, 1e-12);
    EXPECT_NEAR(d->GetMeasuredValue(), ZVMath::PI / 2, kAngleTol);
}

// Extended, the lines meet at (-1, 0) at 45 degrees; the dimension takes the reflex side, 315
// degrees, so a lost inner flag would show in the value as well.
TEST_F(ZVAngularDimTest, StoredAndReadBack) {
    ZVLine* a = Line({1, 0, 0}, {5, 0, 0});
    ZVLine* b = Line({0, 1, 0}, {3, 4, 0});
    ZVAngularDim* d = Dim(a, b, false);
    doc.NoteState();
    // Both encodings must return the doubles exactly, the text one included.
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        ASSERT_TRUE(copy.Open(doc.Save(enc)).ok());
        auto* back = ZVAngularDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->IsInnerAngle());
        EXPECT_EQ(back->GetMeasuredValue(), d->GetMeasuredValue());
        EXPECT_EQ(back->GetRefLine(1), d->GetRefLine(1));
        EXPECT_EQ(back->GetLeaderArc(1), d->GetLeaderArc(1));
        EXPECT_EQ(back->GetWitness(0).GetPoints(), d->GetWitness(0).GetPoints());
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(back->GetLocation(i), nullptr);
            // The locations have to point to the dimension that was read, not merely exist.
            EXPECT_EQ(back->GetLocation(i)->Parent(), back);
        }
    }
}

TEST_F(ZVAngularDimTest, ExportsAngDim) {
    ZVAngularDim* d = Free(ZVCoord(3, 3, 0));
    const std::string path = dir / "angdim.zml";
    {
        // The block ends the file object's life before the text is read.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(d->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    // The position is asked of the dimension, so the expected text does not assume where the
    // layout put it.
    const ZVCoord p = d->GetTextPosition();
    // The qualifier is needed: the new variable hides the fixture's member from its own
    // initialiser onwards.
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    // Twelve numbers: two lines, two points each, three coordinates each. The expected text stops
    // after "DIMEXTRA hDim, ", so the values behind it are not checked.
    const std::string want = "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[12] = {" + n(1) + ", " + n(0) +
                             ", " + n(0) + ", " + n(6) + ", " + n(0) + ", " + n(0) +
                             ",\\\n                     " + n(0) + ", " + n(1) + ", " + n(0) + ", " + n(0) +
                             ", " + n(6) + ", " + n(0) + "}\n\nANGDIM 1, 1, , , " + n(p.x()) + ", " +
                             n(p.y()) + ", " + n(p.z()) + ", , , , adRefLn, , 9, " + level +
                             ", \"DejaVu Sans\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n"
                             "CLEAR hDim\nHENTITY hDim\nLASTENT hDim\nDIMEXTRA hDim, ";
    // The file may hold other text before the array, so the comparison starts where the array is
    // cleared.
    const std::size_t at = text.find("CLEAR adRefLn");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, want.size()), want);
}

}  // namespace

// The angle is measured in radians: length display units cannot convert it and leave it as it is, so
// no length scale ever multiplies it; the angle representations show degrees or grads.
TEST_F(ZVAngularDimTest, TheAngleIsFormattedFromRadians) {
    // The angle is pi / 2 throughout, 1.5708, which one decimal turns into 1.6. A unit scale of
    // 0.5, if applied, would give 0.8. Representation 3 shows whole degrees without a decimal,
    // while representation 6 keeps it: 100.0.
    struct Case {
        unsigned char units;
        double unitScale;
        unsigned char representation;
        const char* want;
    } cases[] = {
        {0, 1.0, 0, "1.6"},
        {1, 1.0, 0, "1.6"},
        {5, 1.0, 0, "1.6"},
        {9, 0.5, 0, "1.6"},
        {7, 1.0, 0, "1.6"},
        {0, 1.0, 3, "90\u00b0"},
        {1, 1.0, 4, "90\u00b0 0' 0\""},
        {1, 1.0, 5, "1.6"},
        {1, 1.0, 6, "100.0"},
    };
    for (const Case& c : cases) {
        // Without the casts the unsigned chars would be printed as characters.
        SCOPED_TRACE(testing::Message() << int(c.units) << " " << int(c.representation));
        ZVDimAttrib a = Attrib();
        a.representation = c.representation;
        a.units = c.units;
        a.unitScale = c.unitScale;
        ZVAngularDim* d = Free(ZVCoord(3, 3, 0), a);
        zv_string text;
        d->GetFormattedDimensionText(text);
        std::string got;
        text.MakeCString(got);
        EXPECT_EQ(got, c.want);
    }
}
