// Chamfer dimensions: the leg length of the line, the chamfer symbol or "45°" around the value,
// the frame on the line's midpoint as the line changes, a lost line under each associativity mode,
// the stored form and the CHAMFDIM statement.
#include "entities/dimensions/ZVChamferDim.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVLine.h"
#include "platform/objstore/g_error.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds chamfer dimensions with fixed text settings, so that expected strings and positions don't
// depend on defaults, and puts back the associativity mode the tests change.
class ZVChamferDimTest : public ZVPartTestFixture {
protected:
    // The mode is static and would carry over into the next test. It is reset before the base
    // class tears down the part.
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
    // Three decimals let the value 0.125 show in full as ".125".
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 3;
        return a;
    }
    // The mode here only picks the kind of reference held on the line, 2 for mode 2 and 6
    // otherwise. It doesn't set the application's mode, so a test that needs mode 2 must set that
    // as well.
    ZVChamferDim* Dim(ZVLine* line, unsigned char type, const ZVDimAttrib& a = Attrib(), int mode = 0) {
        return Add(store().create<ZVChamferDim>(nullptr, a, ZVMatrix(), "", "", nullptr,
                                                zv_ptr<ZVLine>(line, mode == 2 ? 2 : 6), type, 0, 1.0,
                                                nullptr));
    }
};

TEST_F(ZVChamferDimTest, ShowsTheLegLengthWithItsSymbol) {
    // The line is about 0.177 long but spans 0.125 in x and in y; the dimension must show that
    // leg, not the length.
    ZVLine* line = Line({1, 2, 0}, {1.125, 2.125, 0});
    ZVChamferDim* d = Dim(line, 0);
    EXPECT_NEAR(d->GetMeasuredValue(), 0.125, 1e-15);
    EXPECT_EQ(static_cast<std::string>(d->GetText()), "|CMF.125");
    ZVDimAttrib dual = Attrib();
    dual.useDual = true;
    dual.dualConversion = 25.4;
    ZVChamferDim* byCount = Dim(line, 1, dual);
    const std::string text = byCount->GetText();
    // The by-or-count symbol and 45° follow the primary value and come before the dual one.
    const std::size_t boc = text.find("|BOC45°"), eol = text.find("|EOL[");
    ASSERT_NE(boc, std::string::npos) << text;
    ASSERT_NE(eol, std::string::npos) << text;
    EXPECT_LT(boc, eol) << text;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the primary value.
    EXPECT_EQ(text.rfind(".125", 0), 0u) << text;
}

TEST_F(ZVChamferDimTest, TheFrameFollowsTheMidpointAndTheTextKeepsItsPlace) {
    ZVLine* line = Line({0, 4, 0}, {4, 0, 0});
    ZVDimAttrib flat = Attrib();
    flat.alignedText = false;  // an aligned text moves onto the new normal instead
    ZVChamferDim* d = Dim(line, 0, flat);
    EXPECT_EQ(d->GetMatrix().GetOffset(), ZVCoord(2, 2, 0));
    // The text position is local to the frame, and the frame is about to move. Only the world
    // position can show that the text stayed put.
    ZVCoord text = d->GetTextPosition();
    d->ToWorld(text);
    // The midpoint goes from (2, 2) to (3, 1). The start, still at world (0, 4), is therefore (-3,
    // 3) in the new frame, and the leg grows to 6.
    line->SetEnd(ZVCoord(6, -2, 0));
    EXPECT_EQ(d->GetMatrix().GetOffset(), ZVCoord(3, 1, 0));
    EXPECT_EQ(d->GetRefLine().GetStart(), ZVCoord(-3, 3, 0));
    ZVCoord after = d->GetTextPosition();
    d->ToWorld(after);
    EXPECT_NEAR(ZVMath::Distance(after, text, nullptr), 0.0, 1e-12);
    EXPECT_NEAR(d->GetMeasuredValue(), 6.0, 1e-12);
    // The leader starts at the chamfer's middle.
    EXPECT_EQ(d->GetLeader().GetPoint(0), ZVCoord(0, 0, 0));
    for (const ZVCoord& p : d->GetLeader().GetPoints())
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

TEST_F(ZVChamferDimTest, ALostLineDeletesTheDimensionOrLeavesAnOrphan) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ZVWinApp::s_nDimAssociativity = mode;
        ZVLine* line = Line({0, 0, 0}, {1, 1, 0});
        ZVChamferDim* d = Dim(line, 0, Attrib(), mode);
        // Separates the creation from the deletion, so the Undo below brings back the line without
        // removing the dimension.
        doc.NoteState();
        g_forget(line);
        doc.NoteState();
        // In mode 0 the dimension goes with its line; in mode 2 it survives detached. Undo
        // attaches it again in both modes.
        EXPECT_EQ(d->is_ghost(), mode == 0);
        if (mode == 2) {
            EXPECT_FALSE(d->IsAttached());
        }
        ASSERT_TRUE(doc.Undo());
        EXPECT_FALSE(d->is_ghost());
        EXPECT_TRUE(d->IsAttached());
    }
    ZVWinApp::s_nDimAssociativity = 0;
    // A dimension can't be built on a null line in mode 0; the constructor throws.
    EXPECT_THROW(Dim(nullptr, 0), g_error);
}

