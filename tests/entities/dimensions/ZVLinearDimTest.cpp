// Linear dimensions: they measure and follow their lines under every associativity mode (a lost
// line takes the dimension along in mode 0, leaves an orphan in mode 2, and undo brings both back),
// lay out their arrows inside or outside, store and read back, and export LINDIM.
#include "entities/dimensions/ZVLinearDim.h"

#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/drawing/ZVDrawInst.h"

#include "core/ZVMath.h"
#include "display/ZVFontManager.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/text/ZVLdrWit.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

// An absolute tolerance for lengths. The coordinates stay within about 50 units, so it leaves room
// for little more than the rounding of a few double operations.
constexpr double kValueTol = 1e-12;
constexpr double kAngleTol = 1e-12;  // radians

class ZVLinearDimTest : public ZVPartTestFixture {
protected:
    // The associativity mode is a static that every test in the program shares, and the tests here
    // set it without putting it back. Resetting it makes each test start in mode 0, whatever ran
    // before and even after a failed assertion.
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
    // A dimension between the two ends of a line, in the world frame, text height 1.
    ZVLinearDim* Dim(ZVLine* line, const ZVDimAttrib& a = Attrib()) {
        // Each point follows one end of the line: true takes the start, false the end. The
        // dimension is built on these two points and not on coordinates, which is what lets it
        // follow edits and makes it allowed in mode 0.
        auto* first = store().create<ZVEndEntLoc>(E(line), true, 1, nullptr, nullptr);
        auto* second = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
        return Add(store().create<ZVLinearDim>(nullptr, a, ZVMatrix(), "", "", nullptr, first, second, 0, 1.0,
                                               0.0, nullptr, false, 0));
    }
    // With no decimals a length of 8 reads "8", so tests can compare the text directly. A test
    // that needs other settings changes the returned copy.
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 0;
        return a;
    }
    // The dimensions from Dim measure along world X, so the difference in x is the expected value
    // and not the length of the line. A line from (1, 2) to (13, 5) measures 12.
    static double Measured(const ZVLine* line) {
        return std::fabs(line->GetEnd().x() - line->GetStart().x());
    }
    // Inside arrows point away from the text: the first arrow of a dimension drawn left to right
    // points to -X.
    static bool ArrowsInside(const ZVLinearDim* d) {
        // The second arrow must point to +X, an angle of 0. This holds only for a dimension drawn
        // from left to right; drawn the other way the two angles change places and the result is
        // false.
        return std::fabs(d->GetLeader(0).GetAngle() - ZVMath::PI) < 1e-9 && d->GetLeader(1).GetAngle() < 1e-9;
    }
    // Takes the distance between the lower corners, so it is the width along the text's own base
    // line whichever way the text is turned.
    static double HalfTextWidth(const ZVLinearDim* d) {
        ZVCoord ul, ur, ll, lr;
        d->GetTextBox(ul, ur, ll, lr);
        return ZVMath::Distance(ll, lr, nullptr) / 2;
    }
};

TEST_F(ZVLinearDimTest, MeasuresAndFollowsItsLine) {
    ZVLine* line = Line({1, 2, 0}, {9, 2, 0});
    ZVLinearDim* d = Dim(line);
    EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 8.0);
    EXPECT_EQ(static_cast<std::string>(d->GetText()), "8");
    // Nothing is called on the dimension: the edit of the line alone must reach it. The value
    // becomes 13 - 1 = 12, and the change in y adds nothing.
    line->SetEnd(ZVCoord(13, 5, 0));
    EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 12.0);
    line->SetStart(ZVCoord(-3, 0, 0));
    EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 16.0);
    EXPECT_EQ(static_cast<std::string>(d->GetText()), "16");
    // The frame follows the first point.
    EXPECT_EQ(d->GetMatrix().GetOffset(), ZVCoord(-3, 0, 0));
    // The two points have the indexes 0 and 1. Clearing index 2 is accepted without effect, and
    // the second point is still there afterwards.
    EXPECT_EQ(d->SetLocation(2, nullptr), 0);
    EXPECT_NE(d->GetLocation(1), nullptr);
}

TEST_F(ZVLinearDimTest, ALostLineDeletesItsDimensionInModeZeroAndLeavesAnOrphanInModeTwo) {
    // Modes 0 and 1 both take the dimension along with its line; mode 2 keeps it with its last
    // value but attached to nothing.
    struct Case {
        int mode;
        bool dimensionGoes;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZVWinApp::s_nDimAssociativity = c.mode;
        ZVLine* line = Line({0, 0, 0}, {5, 0, 0});
        ZVLinearDim* d = Dim(line);
        // Closes the creation as an undo step of its own. Without it the undo below would take
        // back the making of the line and the dimension together with the deletion.
        doc.NoteState();
        g_forget(line);
        doc.NoteState();
        EXPECT_EQ(d->is_ghost(), c.dimensionGoes);
        if (!c.dimensionGoes) {
            EXPECT_FALSE(d->IsAttached());
            EXPECT_FALSE(d->IsAssociative());
            // The orphan keeps the value it measured last, as it has no line to measure any more.
            EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 5.0);
        }
        // One undo step brings the line and its dimension back, attached again.
        ASSERT_TRUE(doc.Undo());
        EXPECT_FALSE(line->is_ghost());
        EXPECT_FALSE(d->is_ghost());
        EXPECT_TRUE(d->IsAttached());
        // Moves the end once more to show that undo restored the working link and not just the two
        // objects: the value must change from 5 to 7.
        line->SetEnd(ZVCoord(7, 0, 0));
        EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 7.0);
    }
}

// Each refusal is a g_error thrown while the dimension is being created. Three are tried in mode
// 0: a value type of 2, a point that follows no entity, and a dimension given by a bare reference
// line.
TEST_F(ZVLinearDimTest, ModeZeroRefusesFreeDimensionsAndOtherValueTypes) {
    ZVLine* line = Line({0, 0, 0}, {5, 0, 0});
    ZVDimAttrib supplied = Attrib();
    supplied.valueType = 2;
    EXPECT_THROW(Dim(line, supplied), g_error);
    // This location is only a coordinate. One such point is enough for a refusal, though the other
    // end follows the line.
    auto* fixed = store().create<ZVLocation>(ZVCoord(1, 1, 0), nullptr, nullptr);
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    EXPECT_THROW(store().create<ZVLinearDim>(nullptr, Attrib(), ZVMatrix(), "", "", nullptr, fixed, end, 0,
                                             1.0, 0.0, nullptr, false, 0),
                 g_error);
    EXPECT_THROW(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(),
                                             ZVRefLine({0, 0, 0}, {3, 0, 0})),
                 g_error);
    ZVWinApp::s_nDimAssociativity = 2;
    // The same constructor that was refused above succeeds in mode 2, which allows dimensions that
    // measure a fixed reference line.
    ZVLinearDim* free = Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(),
                                                        ZVRefLine({0, 0, 0}, {3, 0, 0})));
    EXPECT_DOUBLE_EQ(free->GetMeasuredValue(), 3.0);
    EXPECT_FALSE(free->is_ghost());
}

TEST_F(ZVLinearDimTest, ArrowDirectionTwoPutsArrowsInsideFromFourHeightsAndTheTextWidth) {
    ZVDimAttrib a = Attrib();
    a.arrowDirection = 2;
    ZVLine* line = Line({0, 0, 0}, {20, 0, 0});
    ZVLinearDim* d = Dim(line, a);
    // Digits are equally wide, so the text box keeps its width while the length changes.
    const double limit = 4 * d->GetHeight() + 2 * HalfTextWidth(d);
    line->SetEnd(ZVCoord(limit, 0, 0));
    // The limit came from the text shown at the earlier length. If the new length had changed the
    // box, the two checks around it would probe the wrong place, so the test stops here.
    ASSERT_DOUBLE_EQ(limit, 4 * d->GetHeight() + 2 * HalfTextWidth(d));
    EXPECT_TRUE(ArrowsInside(d));
    // The limit itself still has its arrows inside, and a length shorter by 1e-9 must already turn
    // them out. Together the two checks fix both the place of the boundary and the side it belongs
    // to.
    line->SetEnd(ZVCoord(limit - 1e-9, 0, 0));
    EXPECT_FALSE(ArrowsInside(d));
}

