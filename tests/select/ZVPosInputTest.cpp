// The position prompt answered as a user would: typed coordinates in world and construction-plane
// mode, offsets from a typed base, the method menu and its buttons, cursor points that have no
// place, the associative form, and the recorded text in both recording modes.
#include "core/ZVMatrix.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "select/ZVPosInput.h"
#include "select/ZVSelectInput.h"
#include "tests/select/ZVPromptsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

extern bool g_bSelectingEdges;

namespace {

constexpr const char* kGuard = "if (@error != 0)\n    exit\n\n";

class PosInput : public ZVPromptsFixture {
protected:
    PosInput() {
        ZVSelectInput::Install();
        ZVStandardViews::Build();
    }
    ~PosInput() override {
        loc.set_null();
        doc->SetCPlane(nullptr);
        ZVStandardViews::Release();
    }

    // The user types the three coordinates and accepts them.
    void TypePoint(const std::string& x, const std::string& y, const std::string& z) {
        Type(x, 1);
        Type(y, 2);
        Type(z, 3);
        Event(EvAccept);
    }
    // The bar's buttons as a button mask.
    unsigned long Shown() const {
        const ZVMenuState& st = bar.State();
        return st.buttonMask | (st.accept ? 0x800ul : 0ul) | (st.backup ? 0x1000ul : 0ul);
    }
    static ZVCoord At(const g_ptr<ZVLocation>& l) {
        ZVCoord p;
        (void)l->GetCoord(p);
        return p;
    }
    static void ExpectNear(const ZVCoord& got, const ZVCoord& want) {
        EXPECT_NEAR((got - want).Magnitude(), 0.0, 1e-9)
            << got.x() << " " << got.y() << " " << got.z() << " want " << want.x() << " " << want.y() << " "
            << want.z();
    }

    g_ptr<ZVLocation> loc{kPtrOwning};
};

}  // namespace

TEST_F(PosInput, TypedCoordinatesInWorldAndInTheConstructionPlane) {
    // World coordinates: the point as typed.
    doc->Record().worldCoordDisplay = true;
    int method = 9;
    TypePoint("1", "2", "1+2");
    EXPECT_EQ(doc->GetPos("Where", method, loc), EvMenu9);
    EXPECT_EQ(method, 9);
    ASSERT_TRUE(loc);
    EXPECT_EQ(typeid(*loc.get()), typeid(ZVLocation));
    ExpectNear(At(loc), ZVCoord(1, 2, 3));
    // The main frame keeps it as the last position.
    ZVCoord last;
    core.GetLastWorldPick(last);
    ExpectNear(last, ZVCoord(1, 2, 3));
    double z = 0;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@zworld", z, nullptr), 0);
    EXPECT_EQ(z, 3);

    // Construction-plane coordinates on the front plane: its x and y axes are world x and z.
    doc->Record().worldCoordDisplay = false;
    ASSERT_EQ(doc->SetCPlaneByNumber(2), 0);
    ZVCoord expected(1, 2, 0);
    doc->CPlaneDisplayToWorld(expected);
    ASSERT_GT((expected - ZVCoord(1, 2, 0)).Magnitude(), 0.5);  // the plane does move the point
    TypePoint("1", "2", "0");
    EXPECT_EQ(doc->GetPos("Where", method, loc), EvMenu9);
    ExpectNear(At(loc), expected);

    // The coordinate form hands back the point; backing up out of the fields ends the input.
    ZVCoord point(7, 7, 7);
    Event(EvBackup);
    EXPECT_EQ(doc->GetPos("Where", method, point), EvBackup);
    ExpectNear(point, ZVCoord(7, 7, 7));
}

TEST_F(PosInput, PolarAndDeltaOffsetsFromATypedBase) {
    // A polar offset of 2 at 90 degrees runs along the construction plane's y axis.
    doc->Record().worldCoordDisplay = false;
    ASSERT_EQ(doc->SetCPlaneByNumber(2), 0);
    ZVMatrix plane;
    ASSERT_EQ(doc->GetActiveCPlaneMatrix(plane), 0);
    ZVCoord yAxis(0, 1, 0);
    plane.VectorMultiply(yAxis);

    int method = 7;
    Event(EvMenu9);  // the base point by typed coordinates
    TypePoint("1", "2", "0");
    Type("2", 1);
    Type("90", 2);
    Event(EvAccept);
    EXPECT_EQ(doc->GetPos("Where", method, loc), EvMenu7);
    EXPECT_EQ(method, 7);
    ASSERT_TRUE(loc);
    ZVCoord base(1, 2, 0);
    doc->CPlaneDisplayToWorld(base);
    ExpectNear(loc->Offset(), yAxis * 2.0);
    ExpectNear(At(loc), base + yAxis * 2.0);

    // A delta offset in world coordinates.
    doc->Record().worldCoordDisplay = true;
    method = 8;
    Event(EvMenu9);
    TypePoint("1", "1", "1");
    TypePoint("0.5", "-1", "2");
    EXPECT_EQ(doc->GetPos("Where", method, loc), EvMenu8);
    ExpectNear(At(loc), ZVCoord(1.5, 0, 3));

    // Backing up out of the base point switches to the smart cursor instead of ending the input.
    method = 7;
    Event(EvBackup);
    ClickAt(ZVCoord(4, 5, 0));
    EXPECT_EQ(doc->GetPos("Where", method, loc, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false),
              EvMenu1);
    EXPECT_EQ(method, 1);
    ExpectNear(At(loc), ZVCoord(4, 5, 0));
}

