// The view statements: each reaches the program's views with the right operation and arguments,
// names its view as the viewport prompt numbered it, stops with file, line and reason on a view or
// value that does not exist, and changes nothing in a run without views.
#include "app/views/ZVMacroViews.h"

#include "ZVMLInterpreterTestKit.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "platform/objstore/ZVStore.h"
#include "entities/variables/ZVMLSystemVars.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Logs each call as text, naming the view by its place in `views`; answers 29 for display view 42.
class FakeViews : public ZVMacroViews {
public:
    std::vector<ZVPartView*> views;
    std::vector<std::string> calls;

    int Scroll(ZVPartView& v, double fx, double fy) override { return Log(v, "Scroll", {fx, fy}); }
    int Zoom(ZVPartView& v, double f) override { return Log(v, "Zoom", {f}); }
    int Autoscale(ZVPartView& v) override { return Log(v, "Autoscale", std::vector<double>{}); }
    int SetScale(ZVPartView& v, double s) override { return Log(v, "SetScale", {s}); }
    int SetScale(ZVPartView& v, double s, const ZVCoord& c) override {
        return Log(v, "SetScale", {s, c.x(), c.y(), c.z()});
    }
    int CentreOn(ZVPartView& v, const ZVCoord& c) override {
        return Log(v, "CentreOn", {c.x(), c.y(), c.z()});
    }
    int ZoomWindow(ZVPartView& v, const ZVCoord& a, const ZVCoord& b) override {
        return Log(v, "ZoomWindow", {a.x(), a.y(), a.z(), b.x(), b.y(), b.z()});
    }
    int Orbit(ZVPartView& v, double theta, double phi) override { return Log(v, "Orbit", {theta, phi}); }
    int Roll(ZVPartView& v, double a) override { return Log(v, "Roll", {a}); }
    int SetDisplayView(ZVPartView& v, int n) override {
        Log(v, "SetDisplayView", {double(n)});
        return n == 42 ? 29 : 0;
    }
    int SetDisplayPlane(ZVPartView& v, const ZVMatrix& m) override {
        double d[16];
        m.GetValues(d);
        return Log(v, "SetDisplayPlane", std::vector<double>(d, d + 16));
    }
    int SaveDisplayView(ZVPartView& v, const std::string& name) override {
        calls.push_back(Name(v) + " SaveDisplayView " + name);
        return 0;
    }

private:
    std::string Name(ZVPartView& v) const {
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i] == &v) return "v" + std::to_string(i + 1);
        return "v?";
    }
    int Log(ZVPartView& v, const char* what, std::vector<double> args) {
        std::string text = Name(v) + " " + what;
        for (double a : args) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " %.10g", a);
            text += buf;
        }
        calls.push_back(text);
        return 0;
    }
};

class ZVMLInterpreterViewsTest : public ZVMLInterpreterFixture {
protected:
    void SetUp() override {
        ZVMLInterpreterFixture::SetUp();
        ZVMacroViews::Set(&fake);
    }
    void TearDown() override {
        ZVMacroViews::Set(nullptr);
        for (ZVPartView& v : shown) doc.RemoveView(&v);
        ZVMLInterpreterFixture::TearDown();
    }
    // The part shows `count` model viewports; `active` (1-based, 0 none) is the active one.
    void Show(int count, int active) {
        for (int i = 0; i < count; ++i) {
            doc.AddView(&shown[i]);
            fake.views.push_back(&shown[i]);
        }
        if (active > 0) doc.SetActiveView(&shown[active - 1]);
    }
    std::vector<std::string> Played(const std::string& text) {
        fake.calls.clear();
        const ZVStatus status = Run(text);
        EXPECT_TRUE(status.ok()) << text << "\n" << status.error().message;
        return fake.calls;
    }

    FakeViews fake;
    ZVPartView shown[4];
};

using Calls = std::vector<std::string>;

// The call the fake logs for a plane's matrix.
std::string PlaneCall(const ZVMatrix& m) {
    double v[16];
    m.GetValues(v);
    std::string text = "v1 SetDisplayPlane";
    for (double d : v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.10g", d);
        text += buf;
    }
    return text;
}