// How a dimension is laid out: its text box and centre in the world, and its arrows.
std::vector<double> Layout(const ZVLinearDim* d) {
    ZVCoord ul, ur, ll, lr, c;
    d->GetTextBox(ul, ur, ll, lr);
    (void)d->GetTextCenter(c);
    std::vector<double> out;
    // The points are taken by value because ToWorld overwrites its argument. World coordinates
    // make a movement of the frame show up as well as one within it.
    for (ZVCoord p : {ul, ur, ll, lr, c}) {
        d->ToWorld(p);
        out.insert(out.end(), {p.x(), p.y()});
    }
    for (int k = 0; k < 2; ++k) {
        const ZVLeader& leader = d->GetLeader(k);
        out.insert(out.end(), {leader.GetAngle(), leader.GetPoint(0).x()});
    }
    return out;
}

TEST_F(ZVLinearDimTest, HeldChangesLayOutOnceWhenTheHoldEndsAsIfEachHadBeenLaidOut) {
    // Each row: a batch of changes made to one dimension under a hold and to its twin without.
    const std::vector<std::function<void(ZVLinearDim&)>> batches = {
        [](ZVLinearDim& d) {
            // The current attributes are read first and then changed, so that SetAttrib does not
            // reset the ones this batch is not about. Setting them twice asks for two layouts,
            // which the hold has to join into one.
            ZVDimAttrib a;
            d.GetAttrib(a);
            a.precision = 4;
            a.leadingZero = true;
            d.SetAttrib(a);
            a.modifier = 4;
            d.SetAttrib(a);
        },
        [](ZVLinearDim& d) {
            d.SetUnderlined(true);
            d.SetHeight(2.5);
            d.SetArrowDirection(1);
        },
        [](ZVLinearDim& d) {
            ZVDimAttrib a;
            d.GetAttrib(a);
            a.useDual = true;
            a.arrowDirection = 2;
            d.SetAttrib(a);
            // These two calls ask for a renewal without changing a setting. Under a hold they too
            // must wait.
            d.UpdateDisplayValue();
            d.Update(nullptr);
        },
    };
    for (std::size_t row = 0; row < batches.size(); ++row) {
        SCOPED_TRACE(row);
        const double y = 10.0 * static_cast<double>(row);
        ZVLinearDim* held = Dim(Line({0, y, 0}, {7.25, y, 0}));
        ZVLinearDim* plain = Dim(Line({0, y + 5, 0}, {7.25, y + 5, 0}));
        const std::vector<double> before = Layout(held);
        {
            // A hold lasts as long as its object, so the braces decide when layout happens. The
            // end of the inner hold must do nothing while the outer one is alive; the layout is
            // due at the outer closing brace.
            const ZVLinearDim::LayoutHold outer;
            {
                const ZVLinearDim::LayoutHold inner;
                batches[row](*held);
            }
            EXPECT_EQ(Layout(held), before) << "laid out before the outermost hold ended";
        }
        batches[row](*plain);
        const std::vector<double> a = Layout(held), b = Layout(plain);
        // Checks that the batch really changed the layout. A batch without effect would let the
        // comparison with the twin pass even if the hold had lost the request.
        EXPECT_NE(a, before);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-9) << "value " << k;
        EXPECT_EQ(static_cast<std::string>(held->GetFormattedText()),
                  static_cast<std::string>(plain->GetFormattedText()));
    }
}

TEST_F(ZVLinearDimTest, AHoldLeftByAnErrorDropsWhatItNotedAndTheNextHoldLaysOutAgain) {
    ZVLinearDim* d = Dim(Line({0, 0, 0}, {7.25, 0, 0}));
    ZVDimAttrib a;
    d->GetAttrib(a);
    a.arrowDirection = 1;  // arrows outside: they turn round
    const std::vector<double> before = Layout(d);
    // The throw destroys the hold by unwinding the stack and not at the normal end of its scope.
    // In that case the layout it had noted must be dropped, since the work it belonged to was
    // given up.
    try {
        const ZVLinearDim::LayoutHold hold;
        d->SetAttrib(a);
        throw g_error(kZVInvalid, "abandoned");
    } catch (const g_error&) {
    }
    EXPECT_EQ(Layout(d), before);
    {
        const ZVLinearDim::LayoutHold hold;
        // The same attributes are set again under a hold that ends normally. A note left over from
        // the abandoned hold, or a count of open holds that never came back to zero, would keep
        // this layout from happening.
        d->SetAttrib(a);
    }
    EXPECT_NE(Layout(d), before);
}

// The measured value stays positive when the second point lies to the left, but the two arrows
// exchange their directions. The points of the leaders still belong to the ends in the order they
// were given: 0 for the first and -20 for the second.
TEST_F(ZVLinearDimTest, ASecondPointAtNegativeXLaysOutMirrored) {
    ZVLine* line = Line({0, 0, 0}, {-20, 0, 0});
    ZVLinearDim* d = Dim(line);
    EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), 20.0);
    // The first end is now the right one: its inside arrow points to +X.
    EXPECT_NEAR(d->GetLeader(0).GetAngle(), 0.0, 1e-9);
    EXPECT_NEAR(d->GetLeader(1).GetAngle(), ZVMath::PI, 1e-9);
    EXPECT_DOUBLE_EQ(d->GetLeader(0).GetPoint(0).x(), 0.0);
    EXPECT_DOUBLE_EQ(d->GetLeader(1).GetPoint(0).x(), -20.0);
    // A text placed right of both ends is put just past the right end, now the first point.
    ZVCoord c;
    ASSERT_EQ(d->GetTextCenter(c), 0);
    // The centre minus half the width is the left edge of the text. It has to lie at x = 0, the
    // end on the right.
    EXPECT_NEAR(c.x() - HalfTextWidth(d), 0.0, 1e-9);
}

TEST_F(ZVLinearDimTest, StoredAndReadBack) {
    // Each of these settings is given a value chosen by the test, so one that was lost or read in
    // the wrong place would come back different.
    ZVDimAttrib a = Attrib();
    a.toleranceType = 3;
    a.positiveTolerance = 0.25;
    a.useDual = true;
    a.secondArrowStyle = 5;
    ZVLine* line = Line({1, 0, 0}, {4, 0, 0});
    ZVLinearDim* d = Dim(line, a);
    (void)d->SetAffixes("A|EOLB", "mm");
    doc.NoteState();
    // Binary and text files must both bring back the same dimension from the same document.
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        ASSERT_TRUE(copy.Open(doc.Save(enc)).ok());
        auto* back = ZVLinearDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
        ASSERT_NE(back, nullptr);
        EXPECT_DOUBLE_EQ(back->GetMeasuredValue(), 3.0);
        ZVDimAttrib got;
        back->GetAttrib(got);
        EXPECT_EQ(got.toleranceType, 3);
        EXPECT_EQ(got.positiveTolerance, 0.25);
        EXPECT_TRUE(got.useDual);
        EXPECT_EQ(got.secondArrowStyle, 5);
        EXPECT_EQ(back->GetFormattedText(), d->GetFormattedText());
        // The leader points are compared for exact equality, in the text encoding too, so no
        // digits may be lost on the way.
        EXPECT_EQ(back->GetLeader(1).GetPoints(), d->GetLeader(1).GetPoints());
        ASSERT_NE(back->GetLocation(1), nullptr);
        // The point has to name the dimension in the copy as its parent, which shows that the link
        // between them was rebuilt while reading.
        EXPECT_EQ(back->GetLocation(1)->Parent(), back);
    }
}