TEST_F(PosInput, TheMenuStartsWithTheSmartCursorAndEndsOnItsButtons) {
    struct Case {
        const char* what;
        int start;
        unsigned long mask;
        int event;  // 0: a click at (3, 4, 0)
        Events result;
        int method;  // the caller's int afterwards
    };
    const Case cases[] = {
        {"start 0 means the smart cursor", 0, 0, 0, EvMenu1, 1},
        {"start 12 too", 12, 0, 0, EvMenu1, 1},
        {"button 10 ends the input", 10, 0, -1, EvMenu10, 10},
        {"accept under 0x2000 is button 11", 1, 0x21FF, EvAccept, EvMenu11, 1},
        {"button 11 under 0x4000", 1, 0x41FF, EvMenu11, EvMenu11, 1},
        {"escape", 3, 0, EvEscape, EvEscape, 3},
        {"cancel", 1, 0, EvCancel, EvCancel, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int method = c.start;
        unsigned long shown = 0;
        std::string menu;
        core.Post(ZVQueuedInput::Call([&] {
            shown = Shown();
            menu = bar.State().menuTexts[0] + "/" + bar.State().menuTexts[10];
        }));
        if (c.event == 0)
            ClickAt(ZVCoord(3, 4, 0));
        else if (c.event > 0)
            Event(c.event);
        EXPECT_EQ(doc->GetPos("Where", method, loc, nullptr, nullptr, 0, nullptr, 0, nullptr, c.mask, nullptr,
                              false),
                  c.result);
        EXPECT_EQ(method, c.method);
        if (c.event == -1) continue;  // nothing was waited for
        EXPECT_EQ(bool(loc), c.result == EvMenu1);
        if (c.mask & 0x6000) {
            EXPECT_EQ(shown & 0x1C00, 0x1C00u) << std::hex << shown;  // button 11, accept, back up
            EXPECT_EQ(menu, c.mask & 0x2000 ? "Smart/Done" : "Smart/Next");
        } else {
            EXPECT_EQ(shown & 0x1FFF, 0x11FFu) << std::hex << shown;
            EXPECT_EQ(menu, "Smart/");
        }
    }
    EXPECT_EQ(bar.SavedStates(), 0u);
}

TEST_F(PosInput, ACursorWithoutAPlaceGivesNoLocation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool smart : {false, true}) {
        SCOPED_TRACE(smart);
        int method = 1;
        MoveTo(ZVCoord(nan, 0, 0));
        ClickAt(ZVCoord(nan, 1, 2));
        ClickAt(ZVCoord(0, inf, 2));
        Event(EvEscape);
        EXPECT_EQ(
            doc->GetPos("Where", method, loc, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, smart),
            EvEscape);
        EXPECT_FALSE(loc);
        // Methods 2-4 do not look for an entity there either.
        method = 3;
        ClickAt(ZVCoord(nan, nan, nan));
        Event(EvEscape);
        EXPECT_EQ(
            doc->GetPos("Where", method, loc, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, smart),
            EvEscape);
        EXPECT_FALSE(loc);
    }
    // A typed expression that overflows is asked again.
    doc->Record().worldCoordDisplay = true;
    int method = 9;
    TypePoint("1e308*10", "0", "0");
    TypePoint("1", "0", "0");
    EXPECT_EQ(doc->GetPos("Where", method, loc), EvMenu9);
    ExpectNear(At(loc), ZVCoord(1, 0, 0));
}

TEST_F(PosInput, OnlyTheActivePartIsAskedAndTheEdgeSwitchComesBack) {
    ZVPartDoc other;
    int method = 1;
    EXPECT_EQ(other.GetPos("Where", method, loc), EvDeactivate);
    EXPECT_EQ(other.GetPosMethod("Where", 1, loc), EvNotActive);
    EXPECT_EQ(bar.SavedStates(), 0u);

    // While the position is asked edges snap as curves; the switch is back afterwards.
    g_bSelectingEdges = true;
    bool during = true;
    core.Post(ZVQueuedInput::Call([&] { during = g_bSelectingEdges; }));
    Event(EvEscape);
    EXPECT_EQ(doc->GetPos("Where", method, loc), EvEscape);
    EXPECT_FALSE(during);
    EXPECT_TRUE(g_bSelectingEdges);
    g_bSelectingEdges = false;
}