// A stretch moves the ends inside the box; the frame stays on the line's midpoint and the text
// where it was in the world.
TEST_F(ZVChamferDimTest, AStretchMovesTheEndsInsideTheBoxAndRecentresTheFrame) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVMatrix at;
    at.Translate(2, 2, 0);  // the line runs from world (0, 0) to (4, 4)
    const ZVMatrix axes;
    ZVDimAttrib flat = Attrib();
    flat.alignedText = false;  // an aligned text would move onto the line's new normal
    // A box of side 1 centred on the given point, small enough to take in one end of the line
    // without the other.
    auto square = [](double x, double y) {
        return std::vector<ZVCoord>{
            {x - 0.5, y - 0.5, 0}, {x + 0.5, y - 0.5, 0}, {x + 0.5, y + 0.5, 0}, {x - 0.5, y + 0.5, 0}};
    };
    struct Case {
        const char* what;
        std::vector<ZVCoord> box;
        ZVCoord start, end;  // world, after a stretch by (-2, -2)
    } cases[] = {
        {"the start", square(0, 0), {-2, -2, 0}, {4, 4, 0}},
        {"the end", square(4, 4), {0, 0, 0}, {2, 2, 0}},
        {"neither", square(2, 2), {0, 0, 0}, {4, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVChamferDim* d = Add(store().create<ZVChamferDim>(flat, at, 0, 1.0, ZVCoord(3, 0, 0),
                                                           ZVRefLine({-2, -2, 0}, {2, 2, 0}), 0));
        // Notes the creation, so that the same call at the end of the loop reports only what the
        // stretch changed.
        ASSERT_TRUE(store().note_state());
        auto world = [&](ZVCoord p) {
            d->ToWorld(p);
            return p;
        };
        const ZVCoord text = world(d->GetTextPosition());
        // Worked out from the expected ends: the dimension counts as in the box exactly when one
        // of them moves.
        const bool inside = c.end != ZVCoord(4, 4, 0) || c.start != ZVCoord(0, 0, 0);
        EXPECT_EQ(d->InBox(axes, c.box), inside);
        ASSERT_EQ(d->BoxMove(axes, c.box, ZVCoord(-2, -2, 0)), 0);
        EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine().GetStart()), c.start, nullptr), 0.0, 1e-12);
        EXPECT_NEAR(ZVMath::Distance(world(d->GetRefLine().GetEnd()), c.end, nullptr), 0.0, 1e-12);
        // The frame's origin must be the mean of the new ends: stretching the start gives (-2, -2)
        // and (4, 4), so the origin lands on (1, 1) and the leg becomes 6.
        EXPECT_NEAR(ZVMath::Distance(world(ZVCoord(0, 0, 0)), (c.start + c.end) * 0.5, nullptr), 0.0, 1e-12);
        EXPECT_NEAR(ZVMath::Distance(world(d->GetTextPosition()), text, nullptr), 0.0, 1e-12);
        EXPECT_NEAR(d->GetMeasuredValue(), std::fabs(c.end.x() - c.start.x()), 1e-12);
        // A stretch that reaches neither end must leave nothing to record, so no empty undo step
        // appears.
        EXPECT_EQ(store().note_state(), inside);
    }
}