TEST_F(ZVLinearDimTest, ExportsLinDim) {
    // The exported dimension measures a bare reference line, and mode 2 is the one that allows it.
    ZVWinApp::s_nDimAssociativity = 2;
    ZVLinearDim* d = Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0,
                                                     ZVCoord(1, 2, 0), ZVRefLine({0, 0, 0}, {3.5, 0, 0})));
    const std::string path = dir / "lindim.zml";
    {
        // The inner scope ends the file object before the text is read back from the same path.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // The result here is -1, although the complete LINDIM text is written, as the comparison
        // below shows. The return value therefore does not tell whether text was produced.
        EXPECT_EQ(d->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    // The fixture member has to be named with its class. Inside its own initialiser the plain name
    // would already mean the new string.
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    // From this command to the end of the file the text is compared whole, so anything added
    // behind the dimension is noticed too. The attribute arrays written before it are only
    // searched for.
    const std::size_t at = text.find("CLEAR adRefLn");
    ASSERT_NE(at, std::string::npos);
    // Numbers are written by the exporter's own formatting function, so the expectation fixes
    // their values and order and not how a number looks.
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    // The array takes the reference line as six numbers, start then end: 0, 0, 0, 3.5, 0, 0. The
    // text position 1, 2, 0 follows in the LINDIM line, which then refers to the array by name.
    EXPECT_EQ(text.substr(at), "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[6] = {" + n(0) + ", " + n(0) +
                                   ", " + n(0) + ", " + n(3.5) + ", " + n(0) + ", " + n(0) +
                                   "}\nLINDIM 0.0, 1, , , " + n(1) + ", " + n(2) + ", " + n(0) +
                                   ", , , adRefLn, 9, " + level +
                                   ", \"DejaVu Sans\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n"
                                   "CLEAR hDim\nHENTITY hDim\nLASTENT hDim\nDIMEXTRA hDim, 0, " +
                                   n(0) + ", \"4\", \"\", \"\", \"\", \"\", \"IN\", \"mm\", 46, 0, " + n(1) +
                                   ", 0, " + n(1) + ", " + n(0) + "\n\n");
    EXPECT_NE(text.find("ARRAY aiDimInfo[35] = { \\\n\t0, 0, 0, 0, 0, 0, 0, 0, 46, 1, 0, \\\n\t1, "),
              std::string::npos);
    EXPECT_NE(text.find("ARRAY adDimInfo[9] = {"), std::string::npos);
}

// The inner angle from the direction of line a to that of line b.
double InnerAngle(const ZVLine* a, const ZVLine* b) {
    const ZVCoord da = a->GetEnd() - a->GetStart(), db = b->GetEnd() - b->GetStart();
    // The order of the lines does not change the result: b - a may give 30 degrees and a - b 330,
    // and the fold below brings both to 30.
    const double d = ZVMath::Normalize(ZVMath::atan3(db.y(), db.x()) - ZVMath::atan3(da.y(), da.x()));
    return d <= ZVMath::PI ? d : 2 * ZVMath::PI - d;
}

// The associativity property: random edits of lines carrying linear dimensions (on each line) and
// angular ones (between neighbouring lines) and chamfer ones, a baseline set from the first line's
// start to the other lines' ends, and of arcs carrying a radius and a diameter, in modes 0 and 2. After every
// step each dimension measures its lines, or is gone (mode 0) or an orphan (mode 2) when one of them is;
// undoing everything gives back the very store it started from.
TEST_F(ZVLinearDimTest, DimensionsFollowRandomEditsUndoAndRedo) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ZVWinApp::s_nDimAssociativity = mode;
        // Each mode gets a document of its own, so the undo history and the objects of the first
        // mode cannot reach the second.
        ZVPartDoc part;
        ZVLevel* lv = AddLevel(part, 1, "Geometry");
        ZVStore& st = part.GetGDoc();
        std::vector<ZVLine*> lines;
        std::vector<ZVLinearDim*> dims;
        std::vector<ZVAngularDim*> angles;
        for (int i = 0; i < 6; ++i) {
            // No two lines parallel, so that every angle can be measured.
            auto* line = st.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, i, 0),
                                           ZVCoord(3 + i, i + 0.7 * i, 0));
            lv->add_entity(line);
            auto* a = st.create<ZVEndEntLoc>(E(line), true, 1, nullptr, nullptr);
            auto* b = st.create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
            auto* d = st.create<ZVLinearDim>(nullptr, Attrib(), ZVMatrix(), "", "", nullptr, a, b, 0, 1.0,
                                             0.0, nullptr, false, 0);
            lv->add_entity(d);
            lines.push_back(line);
            dims.push_back(d);
        }
        // Makes a new location at each call, so no two dimensions share one although many of them
        // follow the same line.
        const auto ends = [&](ZVLine* line, bool start) {
            return st.create<ZVEndEntLoc>(E(line), start, 1, nullptr, nullptr);
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ZVLine* a = lines[i];
            // The remainder joins the last line to the first, so six lines carry six angles and
            // each line is used by two of them.
            ZVLine* b = lines[(i + 1) % lines.size()];
            ZVDimAttrib attrib = Attrib();
            attrib.representation = 3;
            auto* d = st.create<ZVAngularDim>(nullptr, attrib, ZVMatrix(), "", "", nullptr, ends(a, true),
                                              ends(a, false), ends(b, true), ends(b, false), true, nullptr);
            lv->add_entity(d);
            angles.push_back(d);
        }
        std::vector<ZVChamferDim*> chamfers;
        for (ZVLine* line : lines) {
            // The second argument of the pointer goes with the mode: 2 in mode 2, where the checks
            // below expect an orphan, and 6 in mode 0, where they expect the dimension to go with
            // its line. The arcs' dimensions do the same.
            auto* d = st.create<ZVChamferDim>(nullptr, Attrib(), ZVMatrix(), "", "", nullptr,
                                              zv_ptr<ZVLine>(line, mode == 2 ? 2 : 6), 0, 0, 1.0, nullptr);
            lv->add_entity(d);
            chamfers.push_back(d);
        }
        auto* set = st.create<ZVBaseLinearDim>(nullptr, Attrib(), ZVMatrix(), nullptr, ends(lines[0], true),
                                               2, 0, 1.0, 0.0, nullptr);
        lv->add_entity(set);
        // Slot 0 is empty because the first line gives the base and has no member. This keeps
        // members[i] and lines[i] together, and it is why the loops over the members start at 1.
        std::vector<ZVBaseLinearDim*> members{nullptr};
        for (std::size_t i = 1; i < lines.size(); ++i)
            members.push_back(set->AddDimension(nullptr, "", "", ends(lines[i], false), nullptr));
        std::vector<ZVArc*> arcs;
        std::vector<ZVCircularDim*> radii, diameters;
        for (int i = 0; i < 3; ++i) {
            ZVMatrix at;
            at.Translate(10.0 * i, -5, 0);
            auto* arc = st.create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0 + i, 0.5 * i, i == 0 ? 0.0 : 2.0);
            lv->add_entity(arc);
            arcs.push_back(arc);
            // Every arc gets both kinds, style 5 for the radius and style 4 for the diameter, so
            // the three vectors run side by side with the same index.
            for (const unsigned char style : {5, 4}) {
                auto* d = st.create<ZVCircularDim>(nullptr, Attrib(), ZVMatrix(), "", "", nullptr,
                                                   zv_ptr<ZVArc>(arc, mode == 2 ? 2 : 6), style, 0, 1.0,
                                                   false, nullptr, ZVCoord(), ZVCoord(), nullptr);
                lv->add_entity(d);
                (style == 4 ? diameters : radii).push_back(d);
            }
        }
        // Closes the whole construction as one undo step. The count of steps starts at 0 from
        // here, and the loop below never undoes beyond this point.
        part.NoteState();
        // Every line, dimension and location as it was (the document's own step counter moves on).
        const auto images = [&] {
            std::vector<std::string> out;
            for (std::size_t i = 0; i < dims.size(); ++i) {
                out.push_back(st.image(*lines[i]));
                out.push_back(st.image(*dims[i]));
                for (int k = 0; k < 2; ++k) out.push_back(st.image(*dims[i]->GetLocation(k)));
                out.push_back(st.image(*angles[i]));
                for (int k = 0; k < 4; ++k) out.push_back(st.image(*angles[i]->GetLocation(k)));
                out.push_back(st.image(*chamfers[i]));
            }
            out.push_back(st.image(*set));
            for (std::size_t i = 1; i < members.size(); ++i) out.push_back(st.image(*members[i]));
            // The casts give the three pointers one common type, which the list in the inner loop
            // needs.
            for (std::size_t i = 0; i < arcs.size(); ++i)
                for (GAtom* a : {static_cast<GAtom*>(arcs[i]), static_cast<GAtom*>(radii[i]),
                                 static_cast<GAtom*>(diameters[i])})
                    out.push_back(st.image(*a));
            return out;
        };
        const std::vector<std::string> start = images();
        // The seed is fixed, so a failure comes back at the same step. The two SCOPED_TRACE calls
        // then name the mode and the step.
        std::mt19937 rng(5202);
        std::uniform_real_distribution<double> coord(-50, 50);
        int steps = 0, edits = 0;
        for (int step = 0; step < 800; ++step) {
            SCOPED_TRACE(step);
            // Eight operations with equal chances: 0 and 1 move an end, 2 trims, 3 deletes a line,
            // 4 undoes, 5 redoes, 6 deletes an arc or changes its radius, and 7 moves an arc.
            const int op = static_cast<int>(rng() % 8);
            ZVLine* line = lines[rng() % lines.size()];
            ZVArc* arc = arcs[rng() % arcs.size()];
            // A deleted line or arc cannot be edited, so the step is passed over. Undo and redo
            // always go ahead, and they are the only way for a deleted one to come back.
            if (op <= 3 && line->is_ghost()) continue;
            if (op >= 6 && arc->is_ghost()) continue;
            switch (op) {
                case 6:
                    // One time in four the arc is deleted. Otherwise its radius becomes a value
                    // from 0.25 to 20.23, so it never shrinks to nothing.
                    if (rng() % 4 == 0)
                        g_forget(arc);
                    else
                        arc->SetRadius(0.25 + static_cast<double>(rng() % 1000) / 50.0);
                    break;
                case 7:
                    (void)ZVEntityMoves::Translate(*arc, ZVCoord(coord(rng), coord(rng), 0));
                    break;
                case 0:
                    line->SetEnd(ZVCoord(coord(rng), coord(rng), 0));
                    break;
                case 1:
                    line->SetStart(ZVCoord(coord(rng), coord(rng), 0));
                    break;
                // The last argument stays between 0.25 and 0.745, away from both 0 and 1.
                case 2:
                    (void)line->Trim(rng() % 2 == 0, 1,
                                     0.25 + 0.5 * static_cast<double>(rng() % 100) / 100.0);
                    break;
                case 3:
                    g_forget(line);
                    break;
                case 4:
                    // Without the test for steps an undo could take back the construction itself,
                    // and the checks below would then look at objects that do not exist yet.
                    if (steps > 0 && part.Undo()) --steps;
                    break;
                default:
                    // Redo gives false when nothing is waiting, and then the count stays as it is.
                    // This happens after each new edit and before the first undo.
                    if (part.Redo()) ++steps;
                    break;
            }
            // Edits are closed as one undo step each, so steps is the number of undo calls that
            // lead back to the start. Undo and redo have already adjusted the count and must not
            // record a state of their own.
            if (op <= 3 || op >= 6) {
                part.NoteState();
                ++steps;
                ++edits;
            }
            for (std::size_t i = 0; i < dims.size(); ++i) {
                SCOPED_TRACE(i);
                if (lines[i]->is_ghost()) {
                    if (mode == 0)
                        EXPECT_TRUE(dims[i]->is_ghost());
                    else
                        EXPECT_TRUE(!dims[i]->is_ghost() && !dims[i]->IsAttached());
                } else {
                    ASSERT_FALSE(dims[i]->is_ghost());
                    // A dimension that undo brought back has to be attached again, and not only
                    // exist with the right value.
                    ASSERT_TRUE(dims[i]->IsAttached());
                    EXPECT_NEAR(dims[i]->GetMeasuredValue(), Measured(lines[i]), kValueTol);
                }
                if (lines[i]->is_ghost()) {
                    if (mode == 0)
                        EXPECT_TRUE(chamfers[i]->is_ghost());
                    else
                        EXPECT_TRUE(!chamfers[i]->is_ghost() && !chamfers[i]->IsAttached());
                } else {
                    // The chamfer value is the line's full length times the sine of 45 degrees. A
                    // line with the differences 3 and 4 is 5 long and gives 3.5355.
                    const ZVCoord d = lines[i]->GetEnd() - lines[i]->GetStart();
                    EXPECT_NEAR(chamfers[i]->GetMeasuredValue(),
                                std::hypot(d.x(), d.y()) * std::sin(ZVMath::PI / 4), kValueTol);
                }
                const ZVLine* a = lines[i];
                const ZVLine* b = lines[(i + 1) % lines.size()];
                // An angle needs both its lines, so losing either one removes it or makes it an
                // orphan. It is whole again only when both are back.
                if (a->is_ghost() || b->is_ghost()) {
                    if (mode == 0)
                        EXPECT_TRUE(angles[i]->is_ghost());
                    else
                        EXPECT_TRUE(!angles[i]->is_ghost() && !angles[i]->IsAttached());
                } else {
                    ASSERT_FALSE(angles[i]->is_ghost());
                    ASSERT_TRUE(angles[i]->IsAttached());
                    EXPECT_NEAR(angles[i]->GetMeasuredValue(), InnerAngle(a, b), kAngleTol);
                }
            }
            // The set goes with its base line in mode 0 (its members with it); a member with its line.
            if (lines[0]->is_ghost() && mode == 0) {
                EXPECT_TRUE(set->is_ghost());
            }
            // The loop also stops when the set is gone, since there is then no frame to measure
            // in.
            for (std::size_t i = 1; i < members.size() && !set->is_ghost(); ++i) {
                SCOPED_TRACE("member " + std::to_string(i));
                if (lines[i]->is_ghost()) {
                    if (mode == 0) {
                        EXPECT_TRUE(members[i]->is_ghost());
                    }
                    continue;
                }
                // With the base line gone, which leaves the set alive in mode 2, there is no base
                // point to compute an expected value from.
                if (lines[0]->is_ghost() || members[i]->is_ghost()) continue;
                ZVCoord base = lines[0]->GetStart(), end = lines[i]->GetEnd();
                // A baseline member measures along the x direction of the set's frame, so both
                // points are brought into that frame first. The difference in world x would be
                // right only while the frame is not turned.
                set->FromWorld(base);
                set->FromWorld(end);
                EXPECT_NEAR(members[i]->GetMeasuredValue(), std::fabs(end.x() - base.x()), kValueTol);
            }
            for (std::size_t i = 0; i < arcs.size(); ++i) {
                SCOPED_TRACE("arc " + std::to_string(i));
                // Both dimensions of the arc are checked against the same radius, doubled for the
                // diametral one: a radius of 3 must give 3 and 6.
                for (ZVCircularDim* d : {radii[i], diameters[i]}) {
                    if (arcs[i]->is_ghost()) {
                        if (mode == 0)
                            EXPECT_TRUE(d->is_ghost());
                        else
                            EXPECT_TRUE(!d->is_ghost() && !d->IsAttached());
                    } else {
                        ASSERT_FALSE(d->is_ghost());
                        EXPECT_NEAR(d->GetMeasuredValue(), arcs[i]->GetRadius() * (d->IsDiametral() ? 2 : 1),
                                    kValueTol);
                        // The frame stays on the arc's centre.
                        ZVCoord o(0, 0, 0);
                        // The origin of the dimension's frame, taken to the world, has to fall on
                        // the arc's centre. This catches a moved arc whose dimension kept the
                        // right value but stayed behind.
                        d->ToWorld(o);
                        EXPECT_NEAR(ZVMath::Distance(o, arcs[i]->GetWorldCenter(), nullptr), 0.0, 1e-9);
                    }
                }
            }
        }
        EXPECT_GT(edits, 100);  // the sequence edits, rather than only undoing and redoing
        // Undoes every step still counted, and each undo must succeed. A miscount in the loop
        // would show here or in the comparison of the images.
        for (; steps > 0; --steps) ASSERT_TRUE(part.Undo());
        EXPECT_EQ(images(), start);
        // The images compare what is stored. This looks at the measured values once more, through
        // the lines as they are now.
        for (std::size_t i = 0; i < dims.size(); ++i)
            EXPECT_NEAR(dims[i]->GetMeasuredValue(), Measured(lines[i]), kValueTol);
    }
}

}  // namespace

