// Radius and diameter dimensions: the value of their arc, the frame turned into the arc's plane,
// the modifiers each kind accepts, a lost arc under each associativity mode, the witness arc and
// the leader through the centre, the stored form and the CIRDIM statement.
#include "entities/dimensions/ZVCircularDim.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "platform/objstore/g_error.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kTol = 1e-12;
// The attached constructor takes the kind as a style byte: with 5 the dimension measures the
// radius and starts with modifier 3, with 4 it measures the diameter and starts with modifier 1.
// The constructor from a ZVRefArc takes ZVCircularDim::kRadius or kDiameter instead.
constexpr unsigned char kRadiusStyle = 5;
constexpr unsigned char kDiameterStyle = 4;

// Dim builds dimensions attached to an arc entity in the part, so that a change to the arc reaches
// them. Tests of free dimensions call the create overload that takes a ZVRefArc and set the
// associativity mode to 2 first.
class ZVCircularDimTest : public ZVPartTestFixture {
protected:
    void TearDown() override {
        // The mode is a static that outlives the test. A failed ASSERT leaves a test early, so the
        // reset stands here, where it still runs, and not at the end of each test that changes the
        // mode.
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 2;
        return a;
    }
    // Angles are in radians. The tests pass a sweep of 0 for a full circle.
    ZVArc* Arc(const ZVMatrix& m, double radius, double start, double sweep) {
        return Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), m, radius, start, sweep));
    }
    // The matrix handed over is the identity, but the dimension takes its place from the arc: on a
    // circle at (3, 4) its offset becomes (3, 4, 0). The 6 in the pointer goes with modes 0 and 1;
    // the lost-arc test builds its own dimension to pass 2 in mode 2. A null arc makes create
    // throw.
    ZVCircularDim* Dim(ZVArc* arc, unsigned char style, ZVLocation* text = nullptr) {
        return Add(store().create<ZVCircularDim>(nullptr, Attrib(), ZVMatrix(), "", "", text,
                                                 zv_ptr<ZVArc>(arc, 6), style, 0, 1.0, false, nullptr,
                                                 ZVCoord(), ZVCoord(), nullptr));
    }
    static ZVMatrix At(double x, double y) {
        ZVMatrix m;
        m.Translate(x, y, 0);
        return m;
    }
};

TEST_F(ZVCircularDimTest, MeasuresTheRadiusOrDiameterOfItsArc) {
    ZVArc* circle = Arc(At(3, 4), 2.0, 0.0, 0.0);
    ZVCircularDim* diameter = Dim(circle, kDiameterStyle);
    ZVCircularDim* radius = Dim(circle, kRadiusStyle);
    EXPECT_DOUBLE_EQ(diameter->GetMeasuredValue(), 4.0);
    EXPECT_DOUBLE_EQ(radius->GetMeasuredValue(), 2.0);
    EXPECT_EQ(diameter->GetMatrix().GetOffset(), ZVCoord(3, 4, 0));
    EXPECT_EQ(diameter->GetModifier(), 1);
    EXPECT_EQ(radius->GetModifier(), 3);
    // No refresh and no NoteState follows, so both values must come through from the arc at once:
    // 2 * 2.5 = 5 for the diameter and 2.5 for the radius.
    circle->SetRadius(2.5);
    EXPECT_DOUBLE_EQ(diameter->GetMeasuredValue(), 5.0);
    EXPECT_DOUBLE_EQ(radius->GetMeasuredValue(), 2.5);
    // A full circle never gets a witness arc.
    EXPECT_FALSE(radius->IsSecondWitnessDisplayed());
}

TEST_F(ZVCircularDimTest, EachKindAcceptsItsOwnModifiers) {
    ZVArc* circle = Arc(ZVMatrix(), 1.0, 0.0, 0.0);
    ZVCircularDim* diameter = Dim(circle, kDiameterStyle);
    ZVCircularDim* radius = Dim(circle, kRadiusStyle);
    // want is what SetModifier returns: 0 when the modifier is taken, 1 when it is refused and the
    // old one stays. The rows share two dimensions and run in order, so each starts from what the
    // last one left: the radius goes 3, 3 (1 refused), 4, 0, 0 (6 refused).
    struct Case {
        ZVCircularDim* dim;
        unsigned char modifier;
        int want;
    } cases[] = {{diameter, 3, 1}, {diameter, 0, 0}, {diameter, 2, 0}, {radius, 1, 1},
                 {radius, 4, 0},   {radius, 0, 0},   {radius, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.modifier));
        const unsigned char before = c.dim->GetModifier();
        EXPECT_EQ(c.dim->SetModifier(c.modifier), c.want);
        EXPECT_EQ(c.dim->GetModifier(), c.want == 0 ? c.modifier : before);
    }
    // The second leader is index 1; any other index reads the first and sets nothing.
    ZVLeader marked(g_array<ZVCoord>{{9, 9, 0}, {8, 8, 0}}, ZVArrowhead());
    radius->SetLeader(2, marked);
    EXPECT_EQ(radius->GetLeader(2), radius->GetLeader(0));
    // The two reads above would also agree if SetLeader had overwritten the first leader, so this
    // comparison is what shows that nothing was set.
    EXPECT_FALSE(radius->GetLeader(0) == marked);
}