TEST_F(PosInput, OneMethodWithoutItsMenu) {
    doc->Record().worldCoordDisplay = true;
    ZVCoord point;
    TypePoint("5", "6", "7");
    EXPECT_EQ(doc->GetPosMethod("Where", 9, point), EvNone);
    ExpectNear(point, ZVCoord(5, 6, 7));
    // A method outside 1-9 is the smart cursor; back up ends it.
    Event(EvBackup);
    EXPECT_EQ(doc->GetPosMethod("Where", 42, loc), EvBackup);
    ClickAt(ZVCoord(1, 1, 0));
    EXPECT_EQ(doc->GetPosMethod("Where", 42, loc, nullptr, false), EvNone);
    ExpectNear(At(loc), ZVCoord(1, 1, 0));
}

TEST_F(PosInput, TheAssociativeFormRefusesAFreePoint) {
    int boxes = 0;
    ClickAt(ZVCoord(1, 1, 0));  // a free point: refused, asked again
    unsigned long shown = 0;
    core.Post(ZVQueuedInput::Call([&] { shown = Shown(); }));
    Event(EvEscape);
    EXPECT_EQ(doc->GetPosAssociated("Where", loc), EvEscape);
    const std::vector<std::string> texts = Boxes();
    boxes = static_cast<int>(texts.size());
    EXPECT_EQ(boxes, 1);
    if (!texts.empty()) {
        EXPECT_EQ(texts[0], ZVWinApp::LoadString(845));
    }
    EXPECT_EQ(shown & 0x1FFF, 0x10FFu) << std::hex << shown;  // no typed coordinates
}

TEST_F(PosInput, RecordsTheLocationAndTheCoordinateForms) {
    doc->Record().worldCoordDisplay = true;
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode);
        StartRecording(inputMode);
        int method = 9;
        TypePoint("1", "2", "3");
        EXPECT_EQ(doc->GetPos("Pick \"the\" start", method, loc, "hStart"), EvMenu9);
        TypePoint("0.1", "-2.25", "1/3");
        ZVCoord point;
        EXPECT_EQ(doc->GetPos("End point", method, point, "End"), EvMenu9);
        // Not recorded: no name, a name that would break the statement, an input that ended.
        TypePoint("1", "1", "1");
        EXPECT_EQ(doc->GetPos("Free", method, point), EvMenu9);
        TypePoint("1", "1", "1");
        EXPECT_EQ(doc->GetPos("Bad", method, point, "a b"), EvMenu9);
        Event(EvEscape);
        EXPECT_EQ(doc->GetPos("Gone", method, point, "Gone"), EvEscape);

        std::string want =
            std::string("CLEAR hStart\nHLOCATION hStart\nGETPOS \"Pick \\\"the\\\" start\", 9, hStart\n\n") +
            kGuard;
        if (inputMode)
            want +=
                std::string("CLEAR xEnd, yEnd, zEnd\nDOUBLE xEnd, yEnd, zEnd\nGETPOS \"End point\", 9\n\n") +
                kGuard + "xEnd = @xworld\nyEnd = @yworld\nzEnd = @zworld\n\n";
        else
            want +=
                "// End point\nCLEAR xEnd, yEnd, zEnd\nDOUBLE xEnd, yEnd, zEnd\nxEnd = 0.1000000000\n"
                "yEnd = -2.2500000000\nzEnd = 0.3333333333\n\n";
        EXPECT_EQ(Recorded(), want);
    }
}

TEST_F(PosInput, RecordsTheDepthLinesAroundTheDetailPosition) {
    doc->Record().worldCoordDisplay = true;
    StartRecording(false);
    int method = 9;
    TypePoint("1", "2", "3");
    EXPECT_EQ(doc->GetPosDetail("Depth point", method, loc, "hPos", "hRef"), EvMenu9);
    Event(EvEscape);
    EXPECT_EQ(doc->GetPosDetail("Depth point", method, loc, "hPos", "hRef"), EvEscape);
    // Without a reference name nothing of the depth is written.
    TypePoint("1", "2", "3");
    EXPECT_EQ(doc->GetPosDetail("Depth point", method, loc, "hPos", nullptr), EvMenu9);

    const std::string depth =
        "// Determine and set the depth forposition selection\n"
        "CLEAR dCPlaneDepth\nDOUBLE dCPlaneDepth\ndCPlaneDepth = @depth\nCLEAR depthX, depthY, depthZ\n"
        "DOUBLE depthX, depthY, depthZ\nLOCATIONCOORD hRef, depthX, depthY, depthZ\n"
        "WORLDTOCPLANE depthX, depthY, depthZ\ndepthZ = depthZ + dCPlaneDepth\nSET DEPTH, depthZ\n\n";
    const std::string getpos =
        std::string("CLEAR hPos\nHLOCATION hPos\nGETPOS \"Depth point\", 9, hPos\n\n") + kGuard;
    EXPECT_EQ(Recorded(), depth + getpos + "\nSET DEPTH, dCPlaneDepth\n" + depth +
                              "\nSET DEPTH, dCPlaneDepth\n" + getpos);
}