namespace {

// A part read in a mode that does not allow its dimensions loses them, says so once, and keeps the
// rest; the same part read where they are allowed keeps them.
TEST_F(ZVLinearDimTest, DimensionsTheModeDoesNotAllowAreDroppedOnLoadWithOneMessage) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVLine* line = Line({0, 0, 0}, {5, 0, 0});
    // Two dimensions are stored, so that the single message on loading shows it is given per load
    // and not per dimension.
    for (double x : {3.0, 4.0})
        (void)Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(),
                                              ZVRefLine({0, 0, 0}, {x, 0, 0})));
    doc.NoteState();
    // The bytes are saved once, in the mode that allows the dimensions. Each case then reads the
    // same bytes, and only the mode at the time of reading differs.
    const std::string saved = doc.Save(g_encoding::binary);
    // Modes 1 and 0 both drop the two dimensions but explain it with different messages. Mode 2
    // keeps them and says nothing.
    struct Case {
        int mode;
        std::size_t dimensions;
        unsigned message;  // the one message, or 0 for none
    } cases[] = {{2, 2, 0}, {1, 0, 883}, {0, 0, 876}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZVWinApp::s_nDimAssociativity = c.mode;
        // Forgets the messages of the row before, so the count below covers this load alone.
        boxes->Clear();
        ZVPartDoc copy;
        ASSERT_TRUE(copy.Open(saved).ok());
        std::size_t dims = 0;
        // Counts over every live object in the store and not by ID, so a dimension left behind
        // under another ID would be counted as well.
        for (GAtom* a : copy.GetGDoc().live_atoms()) dims += ZVLinearDim::downcast(a) ? 1 : 0;
        EXPECT_EQ(dims, c.dimensions);
        // The line has to survive in each mode: only the dimensions are dropped.
        EXPECT_NE(copy.GetDatabase()->entity_lookup(line->GetID()), nullptr);
        ASSERT_EQ(boxes->Shown().size(), c.message ? 1u : 0u);
        if (c.message != 0) {
            EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(c.message));
        }
        // The flag is shared by all dimensions and has to be down again after each load, or the
        // next load would report a loss that did not happen in it.
        EXPECT_FALSE(ZVDimension::s_bDimDropped);
    }
}

}  // namespace