TEST_F(ZVCircularDimTest, TheFrameTurnsIntoTheArcsPlane) {
    // The arc stands in the XZ plane.
    ZVMatrix m;
    // A quarter turn about X lays the arc's normal along Y. The translation comes after it, so the
    // centre ends at exactly (1, 2, 3) and is not turned itself.
    m.Rotate(ZVMath::PI / 2, 0, 0);
    m.Translate(1, 2, 3);
    ZVArc* arc = Arc(m, 3.0, 0.0, ZVMath::PI);
    ZVCircularDim* d = Dim(arc, kRadiusStyle);
    ZVCoord z(0, 0, 1), arcZ(0, 0, 1);
    d->VectorToWorld(z);
    arc->VectorToWorld(arcZ);
    // The dot product of two unit normals is 1 or -1 only when they are parallel. The absolute
    // value accepts a frame whose normal points the opposite way.
    EXPECT_NEAR(std::fabs(z.x() * arcZ.x() + z.y() * arcZ.y() + z.z() * arcZ.z()), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 3.0);
    EXPECT_NEAR(d->GetRefArc().GetRadius(), 3.0, 1e-9);
    // The dimension was given the identity matrix, so its plane passes through the world origin.
    // With the normal along Y, the projection takes the centre (1, 2, 3) to (1, 0, 3).
    ZVCoord origin(0, 0, 0);
    d->ToWorld(origin);
    // The centre, projected along the normal into the dimension's plane (through its own origin).
    EXPECT_NEAR(ZVMath::Distance(origin, ZVCoord(1, 0, 3), nullptr), 0.0, 1e-9);
}

TEST_F(ZVCircularDimTest, ALostArcDeletesTheDimensionOrLeavesAnOrphan) {
    struct Case {
        int mode;
        bool goes;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZVWinApp::s_nDimAssociativity = c.mode;
        ZVArc* arc = Arc(ZVMatrix(), 2.0, 0.0, 0.0);
        ZVCircularDim* d = Add(store().create<ZVCircularDim>(
            nullptr, Attrib(), ZVMatrix(), "", "", nullptr, zv_ptr<ZVArc>(arc, c.mode == 2 ? 2 : 6),
            kRadiusStyle, 0, 1.0, false, nullptr, ZVCoord(), ZVCoord(), nullptr));
        // One state is noted before the loss and one after it, so the single Undo below takes back
        // just the loss and not the creation of the arc and the dimension.
        doc.NoteState();
        g_forget(arc);
        doc.NoteState();
        EXPECT_EQ(d->is_ghost(), c.goes);
        if (!c.goes) {
            EXPECT_FALSE(d->IsAttached());
        }
        // Undo must revive the same objects, since arc and d are used again through the old
        // pointers. Changing the radius to 3 afterwards proves that the link works again and that
        // IsAttached is not merely a restored flag.
        ASSERT_TRUE(doc.Undo());
        EXPECT_FALSE(d->is_ghost());
        EXPECT_TRUE(d->IsAttached());
        arc->SetRadius(3.0);
        EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 3.0);
    }
    // The loop ends in mode 2, so mode 0 is put back before an attached dimension is asked for
    // without an arc.
    ZVWinApp::s_nDimAssociativity = 0;
    EXPECT_THROW(Dim(nullptr, kRadiusStyle), g_error);
}