TEST_F(ZVMLInterpreterViewsTest, EachStatementCallsItsOperationWithItsArguments) {
    Show(1, 1);
    const struct {
        const char* text;
        Calls want;
    } cases[] = {
        {"PANUP 0.1", {"v1 Scroll 0 -0.1"}},
        {"PANDOWN 0.1", {"v1 Scroll 0 0.1"}},
        {"PANLEFT 0.1", {"v1 Scroll -0.1 0"}},
        {"panright 0.25", {"v1 Scroll 0.25 0"}},
        {"ZOOM 1.1", {"v1 Zoom 1.1"}},
        {"ZOOM 0.9090909091", {"v1 Zoom 0.9090909091"}},
        {"CLEAR nVP\nINT nVP = 1\nDBLSCL nVP", {"v1 Zoom 2"}},
        {"CLEAR nVP\nINT nVP = 1\nHALF nVP", {"v1 Zoom 0.5"}},
        {"CLEAR nVP\nINT nVP = 1\nAUTO nVP", {"v1 Autoscale"}},
        {"CLEAR nVP\nINT nVP = 1\nSCALE nVP, 2.5", {"v1 SetScale 2.5"}},
        {"CLEAR nVP\nINT nVP = 1\nDOUBLE xc = 3\nSCALE nVP, 2.5, xc, -4", {"v1 SetScale 2.5 3 -4 0"}},
        {"CLEAR nVP\nINT nVP = 1\nSCALE nVP, , 7, 8", {"v1 CentreOn 7 8 0"}},
        {"CLEAR nVP\nINT nVP = 1\nWINDOW 1, 2, 3, 4, 5, 6, nVP", {"v1 ZoomWindow 1 2 3 4 5 6"}},
        {"ROTATEUP 10", {"v1 Orbit 0 10"}},
        {"ROTATEDOWN 10", {"v1 Orbit 0 -10"}},
        {"ROTATELEFT 10", {"v1 Orbit 10 0"}},
        {"ROTATERIGHT 10", {"v1 Orbit -10 0"}},
        {"ROTATECW 10", {"v1 Roll 10"}},
        {"ROTATECCW 10", {"v1 Roll -10"}},
        {"SET DISPVIEW, 2", {"v1 SetDisplayView 2"}},
        {"set  dispview ,7", {"v1 SetDisplayView 7"}},
        {"SAVEDISPVIEW \"Side\"", {"v1 SaveDisplayView Side"}},
        {"$name = \"Left \\\"A\\\"\"\nSAVEDISPVIEW $name", {"v1 SaveDisplayView Left \"A\""}},
        {"CLEAR mat\nDOUBLE mat[0]\nARRAY mat[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, "
         "1}\nSETDISPVIEW mat",
         {"v1 SetDisplayPlane 1 0 0 0 0 0 1 0 0 -1 0 0 0 0 0 1"}},
        // A recording's statements in a row act in their order.
        {"PANUP 0.1\nZOOM 1.1\nROTATEUP 10\nSET DISPVIEW, 2",
         {"v1 Scroll 0 -0.1", "v1 Zoom 1.1", "v1 Orbit 0 10", "v1 SetDisplayView 2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Played(c.text), c.want) << c.text;
}

// The plane of SETDISPVIEW as the display-view command records it: the construction plane's
// matrix copied into an array (a continued ARRAY statement), or a plane entity held by a handle.
TEST_F(ZVMLInterpreterViewsTest, SetDispViewTakesAMatrixArrayOrAPlaneEntity) {
    Show(1, 1);
    ZVMatrix tilted;
    tilted.SetStandardView(7);
    tilted.TranslateLocal(1.0, 2.0, 3.0);
    ZVStore& store = doc.GetGDoc();
    doc.SetActiveCPlane(store.create<ZVCPlane>(nullptr, "Work", store.create<ZVPlane>(tilted)));
    ZVMatrix active;
    ASSERT_EQ(doc.GetActiveCPlaneMatrix(active), 0);
    const std::string recorded =
        "CLEAR dispviewmat\nDOUBLE dispviewmat[0]\nARRAY dispviewmat[16] = {\\\n"
        "    @cplanemat[ 0], @cplanemat[ 1], @cplanemat[ 2], @cplanemat[ 3]\\\n"
        "    @cplanemat[ 4], @cplanemat[ 5], @cplanemat[ 6], @cplanemat[ 7]\\\n"
        "    @cplanemat[ 8], @cplanemat[ 9], @cplanemat[10], @cplanemat[11]\\\n"
        "    @cplanemat[12], @cplanemat[13], @cplanemat[14], @cplanemat[15] }\nSETDISPVIEW dispviewmat\n\n";
    EXPECT_EQ(Played(recorded), (Calls{PlaneCall(active)}));

    // A handle to a plane entity gives the plane's matrix; a handle to anything else is refused.
    ASSERT_TRUE(Run("HENTITY pl").ok());
    ZVMLVar* var = nullptr;
    ASSERT_EQ(ZVMLVars::GetVariable("pl", var, &doc, ZVMLVars::kLookUp), 0);
    ZVPlane* plane = store.create<ZVPlane>(tilted);
    static_cast<ZVMLEntityVar*>(var)->SetEntity(zv_ptr_base(plane, 6));
    EXPECT_EQ(Played("SETDISPVIEW pl"), (Calls{PlaneCall(tilted)}));
    EXPECT_FALSE(Run("LINE 0, 0, 0, 1, 0, 0\nLASTENT pl\nSETDISPVIEW pl").ok());
    EXPECT_EQ(interp->ErrorReason(), "SETDISPVIEW: pl holds no plane");
}

// nVP as the viewport prompt records it: 0 the active view (the first when none is active), -1
// every view in the part's order, n the n-th.
TEST_F(ZVMLInterpreterViewsTest, TheViewNumberNamesTheActiveEveryOrOneView) {
    Show(3, 2);
    const struct {
        int nVP;
        Calls want;
    } cases[] = {
        {0, {"v2 Zoom 2"}},
        {-1, {"v1 Zoom 2", "v2 Zoom 2", "v3 Zoom 2"}},
        {1, {"v1 Zoom 2"}},
        {3, {"v3 Zoom 2"}},
    };
    for (const auto& c : cases) {
        const std::string text = "CLEAR nVP\nINT nVP = " + std::to_string(c.nVP) + "\nDBLSCL nVP";
        EXPECT_EQ(Played(text), c.want) << c.nVP;
    }
    // The statements that name no view act on the active one.
    EXPECT_EQ(Played("PANLEFT 0.1\nROTATECW 10"), (Calls{"v2 Scroll -0.1 0", "v2 Roll 10"}));
    doc.SetActiveView(nullptr);
    EXPECT_EQ(Played("CLEAR nVP\nINT nVP = 0\nAUTO nVP\nZOOM 1.1"), (Calls{"v1 Autoscale", "v1 Zoom 1.1"}));
}

// What a run cannot carry out stops it at the statement, with the file, the line and the reason;
// the statements before it have run.
TEST_F(ZVMLInterpreterViewsTest, AViewOrValueThatDoesNotExistStopsTheMacro) {
    Show(2, 1);
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"CLEAR nVP\nINT nVP = 3\nHALF nVP", 3, "HALF: the part has no view 3 (it has 2 views)"},
        {"WINDOW 0, 0, 0, 1, 1, 0, -2", 1, "WINDOW: view -2 names no view"},
        {"CLEAR nVP\nAUTO nVP", 2, "AUTO, argument 1: nVP is not a defined number variable"},
        {"PANUP 0.1\nSET DISPVIEW, 42", 2, "SET DISPVIEW: the part has no display view 42"},
        {"SET DISPVIEW, 0", 1, "SET DISPVIEW: display view 0 does not exist"},
        {"ZOOM 0", 1, "ZOOM: the factor 0 is not above 0"},
        {"ZOOM -1.5", 1, "ZOOM: the factor -1.5 is not above 0"},
        {"SCALE 0, 100000000000", 1, "SCALE: the scale 1e+11 is outside 1e-10 to 1e10"},
        {"SCALE 0, 0.00000000001", 1, "SCALE: the scale 1e-11 is outside 1e-10 to 1e10"},
        {"SCALE 0, 2, 5", 1, "SCALE: the centre needs both x and y"},
        {"SCALE 0, ", 1, "SCALE: a scale or a centre is needed"},
        {"ROTATEUP", 1, "ROTATEUP needs 1 arguments, not 0"},
        {"SETDISPVIEW nothing", 1, "SETDISPVIEW: nothing is not defined"},
        {"CLEAR mat\nDOUBLE mat[0]\nARRAY mat[15] = {1}\nSETDISPVIEW mat", 4,
         "SETDISPVIEW: mat holds 15 values, not the 16 of a matrix"},
        {"CLEAR mat\nDOUBLE mat[0]\nARRAY mat[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, "
         "1}\nSETDISPVIEW mat",
         4, "SETDISPVIEW: mat is no plane"},
        {"CLEAR mat\nDOUBLE mat[0]\nARRAY mat[16]\nSETDISPVIEW mat", 4, "SETDISPVIEW: mat is no plane"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        const ZVStatus status = Run(c.text);
        ASSERT_FALSE(status.ok()) << c.text;
        EXPECT_EQ(interp->ErrorFile(), "test.zvm") << c.text;
        EXPECT_EQ(interp->ErrorLine(), c.line) << c.text;
        EXPECT_EQ(interp->ErrorReason().rfind(c.reason, 0), 0u) << c.text << "\n" << interp->ErrorReason();
    }
    // The statement before the refused one ran.
    fake.calls.clear();
    (void)Run("PANUP 0.1\nSET DISPVIEW, 42\nZOOM 2");
    EXPECT_EQ(fake.calls, (Calls{"v1 Scroll 0 -0.1", "v1 SetDisplayView 42"}));
}

// Without views (the headless runner) or without the program's views, the statements are read and
// checked but move nothing; a viewport number that names no view is then no error.
TEST_F(ZVMLInterpreterViewsTest, WithoutViewsTheStatementsChangeNothing) {
    const std::string recording =
        "CLEAR nVP\nINT nVP = 4\nPANUP 0.1\nZOOM 1.1\nZOOM 0.9090909091\nDBLSCL nVP\nHALF nVP\nAUTO nVP\n"
        "SCALE nVP, 2\nSCALE nVP, , 1, 1\nWINDOW 0, 0, 0, 1, 1, 0, nVP\nROTATEUP 10\nROTATECCW 10\n"
        "SET DISPVIEW, 2\nSAVEDISPVIEW \"Side\"\nCLEAR mat\nDOUBLE mat[0]\nARRAY mat[16] = {1, 0, 0, 0, 0, "
        "1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}\n"
        "SETDISPVIEW mat\n";
    EXPECT_TRUE(Played(recording).empty());
    // Bad values are still bad.
    EXPECT_FALSE(Run("ZOOM 0").ok());

    Show(1, 1);
    ZVMacroViews::Set(nullptr);
    fake.calls.clear();
    EXPECT_TRUE(Run("CLEAR nVP\nINT nVP = 1\nPANUP 0.1\nDBLSCL nVP\nROTATEUP 10").ok());
    EXPECT_TRUE(fake.calls.empty());
}

// @dispviewmat: the active view's orientation while the statement runs; the top view without views.
TEST_F(ZVMLInterpreterViewsTest, DispViewMatReadsTheActiveViewOrTheTopView) {
    std::string read;
    for (int k = 0; k < 16; ++k)
        read += "CLEAR d" + std::to_string(k) + "\nDOUBLE d" + std::to_string(k) + " = @dispviewmat[" +
                std::to_string(k) + "]\n";
    auto values = [&] {
        EXPECT_TRUE(Run(read).ok()) << interp->ErrorReason();
        std::vector<double> v;
        for (int k = 0; k < 16; ++k) v.push_back(Number("d" + std::to_string(k)));
        return v;
    };
    EXPECT_EQ(values(), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    Show(2, 2);
    ZVMatrix front;
    front.SetStandardView(2);
    shown[1].SetDisplayMatrix(front);
    double want[16];
    front.GetValues(want);
    EXPECT_EQ(values(), std::vector<double>(want, want + 16));
    EXPECT_NE(values()[5], 1.0);  // not the top view
}

}  // namespace