namespace {

// Gives a view of the string's own bytes, without a copy. It is valid only while that string lives
// unchanged.
const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Older dimension streams, built by hand after the text part, read into today's form: the unit
// scale of version 1 was stored as its reciprocal and the dual conversion against the part's unit,
// the component attributes came here (a pen of 0 not set), the displayed components were the
// requested ones and the superscript scale came last.
TEST_F(ZVLinearDimTest, VersionOneAndTwoDimensionsReadIntoTodaysForm) {
    for (const std::uint16_t version : {std::uint16_t{1}, std::uint16_t{2}}) {
        SCOPED_TRACE(version);
        ZVDimension source;
        g_stream w(g_stream::file, g_encoding::binary, &store());
        // Only the text part is written by the class itself. What follows is written by hand, in
        // the order the old versions stored it.
        source.ZVText::stream(w);
        ZVCoord position(1, 2, 0);
        // The C++ type of each variable decides how the stream writes it, so the types belong to
        // the old format as much as the order does. Making one of the bytes an int would shift
        // everything behind it.
        double measured = 3.0, supplied = 0.0, unitScale = 4.0, actualScale = 1.0, gap = 1.0, leaderGap = 0.5,
               arrowGap = 0.0, shear = 0.0, dualConversion = 25.4, positive = 0.0, negative = 0.0,
               supSub = 0.625;
        std::uint8_t valueType = 0, modifier = 0, direction = 2, arrowColour = 7, arrowPen = 0,
                     leaderColour = 255, leaderPen = 3, witnessColour = 255, witnessPen = 0, standard = 1,
                     actualUnits = 0, units = 0, rep = 0, roundoff = 2, precision = 3, dualUnits = 1,
                     dualRep = 0, dualRoundoff = 2, dualPrecision = 3, dualPlacement = 1, tolerance = 0;
        bool yes = true, no = false;
        char point = '.';
        std::string unitLabel = "IN", dualLabel = "mm";
        w << position << measured << supplied << valueType << modifier;
        // The run yes, no, yes, yes comes back below as the first witness line shown, the second
        // not, and both leaders shown.
        w << no << no << no << no << yes << no << yes << yes << no;  // reference .. solid leader
        // The arrow and witness pens are 0 and are read as 255, the value for not set. The leader
        // pen of 3 is a real one and stays 3.
        w << direction << yes << arrowColour << arrowPen << leaderColour << leaderPen << witnessColour
          << witnessPen;
        // The unit scale goes in as 4 for both versions. Version 1 means its reciprocal and reads
        // back as 0.25, while version 2 reads back as 4.
        w << no << point << yes << standard << actualUnits << units << no << actualScale << unitScale;
        w << unitLabel << rep << roundoff << precision << gap << leaderGap << no << arrowGap << shear << yes
          << dualUnits << no << dualConversion;
        w << dualLabel << dualRep << dualRoundoff << dualPrecision << point << no << no << dualPlacement;
        w << tolerance << positive << negative << supSub;
        for (int k = 0; k < 5; ++k) zv_string().stream(w);
        // Version 2 has one more flag at the end. Version 1 stops before it, and its dimensions
        // come back with the mode on, as the check of Is3DConstMode shows.
        if (version == 2) w << no;  // 3D constant mode
        // Tells the reader which version the dimension's part was stored in, since the bytes do
        // not say so themselves. The map is handed over by address and has to live until the
        // reading is done.
        const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVDimension::Type, version}};
        g_stream r(g_stream::file, g_encoding::binary, &store(), Bytes(w.buffer()), w.buffer().size());
        r.set_stored_versions(&versions);
        auto back = std::make_unique<ZVDimension>();
        back->stream(r);
        ASSERT_TRUE(r.ok()) << r.error();
        ZVDimAttrib a;
        back->GetAttrib(a);
        EXPECT_DOUBLE_EQ(a.unitScale, version == 1 ? 0.25 : 4.0);
        EXPECT_DOUBLE_EQ(a.dualConversion, version == 1 ? 1 / 25.4 : 25.4);
        EXPECT_EQ(back->Is3DConstMode(), version == 1);
        EXPECT_TRUE(a.useComponentAttributes);
        EXPECT_EQ(a.arrow.colour, 7);
        EXPECT_EQ(a.arrow.pen, 255);
        EXPECT_EQ(a.leader.pen, 3);
        EXPECT_EQ(a.witness.pen, 255);
        EXPECT_EQ(a.arrowDirection, 2);
        EXPECT_TRUE(back->IsFirstWitnessDisplayed());
        EXPECT_FALSE(back->IsSecondWitnessDisplayed());
        EXPECT_TRUE(back->IsFirstLeaderDisplayed());
        EXPECT_TRUE(back->IsSecondLeaderDisplayed());
        // The old streams know only one arrow. The second one gets style 0 and takes its height
        // from the first.
        EXPECT_EQ(back->GetSecondArrowStyle(), 0);
        EXPECT_EQ(back->GetSecondArrowHeight(), back->GetArrowHeight());
        EXPECT_EQ(back->GetSupSubScale(), 0.625);
        EXPECT_EQ(back->GetJustification(), 1);  // the dual value goes below
        EXPECT_DOUBLE_EQ(back->GetMeasuredValue(), 3.0);
    }
}

// A stream that ends inside the dimension is refused, not read half.
TEST_F(ZVLinearDimTest, ATruncatedDimensionStreamIsRefused) {
    ZVLine* line = Line({0, 0, 0}, {5, 0, 0});
    ZVLinearDim* d = Dim(line);
    g_stream w(g_stream::file, g_encoding::binary, &store());
    d->stream(w);
    const std::string whole = w.buffer();
    // One cut falls in the middle of the data and one only three bytes before the end, so a stream
    // that lacks just its last field must be refused as well.
    for (const std::size_t cut : {whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE(cut);
        // The reader gets the whole buffer's address but only the shortened length, so it has to
        // respect the length it was told.
        g_stream r(g_stream::file, g_encoding::binary, &store(), Bytes(whole), cut);
        ZVLinearDim back;
        back.stream(r);
        EXPECT_FALSE(r.ok());
    }
}

}  // namespace