TEST_F(ZVCircularDimTest, ARadiusBeyondItsArcRunsThroughTheCentreWhenTheOppositeSideIsOnTheArc) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVDimAttrib a = Attrib();
    a.alignedText = true;
    // A quarter arc from 0 to 90 degrees; the text beyond it at 225 degrees, outside the circle.
    ZVCircularDim* d = Add(store().create<ZVCircularDim>(
        a, ZVMatrix(), 0, 1.0, ZVCoord(-8, -8, 0), ZVRefArc(ZVCoord(0, 0, 0), 2.0, 0.0, ZVMath::PI / 2),
        ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord()));
    // The text lies towards 225 degrees, so the opposite side is at 45 degrees, inside the arc's 0
    // to 90. The leader therefore starts near (1.41, 1.41), on the circle of radius 2 and with
    // both coordinates positive.
    const ZVCoord& start = d->GetLeader(0).GetPoint(0);
    EXPECT_NEAR(std::hypot(start.x(), start.y()), 2.0, 1e-9);
    EXPECT_GT(start.x(), 0.0);  // the opposite point, on the arc
    EXPECT_GT(start.y(), 0.0);
    EXPECT_FALSE(d->IsSecondWitnessDisplayed());
    // Beyond the arc with the opposite side off it too: a witness arc carries the arc there.
    ZVCircularDim* off = Add(store().create<ZVCircularDim>(
        a, ZVMatrix(), 0, 1.0, ZVCoord(8, -8, 0), ZVRefArc(ZVCoord(0, 0, 0), 2.0, 0.0, ZVMath::PI / 2),
        ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord()));
    // Here the text lies towards 315 degrees and its opposite is 135 degrees. Neither is between 0
    // and 90, so no point of the arc itself can take the arrow.
    EXPECT_TRUE(off->IsSecondWitnessDisplayed());
    EXPECT_NEAR(off->GetWitnessArc().GetRadius(), 2.0, 1e-12);
}

// Arrow direction 2 puts the arrows outside when twice the text's break along the leader plus
// 2 (radius) or 4 (diameter) text heights is more than twice the value. A horizontal text centred
// on the X axis breaks the leader by half its width.
TEST_F(ZVCircularDimTest, ArrowDirectionTwoWeighsTheTextBreakAgainstTheValue) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVDimAttrib a = Attrib();
    a.arrowDirection = 2;
    a.alignedText = false;
    a.height = 0.25;
    // Makes a dimension that measures the given value, halving it to get the arc's radius for a
    // diameter. The text is first placed by its position, which is not its centre, so it is then
    // moved by the centre's y onto the X axis. RefreshDisplay must follow, because the callers
    // read the leader and the box worked out for the new place.
    auto make = [&](ZVCircularDim::Kind kind, double value) {
        const double radius = kind == ZVCircularDim::kDiameter ? value / 2 : value;
        ZVCircularDim* d = Add(store().create<ZVCircularDim>(
            a, ZVMatrix(), 0, 1.0, ZVCoord(6, 0, 0), ZVRefArc(ZVCoord(0, 0, 0), radius, 0.0, 2 * ZVMath::PI),
            kind, ZVCoord(), ZVCoord(), ZVCoord()));
        ZVCoord c;
        EXPECT_EQ(d->GetTextCenter(c), 0);
        d->SetTextPosition(d->GetTextPosition() - ZVCoord(0, c.y(), 0));
        d->RefreshDisplay();
        EXPECT_EQ(d->GetTextCenter(c), 0);
        EXPECT_NEAR(c.y(), 0.0, 1e-12);
        return d;
    };
    // The break of each kind's text (its symbol and two decimals, the same width for the values below).
    auto halfWidth = [&](ZVCircularDim::Kind kind) {
        ZVCoord ul, ur, ll, lr;
        make(kind, 0.5)->GetTextBox(ul, ur, ll, lr);
        return ZVMath::Distance(ll, lr, nullptr) / 2;
    };
    const double br = halfWidth(ZVCircularDim::kRadius), bd = halfWidth(ZVCircularDim::kDiameter), h = 0.25;
    // Arrows outside: the first arrow points back in from beyond the circle.
    auto outside = [](const ZVCircularDim* d) {
        return std::fabs(d->GetLeader(0).GetAngle() - ZVMath::PI) < 1e-9;
    };
    // The rule reduces to a threshold on the value. For a radius, 2 * break + 2h > 2 * value means
    // value < br + h, which is br + 0.25 here; for a diameter, 2 * break + 4h > 2 * value means
    // value < bd + 2h, or bd + 0.5. Each kind is tried 0.05 to either side.
    struct Case {
        const char* what;
        ZVCircularDim::Kind kind;
        double value;
        bool outside;
    } cases[] = {
        {"radius just above the break and two heights", ZVCircularDim::kRadius, br + 2 * h / 2 + 0.05, false},
        {"radius just below", ZVCircularDim::kRadius, br + 2 * h / 2 - 0.05, true},
        {"diameter just above the break and four heights", ZVCircularDim::kDiameter, bd + 4 * h / 2 + 0.05,
         false},
        {"diameter just below", ZVCircularDim::kDiameter, bd + 4 * h / 2 - 0.05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVCircularDim* d = make(c.kind, c.value);
        EXPECT_NEAR(d->GetMeasuredValue(), c.value, 1e-12);
        ZVCoord ul, ur, ll, lr;
        d->GetTextBox(ul, ur, ll, lr);
        // The thresholds were worked out from a text showing 0.50. If this value's text had
        // another width, the break would differ and the row would test the wrong side, so the row
        // stops here.
        ASSERT_NEAR(ZVMath::Distance(ll, lr, nullptr) / 2, c.kind == ZVCircularDim::kRadius ? br : bd, 1e-9);
        EXPECT_EQ(outside(d), c.outside) << d->GetLeader(0).GetAngle();
    }
}