TEST_F(ZVChamferDimTest, AChamferOfLengthZeroMeasuresZeroAndStaysFinite) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVChamferDim* d = Add(store().create<ZVChamferDim>(Attrib(), ZVMatrix(), 0, 1.0, ZVCoord(3, 1, 0),
                                                       ZVRefLine({2, 2, 0}, {2, 2, 0}), 0));
    EXPECT_EQ(d->GetMeasuredValue(), 0.0);
    // A real line whose end is stretched back onto its start.
    ASSERT_EQ(d->SetRefLine(ZVRefLine({-1, -1, 0}, {1, 1, 0})), 0);
    // The stretch works in world coordinates, so the box is built round the end's world position.
    // The start is 2 away in x and y, outside the half-width of 0.5, and the move of (-2, -2)
    // brings the end exactly onto it.
    ZVCoord end = d->GetRefLine().GetEnd();
    d->ToWorld(end);
    ASSERT_EQ(d->BoxMove(ZVMatrix(),
                         {{end.x() - 0.5, end.y() - 0.5, 0},
                          {end.x() + 0.5, end.y() - 0.5, 0},
                          {end.x() + 0.5, end.y() + 0.5, 0},
                          {end.x() - 0.5, end.y() + 0.5, 0}},
                         ZVCoord(-2, -2, 0)),
              0);
    EXPECT_NEAR(d->GetMeasuredValue(), 0.0, 1e-12);
    // A line without length has no direction to normalise. A division by that length would show up
    // here as values that are not finite in the text, the leader or the net matrix.
    const ZVCoord t = d->GetTextPosition();
    EXPECT_TRUE(std::isfinite(t.x()) && std::isfinite(t.y()) && std::isfinite(t.z()));
    for (const ZVCoord& p : d->GetLeader().GetPoints())
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
    ZVMatrix net;
    d->GetNetMatrix(net);
    EXPECT_TRUE(std::isfinite(net.GetOffset().x()) && std::isfinite(net.GetOffset().y()));
}

TEST_F(ZVChamferDimTest, StoredAndReadBack) {
    ZVLine* line = Line({0, 0, 0}, {2, 2, 0});
    ZVChamferDim* d = Dim(line, 1);
    doc.NoteState();
    ZVPartDoc copy;
    ASSERT_TRUE(copy.Open(doc.Save(g_encoding::binary)).ok());
    auto* back = ZVChamferDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), 1);
    EXPECT_EQ(back->GetRefLine(), d->GetRefLine());
    EXPECT_EQ(back->GetLeader(), d->GetLeader());
    EXPECT_EQ(back->GetText(), d->GetText());
    ASSERT_TRUE(back->IsAttached());
    // Compared by ID, since the reopened part holds its own line object at another address.
    EXPECT_EQ(back->GetChamferLine().get()->GetID(), line->GetID());
}

TEST_F(ZVChamferDimTest, ExportsChamfDim) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVDimAttrib flat = Attrib();
    flat.alignedText = false;
    // The midpoint is (0.5, 0.5), and the statement gives positions relative to it: the ends
    // become (-0.5, 0.5) and (0.5, -0.5), and the text point (3, 1) becomes 2.5, 0.5.
    ZVChamferDim* d = Add(store().create<ZVChamferDim>(flat, ZVMatrix(), 0, 1.0, ZVCoord(3, 1, 0),
                                                       ZVRefLine({0, 1, 0}, {1, 0, 0}), 0));
    const std::string path = dir / "chamfdim.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(d->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    const std::string want =
        "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[6] = {-0.5, 0.5, 0, 0.5, -0.5, 0}\n\n"
        "CHAMFDIM 0, , adRefLn, , , 2.5, 0.5, 0, 9, " +
        level + ", \"DejaVu Sans\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n";
    const std::size_t at = text.find("CLEAR adRefLn");
    // Must be fatal, as substr throws when its start lies beyond the text. What is written ahead
    // of adRefLn is not compared.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, want.size()), want);
}

}  // namespace