namespace {

// A transform that is not rigid takes the measured points where it takes the world: a scale by 2
// about the origin doubles the reference line's world ends and the value; a mirror keeps it.
TEST_F(ZVLinearDimTest, ScalesAndMirrorsCarryTheReferenceLineWithTheWorld) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVMatrix at;
    at.Translate(1, 2, 0);
    ZVMatrix scale;
    scale.SetScale(2.0);
    // The matrix is diagonal, so it means the same whether its numbers are read by rows or by
    // columns. It turns x into -x and leaves y and z alone.
    const double flip[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const ZVMatrix mirror(flip);
    // The line runs from (1, 2) to (5, 2) in the world. Doubling gives (2, 4) to (10, 4) with the
    // value 8; the mirror gives (-1, 2) to (-5, 2), still 4 long.
    struct Case {
        const char* what;
        ZVMatrix m;
        ZVS::XFormType type;
        ZVCoord start, end;
        double value;
    } cases[] = {{"scale", scale, ZVS::Scale, {2, 4, 0}, {10, 4, 0}, 8.0},
                 {"mirror", mirror, ZVS::Mirror, {-1, 2, 0}, {-5, 2, 0}, 4.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets a new dimension, so the second transform does not work on the result of
        // the first.
        ZVLinearDim* d = Add(store().create<ZVLinearDim>(Attrib(), at, zv_string(), 0, 1.0, ZVCoord(1, 1, 0),
                                                         ZVRefLine({0, 0, 0}, {4, 0, 0})));
        ASSERT_EQ(d->XForm(c.m, c.type, nullptr, nullptr), 0);
        // The reference line is held in the dimension's frame, and a transform may change the
        // frame, the line or both. Only the ends taken to the world can be compared with the
        // expected points.
        ZVCoord s = d->GetRefLine().GetStart(), e = d->GetRefLine().GetEnd();
        d->ToWorld(s);
        d->ToWorld(e);
        EXPECT_NEAR(ZVMath::Distance(s, c.start, nullptr), 0.0, 1e-9);
        EXPECT_NEAR(ZVMath::Distance(e, c.end, nullptr), 0.0, 1e-9);
        EXPECT_NEAR(d->GetMeasuredValue(), c.value, 1e-9);
    }
}

// A stretch moves the reference-line ends that lie inside the box; when the frame goes with a
// moved start, the text stays where it was in the world (a moved end alone may refit it).
TEST_F(ZVLinearDimTest, AStretchMovesTheEndsInsideTheBoxAndTheTextStays) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVMatrix at;
    at.Translate(1, 2, 0);
    const ZVMatrix axes;
    // Lists the corners of a square around a point, one after another along its edge. The default
    // half width of 0.5 encloses one end of the line and leaves the other, 4 units away, outside.
    auto square = [](double x, double y, double half = 0.5) {
        return std::vector<ZVCoord>{{x - half, y - half, 0},
                                    {x + half, y - half, 0},
                                    {x + half, y + half, 0},
                                    {x - half, y + half, 0}};
    };
    // The line runs from (1, 2) to (5, 2). Moving only the start by -2 gives a length of 6, and
    // only the end by 3 gives 7. A half width of 3 around (3, 2) spans x from 0 to 6 and takes
    // both ends, so the length stays 4.
    struct Case {
        const char* what;
        std::vector<ZVCoord> box;
        ZVCoord offset, start, end;  // world
        double value;
    } cases[] = {
        {"the start", square(1, 2), {-2, 0, 0}, {-1, 2, 0}, {5, 2, 0}, 6.0},
        {"the end", square(5, 2), {3, 0, 0}, {1, 2, 0}, {8, 2, 0}, 7.0},
        {"both ends", square(3, 2, 3), {0, 1, 0}, {1, 3, 0}, {5, 3, 0}, 4.0},
        {"neither", square(3, 2), {9, 9, 0}, {1, 2, 0}, {5, 2, 0}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLinearDim* d = Add(store().create<ZVLinearDim>(Attrib(), at, zv_string(), 0, 1.0, ZVCoord(1, 1, 0),
                                                         ZVRefLine({0, 0, 0}, {4, 0, 0})));
        // Closes the creation as a step, so that the note_state after the stretch answers for the
        // stretch alone.
        ASSERT_TRUE(store().note_state());
        auto world = [&](ZVCoord p) {
            d->ToWorld(p);
            return p;
        };
        const ZVCoord textBefore = world(d->GetTextPosition());
        // Worked out from the expected result: an end was inside if the value or the start
        // changes. The row for both ends keeps its value of 4 and is recognised by its start.
        const bool inside = c.value != 4.0 || c.start != ZVCoord(1, 2, 0);
        const bool frameMoves = c.start != ZVCoord(1, 2, 0);
        EXPECT_EQ(d->InBox(axes, c.box), inside);
        ASSERT_EQ(d->BoxMove(axes, c.box, c.offset), 0);
        EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine().GetStart()), c.start, nullptr), 0.0, 1e-12);
        EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine().GetEnd()), c.end, nullptr), 0.0, 1e-12);
        if (frameMoves) {
            EXPECT_NEAR(ZVMath::Distance(world(d->GetTextPosition()), textBefore, nullptr), 0.0, 1e-12);
        }
        EXPECT_NEAR(d->GetMeasuredValue(), c.value, kValueTol);
        // There is a new state to record only if something moved. A box that holds neither end
        // must leave the dimension untouched, and then no undo step appears.
        EXPECT_EQ(store().note_state(), inside);
        // Without a step from the stretch, an undo here would take back the creation of the
        // dimension.
        if (!inside) continue;
        ASSERT_TRUE(store().undo());
        EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine().GetStart()), ZVCoord(1, 2, 0), nullptr), 0.0,
                    1e-12);
        EXPECT_NEAR(d->GetMeasuredValue(), 4.0, kValueTol);
    }
}

}  // namespace

namespace {

// A burst gives the leaders and witness lines once, as leader-witness lines; of the drawing
// itself only the text, which lies inside the text box.
TEST_F(ZVLinearDimTest, BurstsItsLinesOnceAndItsTextAsDrawn) {
    // The level displayed, as a part's levels are in a view, with TrueType fonts.
    ZVFontManager::InitFont(dir / "support");
    // The text pieces of a burst come from what is drawn, so the display has to be set up before
    // the dimension is made and drawn.
    OpenRoot();
    ZVPartTestFixture::level->CreateSegment(false);
    ZVLine* line = Line({0, 0, 0}, {20, 0, 0});
    ZVDimAttrib a = Attrib();
    a.arrowStyle = 1;
    ZVLinearDim* d = Dim(line, a);
    // Puts the text well above the measured line, so a piece of a line that was burst as text
    // would fall outside the text box and fail the checks below.
    d->SetTextPosition(ZVCoord(8, 5, 0));
    d->RefreshDisplay();
    // The dimension has to be drawn before it is burst, or there would be no text to take over.
    ASSERT_EQ(d->AddToHDB(false), 0);
    ZVAtomSet<ZVEntity> pieces{kPtrStandard};
    ASSERT_EQ(d->BurstTo(pieces), 0);
    ZVCoord ul, ur, ll, lr;
    d->GetTextBox(ul, ur, ll, lr);
    int lines = 0, text = 0;
    for (ZVEntity* e : pieces.elements()) {
        // The pieces fall into two groups: leader-witness lines are only counted, and whatever
        // else comes out is taken as text and has to lie in the box.
        if (ZVLdrWit::downcast(e)) {
            ++lines;
            continue;
        }
        ++text;
        ZVCoord lo, hi;
        ASSERT_EQ(e->BBox(lo, hi, nullptr, nullptr), 0);
        // The box of a piece is in world coordinates and the text box in the dimension's frame.
        // The frame is not turned against the world here, so lo and hi are still the lower and
        // upper corners after the conversion.
        d->FromWorld(lo);
        d->FromWorld(hi);
        EXPECT_GE(lo.x(), ll.x() - 1e-6);
        EXPECT_LE(hi.x(), lr.x() + 1e-6);
        EXPECT_GE(lo.y(), ll.y() - 1e-6);
        EXPECT_LE(hi.y(), ul.y() + 1e-6);
    }
    // Two leaders and two witness lines. Taking the same lines from the drawing a second time
    // would either raise this count or leave pieces outside the text box.
    EXPECT_EQ(lines, 4);
    EXPECT_GT(text, 0);  // the text was drawn, and burst
    ZVFontManager::Terminate();
}

}  // namespace