TEST_F(ZVCircularDimTest, AnyLayoutStaysFinite) {
    ZVWinApp::s_nDimAssociativity = 2;
    // Text at the centre, on the circle, far out; arrows each way; an arc of radius near 0.
    for (const double radius : {2.0, 1e-9}) {
        // Text at the centre gives no direction from the centre to the text, and a radius of 1e-9
        // leaves almost no length to divide by. isfinite rejects both NaN and infinity. The loops
        // make 2 * 3 * 3 * 2 = 36 layouts.
        for (const ZVCoord& text : {ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(-30, 5, 0)}) {
            for (const unsigned char direction : {0, 1, 2}) {
                ZVDimAttrib a = Attrib();
                a.arrowDirection = direction;
                for (const auto kind : {ZVCircularDim::kRadius, ZVCircularDim::kDiameter}) {
                    ZVCircularDim* d = Add(store().create<ZVCircularDim>(
                        a, ZVMatrix(), 0, 1.0, text, ZVRefArc(ZVCoord(0, 0, 0), radius, 0.5, 2.0), kind,
                        ZVCoord(), ZVCoord(), ZVCoord()));
                    for (int i = 0; i < 2; ++i)
                        for (const ZVCoord& p : d->GetLeader(i).GetPoints())
                            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
                    for (const ZVCoord& p : d->GetWitness().GetPoints())
                        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
                }
            }
        }
    }
}

TEST_F(ZVCircularDimTest, StoredAndReadBack) {
    ZVArc* arc = Arc(At(1, 1), 2.0, 0.25, 1.5);
    ZVCircularDim* d = Dim(arc, kDiameterStyle);
    doc.NoteState();
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        ASSERT_TRUE(copy.Open(doc.Save(enc)).ok());
        auto* back = ZVCircularDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsDiametral());
        // The comparisons are exact, not within a tolerance, so the text encoding has to bring
        // back each double as precisely as the binary one.
        EXPECT_EQ(back->GetMeasuredValue(), d->GetMeasuredValue());
        EXPECT_EQ(back->GetRefArc(), d->GetRefArc());
        EXPECT_EQ(back->GetLeader(1), d->GetLeader(1));
        EXPECT_EQ(back->GetWitnessArc(), d->GetWitnessArc());
        ASSERT_TRUE(back->IsAttached());
        // The copy holds its own arc object, so the link is compared by ID and not by pointer.
        EXPECT_EQ(back->GetArc().get()->GetID(), arc->GetID());
    }
}

TEST_F(ZVCircularDimTest, ExportsCirDim) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVCircularDim* d = Add(store().create<ZVCircularDim>(
        Attrib(), At(2, 3), 0, 1.0, ZVCoord(4, 0, 0), ZVRefArc(ZVCoord(0, 0, 0), 2.5, 0.0, ZVMath::PI),
        ZVCircularDim::kDiameter, ZVCoord(), ZVCoord(), ZVCoord()));
    const std::string path = dir / "cirdim.zml";
    {
        // The block ends the file object's life before ReadFile opens the same path.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(d->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    // The text position is kept in the dimension's own frame, while the statement carries world
    // coordinates, so the (2, 3) offset has to be added.
    ZVCoord p = d->GetTextPosition();
    d->ToWorld(p);
    // The qualification is needed: inside its own initialiser the plain name level would already
    // mean this new string and not the fixture's member.
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    // The reference arc is written in the dimension's frame, so its centre is (0, 0) although the
    // frame stands at (2, 3). Its angles are in degrees, so PI becomes 180.
    const std::string want = "CLEAR adRefArc\nDOUBLE adRefArc[0]\nARRAY adRefArc[5] = { " + n(0) + ", " +
                             n(0) + ", " + n(2.5) + ", " + n(0) + ", " + n(180) + " }\nCIRDIM 2, , , " +
                             n(p.x()) + ", " + n(p.y()) + ", " + n(p.z()) + ", , adRefArc, , , 9, " + level +
                             ", \"DejaVu Sans\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n"
                             "CLEAR hDim\nHENTITY hDim\nLASTENT hDim\nDIMEXTRA hDim, ";
    // The statement is looked up by its first words and compared only over the length of want,
    // which stops in the middle of the DIMEXTRA line. What comes before and after it is left
    // unchecked.
    const std::size_t at = text.find("CLEAR adRefArc");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, want.size()), want);
}

}  // namespace