namespace {

// A mirror keeps every kind's frame facing the viewer (a flipped frame would show its text from
// behind): the measured points land where the mirror takes them in the world, the value stays, and
// a horizontal dimension's text still reads from left to right.
TEST_F(ZVLinearDimTest, AMirrorTurnsEveryKindsFrameAndMirrorsItsPoints) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVMatrix at;
    at.Translate(1, 2, 0);
    const double flip[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const ZVMatrix mirror(flip);
    ZVDimAttrib degrees = Attrib();
    degrees.representation = 3;
    degrees.units = 6;
    ZVLinearDim* linear = Add(store().create<ZVLinearDim>(Attrib(), at, zv_string(), 0, 1.0, ZVCoord(2, 1, 0),
                                                          ZVRefLine({0, 0, 0}, {4, 0, 0})));
    ZVAngularDim* angular =
        Add(store().create<ZVAngularDim>(degrees, at, ZVCoord(3, 2, 0), ZVRefLine({0, 0, 0}, {5, 0, 0}),
                                         ZVRefLine({0, 0, 0}, {3, 3, 0}), true));
    ZVChamferDim* chamfer = Add(store().create<ZVChamferDim>(Attrib(), at, 0, 1.0, ZVCoord(6, 5, 0),
                                                             ZVRefLine({1, 1, 0}, {3, 3, 0}), 0));
    ZVCircularDim* radius = Add(store().create<ZVCircularDim>(
        Attrib(), at, 0, 1.0, ZVCoord(4, 4, 0), ZVRefArc({0, 0, 0}, 2.0, 0.0, 2 * ZVMath::PI),
        ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord()));
    // The function pointer lets one loop check all four kinds. Each lambda casts to the kind of
    // the dimension in its own row, so the two must stay together.
    struct Case {
        const char* what;
        ZVDimension* d;
        std::vector<ZVCoord> (*points)(const ZVDimension*);
    } cases[] = {
        {"linear", linear,
         [](const ZVDimension* d) {
             const ZVRefLine& l = static_cast<const ZVLinearDim*>(d)->GetRefLine();
             return std::vector<ZVCoord>{l.GetStart(), l.GetEnd()};
         }},
        {"angular", angular,
         [](const ZVDimension* d) {
             const auto* a = static_cast<const ZVAngularDim*>(d);
             return std::vector<ZVCoord>{a->GetRefLine(0).GetStart(), a->GetRefLine(0).GetEnd(),
                                         a->GetRefLine(1).GetStart(), a->GetRefLine(1).GetEnd()};
         }},
        {"chamfer", chamfer,
         [](const ZVDimension* d) {
             const ZVRefLine& l = static_cast<const ZVChamferDim*>(d)->GetRefLine();
             return std::vector<ZVCoord>{l.GetStart(), l.GetEnd()};
         }},
        {"radius", radius,
         [](const ZVDimension* d) {
             return std::vector<ZVCoord>{static_cast<const ZVCircularDim*>(d)->GetRefArc().GetCenter()};
         }},
    };
    const auto world = [](const ZVDimension* d, std::vector<ZVCoord> points) {
        for (ZVCoord& p : points) d->ToWorld(p);
        return points;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected points are taken before the transform: first to the world and then through
        // the mirror. The start of the linear one goes from (1, 2) to (-1, 2).
        std::vector<ZVCoord> want = world(c.d, c.points(c.d));
        for (ZVCoord& p : want) mirror.Multiply(p);
        ZVCoord text = c.d->GetTextPosition();
        c.d->ToWorld(text);
        mirror.Multiply(text);
        const double value = c.d->GetMeasuredValue();
        ASSERT_EQ(c.d->XForm(mirror, ZVS::Mirror, nullptr, nullptr), 0);
        const std::vector<ZVCoord> got = world(c.d, c.points(c.d));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(ZVMath::Distance(got[i], want[i], nullptr), 0.0, 1e-9) << "point " << i;
        EXPECT_NEAR(c.d->GetMeasuredValue(), value, 1e-9);
        // The frame's z direction must still be +Z in the world. A mirror applied straight to the
        // axes would leave a left-handed frame, so the transform has to turn the frame and adapt
        // the points to it.
        ZVCoord up(0, 0, 1);
        c.d->VectorToWorld(up);
        EXPECT_NEAR(ZVMath::Distance(up, ZVCoord(0, 0, 1), nullptr), 0.0, 1e-12)
            << "the frame faces the viewer";
        if (c.d == linear) {
            ZVCoord placed = c.d->GetTextPosition();
            c.d->ToWorld(placed);
            EXPECT_NEAR(placed.y(), text.y(), 1e-9) << "the text stays on its side of the line";
            // The text angle counts from the frame's own x direction, so the angle alone does not
            // tell how the text reads. Taken to the world, the direction must have x = 1: neither
            // upside down nor backwards.
            ZVCoord reading(std::cos(c.d->GetTextAngle()), std::sin(c.d->GetTextAngle()), 0);
            c.d->VectorToWorld(reading);
            EXPECT_NEAR(reading.x(), 1.0, 1e-9) << "the text reads from left to right";
        }
    }
}

}  // namespace

namespace {

// The verify report names each kind's own points and values under its own labels, after the
// dimension's: the text position, the values and the reference, short-zero and dual flags.
TEST_F(ZVLinearDimTest, EachKindsVerifyReportShowsItsPointsAndValues) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVMatrix at;
    at.Translate(1, 2, 0);
    ZVDimAttrib a = Attrib();
    // Only the linear dimension is marked as a reference. Its row 9048 must say yes while the
    // angular one's says no, so a report with a fixed word fails.
    a.reference = true;
    ZVLinearDim* linear = Add(store().create<ZVLinearDim>(a, at, zv_string(), 0, 1.0, ZVCoord(2, 1, 0),
                                                          ZVRefLine({0, 0, 0}, {4, 0, 0})));
    ZVAngularDim* angular =
        Add(store().create<ZVAngularDim>(Attrib(), at, ZVCoord(3, 2, 0), ZVRefLine({0, 0, 0}, {5, 0, 0}),
                                         ZVRefLine({0, 0, 0}, {3, 3, 0}), false));
    ZVCircularDim* radius = Add(store().create<ZVCircularDim>(
        Attrib(), at, 0, 1.0, ZVCoord(4, 4, 0), ZVRefArc({0, 0, 0}, 2.0, 0.0, 2 * ZVMath::PI),
        ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord()));
    auto* set =
        Add(store().create<ZVBaseLinearDim>(Attrib(), at, 0, 0, 1.0, ZVCoord(0, 0, 0), ZVCoord(0, -2, 0)));
    ASSERT_EQ(set->SetOffsetValue(5), 0);
    // The child's first point is (10, 0, 0) in the set's frame, shown as (11, 2, 0) in the world.
    // Its value is the 10 from the base plus the set's offset of 5, which makes 15, and the offset
    // is reported in a row of its own.
    ZVBaseLinearDim* child = set->AddFreeDimension({10, 0, 0}, {10, 3, 0}, nullptr);
    ASSERT_NE(child, nullptr);
    ZVLine* measured = Line({0, 0, 0}, {30, 40, 0});
    // This dimension follows the end of a line, so the report shows that point at (30, 40, 0) and
    // its origin at (0, 0, 0).
    ZVCoordinateDim* coordinate = Add(store().create<ZVCoordinateDim>(
        nullptr, Attrib(), ZVMatrix(), 0, 1.0, false, 0.5, 0, nullptr,
        store().create<ZVEndEntLoc>(E(measured), false, 1, nullptr, nullptr), nullptr));
    const std::string yes = ZVWinApp::LoadString(951), no = ZVWinApp::LoadString(952);
    const auto world = [](const ZVEntity* e, ZVCoord p) {
        e->ToWorld(p);
        return p;
    };
    struct Point {
        unsigned heading;
        ZVCoord at;
    };
    struct Case {
        const char* what;
        ZVDimension* d;
        std::vector<Point> points;                         // world
        std::vector<std::pair<unsigned, double>> numbers;  // label, value
        std::vector<std::pair<unsigned, std::string>> words;
    } cases[] = {
        {"linear",
         linear,
         {{9021, world(linear, linear->GetTextPosition())}},
         {{9020, 4.0}},
         {{9048, yes}, {9053, no}, {9054, no}}},
        {"angular", angular, {}, {}, {{9055, no}, {9048, no}}},
        {"radius", radius, {{9060, {1, 2, 0}}}, {{9020, 2.0}}, {}},
        {"baseline child", child, {{9056, {11, 2, 0}}}, {{9020, 15.0}, {9058, 5.0}}, {}},
        {"coordinate", coordinate, {{9063, {30, 40, 0}}, {9062, {0, 0, 0}}}, {{9066, 0.5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        int line = 1;
        // The call writes its rows into text and moves the line number on. Starting at 1, the
        // numbers used in the report are those below the final value of line.
        ASSERT_EQ(c.d->OnVerifyEntity(text, line), 0);
        // Builds the expected row with the same message and formatting as the report, so the test
        // depends on the values and not on the wording.
        const auto has = [&](unsigned id, std::initializer_list<ZVTextArg> values) {
            return text.find(ZVWinApp::FormatString(id, values)) != std::string::npos;
        };
        // A numbered row shows its value with some line number of this report.
        const auto numbered = [&](unsigned id, double v, bool axis = false) {
            for (int n = 1; n < line; ++n)
                if (axis ? has(id, {10, v, n}) : has(id, {v, n})) return true;
            return false;
        };
        for (const Point& p : c.points) {
            const std::size_t at = text.find(ZVWinApp::FormatString(p.heading, {}));
            ASSERT_NE(at, std::string::npos) << p.heading << "\n" << text;
            const double v[3] = {p.at.x(), p.at.y(), p.at.z()};
            // The messages for x, y and z have successive numbers, so 548 + i picks the row for
            // the axis.
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(numbered(548 + i, v[i], true)) << p.heading << " " << i << "\n" << text;
        }
        for (const auto& [id, v] : c.numbers) EXPECT_TRUE(numbered(id, v)) << id << "\n" << text;
        for (const auto& [id, w] : c.words) EXPECT_TRUE(has(id, {w})) << id << "\n" << text;
    }
}

// The report names what the settings choose, in the program's own texts: the value type, the
// units with the factors from the actual units, the arrow direction, the standard, the tolerance,
// the dual units (not for angles), a coordinate dimension's display type.
TEST_F(ZVLinearDimTest, TheVerifyReportNamesTheSettingsInTheProgramsTexts) {
    // Loads the program's own texts in place of those the fixture starts with, since this test
    // compares the names a user would read.
    std::ifstream in(ZV_TEST_CATALOG, std::ios::binary);
    std::stringstream texts;
    texts << in.rdbuf();
    host.texts = std::make_unique<ZVLanguageCatalog>();
    host.texts->Parse(texts.str());
    ZVWinApp::s_nDimAssociativity = 2;
    // Differs from the plain settings in each choice that the report names, so a row that ignored
    // its setting would show the name from the first case.
    ZVDimAttrib metric = Attrib();
    metric.units = 1;
    metric.arrowDirection = 2;
    metric.standard = 2;
    metric.toleranceType = 3;
    metric.valueType = 4;
    metric.dualUnits = 0;
    ZVDimAttrib angle = Attrib();
    angle.units = 6;
    auto* plain = Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(2, 1, 0),
                                                  ZVRefLine({0, 0, 0}, {4, 0, 0})));
    auto* inMillimetres = Add(store().create<ZVLinearDim>(metric, ZVMatrix(), zv_string(), 0, 1.0,
                                                          ZVCoord(2, 1, 0), ZVRefLine({0, 0, 0}, {4, 0, 0})));
    auto* angular =
        Add(store().create<ZVAngularDim>(angle, ZVMatrix(), ZVCoord(3, 2, 0), ZVRefLine({0, 0, 0}, {5, 0, 0}),
                                         ZVRefLine({0, 0, 0}, {3, 3, 0}), false));
    ZVLine* measured = Line({0, 0, 0}, {30, 40, 0});
    ZVCoordinateDim* coordinate = Add(store().create<ZVCoordinateDim>(
        nullptr, Attrib(), ZVMatrix(), 0, 1.0, false, 0.5, 0, nullptr,
        store().create<ZVEndEntLoc>(E(measured), false, 1, nullptr, nullptr), nullptr));
    coordinate->SetDisplayType(6);
    // The rows are listed in the order of the report. The factors belong to row 9043, which
    // appears once for the shown units and once for the dual ones: 1 and 25.4 for inches, 25.4 and
    // 1 for millimetres.
    struct Case {
        const char* what;
        ZVDimension* d;
        std::vector<std::pair<unsigned, std::string>> rows;  // label, name
        std::vector<double> factors;                         // row 9043, in order
        bool dualRows;
    } cases[] = {
        {"inches",
         plain,
         {{9028, "Measured"},
          {9044, "inch"},
          {9045, "inch"},
          {9047, "IN"},
          {9049, "Inside"},
          {9050, "ANSI (1982)"},
          {9052, "None"},
          {9046, "millimetre"},
          {9047, "mm"}},
         {1.0, 25.4},
         true},
        {"millimetres from inches",
         inMillimetres,
         {{9028, "Frozen"},
          {9044, "millimetre"},
          {9045, "inch"},
          {9049, "Automatic"},
          {9050, "ISO"},
          {9052, "Equal"},
          {9046, "inch"}},
         {25.4, 1.0},
         true},
        {"degrees", angular, {{9044, "degree"}}, {}, false},
        {"coordinate", coordinate, {{9067, "Primary over primary shrunk"}}, {1.0, 25.4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        int line = 1;
        ASSERT_EQ(c.d->OnVerifyEntity(text, line), 0);
        // A message number that the catalogue does not have leaves this mark in the text, so none
        // of the rows may lack its wording.
        EXPECT_EQ(text.find("[missing text"), std::string::npos) << text;
        std::size_t from = 0;
        for (const auto& [id, name] : c.rows) {
            // The line end belongs to the search, so a name that only begins with the expected one
            // is not accepted.
            const std::size_t at = text.find(ZVWinApp::FormatString(id, {name}) + "\r\n", from);
            ASSERT_NE(at, std::string::npos) << id << " " << name << "\n" << text;
            // The next search starts behind this row, which checks the order. It also keeps the
            // two rows 9047 apart: the first must show IN and the later one mm.
            from = at + 1;
        }
        std::vector<double> factors;
        // Only the beginning of the row serves as the search key, because the number and the line
        // number behind it vary. The ten characters have to end before the first of them.
        const std::string label = ZVWinApp::FormatString(9043, {0.0, 0}).substr(0, 10);
        for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
            // The factor stands behind the first tab of the row, and strtod stops at the first
            // character that does not belong to a number.
            const std::size_t tab = text.find('\t', at);
            factors.push_back(std::strtod(text.c_str() + tab + 1, nullptr));
        }
        // The angular case lists no factors, and the number of its factor rows is left open. For
        // the others a missing or additional row is an error.
        if (c.d != angular) {
            ASSERT_EQ(factors.size(), c.factors.size()) << text;
        }
        // The smaller of the two counts keeps the loop inside both vectors when they differ in
        // length, as they may for the angular case.
        for (std::size_t i = 0; i < std::min(factors.size(), c.factors.size()); ++i)
            EXPECT_NEAR(factors[i], c.factors[i], 1e-9) << text;
        // Looks for the dual units row with either of the two unit names. It has to be present for
        // lengths and absent for the angle.
        EXPECT_EQ(text.find(ZVWinApp::FormatString(9046, {ZVDimension::UnitName(1)})) != std::string::npos ||
                      text.find(ZVWinApp::FormatString(9046, {ZVDimension::UnitName(0)})) != std::string::npos,
                  c.dualRows)
            << text;
    }
}

}  // namespace

namespace {

// A point seen through a drawing instance that it names itself, without an entity it follows.
class SeenThrough : public ZVLocation {
public:
    // Keeps the instance only as a pointer and hands it back through GetDrawInst. It may be null,
    // which stands for a point seen through no instance.
    explicit SeenThrough(ZVDrawInst* instance) : instance_(instance) {}
    ZVDrawInst* GetDrawInst() const override { return instance_; }

private:
    ZVDrawInst* instance_;
};

// Two points may be dimensioned together when both are seen through no instance, through the same
// one, or through two that turn and scale the model alike wherever they stand on the sheet.
TEST_F(ZVLinearDimTest, PointsThroughTwoInstancesGoTogetherWhenTheyShowTheModelAlike) {
    ZVDrawInst* front = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
    ZVDrawInst* beside = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Beside");
    const ZVCoord there(40, 10, 0);
    // A null angle means only the position is given, so this instance stands elsewhere on the
    // sheet but shows the model as the front one does. For the turned one it is the other way
    // round: only an angle and no position.
    beside->SetPosition(&there, nullptr, false);
    ZVDrawInst* half = store().create<ZVDrawInst>(0.0, ZVMatrix(), 0.5, 1, "Half");
    ZVDrawInst* turned = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Turned");
    const double quarter = ZVMath::PI / 2;
    turned->SetPosition(nullptr, &quarter, false);
    // One missing instance is tried on each side, so a check that looked at the first point alone
    // would fail. The last two rows differ from the front view only in the scale or only in the
    // angle.
    struct Case {
        const char* what;
        ZVDrawInst *a, *b;
        bool ok;
    } cases[] = {
        {"no instance", nullptr, nullptr, true},
        {"one without", front, nullptr, false},
        {"the other without", nullptr, front, false},
        {"the same", front, front, true},
        {"placed elsewhere", front, beside, true},
        {"another scale", front, half, false},
        {"turned", front, turned, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeenThrough a(c.a), b(c.b);
        // Starts with an instance that no accepted row returns. A refused call that wrote to it
        // would be seen, and so would an accepted one that forgot to; with no instance on either
        // side it has to become null.
        const ZVDrawInst* instance = turned;
        EXPECT_EQ(ZVDimension::InstanceDetailingOK(&a, &b, instance), c.ok);
        EXPECT_EQ(instance, c.ok ? c.a : turned) << "the first point's instance, and nothing on refusal";
    }
}

}  // namespace
