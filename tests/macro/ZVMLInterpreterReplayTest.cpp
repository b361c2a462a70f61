// Our exports replayed: each entity's and level's statements rebuild an equal object in a new part.
#include "macro/ZVMLInterpreter.h"

#include "ZVMLInterpreterTestKit.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/structure/ZVComposite.h"
#include "entities/curves/ZVConic.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/planes/ZVPlane.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The helpers turn objects into macro text and build the sources for it. A replay test takes a
// level from MakeLevel, adds an entity, gets the text from ExportOf, and runs that text through an
// interpreter on another part.
class ZVMLInterpreterReplayTest : public ZVMLInterpreterFixture {
protected:
    // The statements an object exports, as a macro file holds them.
    std::string Exported(const std::function<void(ZVStdioFile&)>& write) {
        const std::string path = dir / "export.zvm";
        {
            // The inner block destroys the file object before ReadFile opens the same path, so
            // nothing it still holds can be absent from the text that is read back.
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            write(file);
        }
        return ZVScratchFolder::ReadFile(path);
    }
    // The level is exported ahead of the entity, so on replay the level's statements have run by
    // the time an entity statement refers to its handle. Swapping the two calls would put the use
    // before the definition.
    std::string ExportOf(ZVLevel* level, ZVEntity* e) {
        return Exported([&](ZVStdioFile& f) {
            level->Export(&f, 0, 0);
            e->Export(&f, 0, 0);
        });
    }
    // Level handles are named by store serials, which differ between parts.
    static std::string WithoutHandles(const std::string& text) {
        // The pattern takes exactly sixteen upper-case hex digits, so hLevel00000000000000A1
        // becomes hLevel. This is for comparing texts; the text given to the interpreter keeps its
        // full handle names.
        return std::regex_replace(text, std::regex("hLevel[0-9A-F]{16}"), "hLevel");
    }
    // The quotes in the name have to be escaped in the exported statement and come back as they
    // were. Colour 5 and pen 2 give entities without attributes of their own something definite to
    // inherit.
    static ZVLevel* MakeLevel(ZVPartDoc& part, int number) {
        ZVLevel* level = part.GetGDoc().create<ZVLevel>(nullptr, "Geometry \"A\"", number, true, false, true);
        part.GetDatabase()->AddLevel(level);
        ZVBasicAttrib a;
        a.colour = 5;
        a.pen = 2;
        (void)level->SetAttrib(a);
        return level;
    }
    // The parameters run colour, style, pen, width, whereas the ZVAttrib values compared in the
    // last test run colour, style, width, pen. Mixing up the two orders swaps pen and width
    // without a compile error.
    static ZVEntityAttrib Attrib(unsigned char colour, unsigned char style, unsigned char pen,
                                 unsigned char width) {
        ZVEntityAttrib a;
        a.basic.colour = colour;
        a.basic.style = style;
        a.basic.pen = pen;
        a.basic.width = width;
        return a;
    }
    // The frame turns by three different angles and also moves its origin, so a replay that
    // swapped axes, flipped a sign or lost the origin would give other coordinates. An
    // axis-aligned frame could hide such a mistake.
    static ZVMatrix Tilted() {
        ZVMatrix m;
        m.Rotate(0.3, -0.2, 0.7);
        ZVMatrix t;
        t.TranslateTo(1.5, -2.25, 3.0);
        m *= t;
        return m;
    }
};

}  // namespace

// Two checks work together here: the class and net attributes are compared object to object, and
// the geometry is compared by exporting the replayed entity and matching the two texts.
TEST_F(ZVMLInterpreterReplayTest, EachEntityExportReplaysToAnEqualEntity) {
    using Make = std::function<ZVEntity*(ZVStore&, ZVLevel*)>;
    // A case holds a function rather than an entity because the source part, and with it the store
    // that creates the entity, is made anew inside the loop.
    struct Case {
        const char* what;
        Make make;
    };
    // The entity joins the level before it is returned, since its net attributes may come from
    // that level. The return type is the base pointer that Make asks for, whatever class was
    // created.
    auto add = [](ZVLevel* l, ZVEntity* e) {
        l->add_entity(e);
        return e;
    };
    const Case cases[] = {
        {"line in world coordinates",
         [&](ZVStore& s, ZVLevel* l) {
             // One third has no finite decimal form, so this coordinate shows whether the written
             // digits survive being read and written again.
             return add(l, s.create<ZVLine>(nullptr, Attrib(7, 2, 3, 5), ZVCoord(1.125, -2, 0.1),
                                            ZVCoord(1.0 / 3, 4, 5)));
         }},
        {"line in a tilted frame, inherited attributes",
         [&](ZVStore& s, ZVLevel* l) {
             // Default attributes leave the values to the level, so the net colour and pen
             // compared below should be the level's 5 and 2 in both parts.
             return add(l, s.create<ZVLine>(nullptr, ZVEntityAttrib(), Tilted(), ZVCoord(0, 0, 0),
                                            ZVCoord(2, 1, 0)));
         }},
        {"point",
         [&](ZVStore& s, ZVLevel* l) {
             // Style and width are 255, which leaves them to the level, while colour 9 and pen 4
             // are the point's own. The case thus mixes given and inherited attributes in one
             // statement.
             return add(l, s.create<ZVPoint>(nullptr, Attrib(9, 255, 4, 255), ZVCoord(3, 2, 1)));
         }},
        {"circle",
         [&](ZVStore& s, ZVLevel* l) {
             return add(l, s.create<ZVArc>(nullptr, Attrib(1, 1, 1, 3), Tilted(), 2.5, 0.0, 2 * ZVMath::PI));
         }},
        {"arc across zero degrees",
         [&](ZVStore& s, ZVLevel* l) {
             // The start angle 5.5 is larger than the end angle 1.5, so the arc runs through zero:
             // its sweep is 1.5 + 2π - 5.5, about 2.28 radians. Sorting the two angles would give
             // the other part of the circle.
             return add(l, s.create<ZVArc>(nullptr, Attrib(2, 3, 1, 1), Tilted(), 1.75, 5.5, 1.5));
         }},
        {"ellipse piece",
         [&](ZVStore& s, ZVLevel* l) {
             auto* c = s.create<ZVConic>(nullptr, Attrib(4, 1, 2, 1), ZVConic::Parabola, 0.0, 1.0,
                                         g_array<double>{0, 4, -2, 4, -4, 1, 0, 0, 1});
             // The six numbers stand for x² + 4y² - 4 = 0, an ellipse with half axes 2 and 1. Both
             // ends must lie on it, and they do: (2, 0) gives 4 - 4 and (0, 1) gives 4 - 4.
             EXPECT_EQ(c->SetQuadratic(ZVCoord(2, 0, 0), ZVCoord(0, 1, 0), {1, 0, 4, 0, 0, -4}), 0);
             return add(l, c);
         }},
        {"closed filled polyline",
         [&](ZVStore& s, ZVLevel* l) {
             ZVEntityAttrib a = Attrib(6, 1, 2, 3);
             a.fill = 0x203040;
             // Four points of three values. The last one has z = 0.5 while the others lie at z =
             // 0, so the outline is not flat and a replay that dropped the z values would show.
             const double xyz[] = {0, 0, 0, 4, 0, 0, 4, 3, 0, 0, 3, 0.5};
             return add(l, s.create<ZVPolyline>(nullptr, a, 4ul, xyz, true, true));
         }},
        {"open polyline in a frame",
         [&](ZVStore& s, ZVLevel* l) {
             // The last vertex lies off the frame's xy plane, so the third local coordinate has to
             // be carried through the tilted frame as well.
             const std::vector<ZVCoord> v = {ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(2, 0, 1)};
             return add(l, s.create<ZVPolyline>(nullptr, Attrib(3, 2, 1, 1), Tilted(), v, false, false));
         }},
        {"3-D spline of two pieces",
         [&](ZVStore& s, ZVLevel* l) {
             // Two pieces times three axes times four coefficients make 24 values, constant term
             // first. The pieces meet: x of the first ends at 0 + 1 + 0.5 + 0.25 = 1.75, where x
             // of the second starts, and likewise y at 1.5 and z at 0.625. Keep this when changing
             // a number.
             g_array<double> c = {0,    1, 0.5, 0.25, 0,   2,   -1, 0.5,  0,     0,   0.5,  0.125,
                                  1.75, 1, 1.5, -0.5, 1.5, 0.5, -1, 0.25, 0.625, 0.5, 0.25, 0.5};
             return add(l, s.create<ZVSpline>(nullptr, Attrib(8, 1, 1, 1), true, false, c));
         }},
        {"rational NURBS curve",
         [&](ZVStore& s, ZVLevel* l) {
             // Four control points of degree 2 need 4 + 2 + 1 = 7 knots. The knots must not
             // decrease, and the weights, the fourth value of a control point, must be positive,
             // or the interpreter refuses the replay.
             const g_array<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
             const g_array<ZVCoor4D> ctrl = {ZVCoor4D(0, 0, 0, 1), ZVCoor4D(1, 2, 0, 0.5),
                                             ZVCoor4D(3, 2, 1, 2), ZVCoor4D(4, 0, 0, 1)};
             return add(l, s.create<ZVNURBSpline>(nullptr, Attrib(10, 1, 2, 1), Tilted(), 2, true, false,
                                                  knots, ctrl));
         }},
        {"composite of two lines",
         [&](ZVStore& s, ZVLevel* l) {
             // The name holds one backslash, which the exported string has to escape just as it
             // does the quotes in the level's name.
             auto* comp = s.create<ZVComposite>(nullptr, ZVEntityAttrib(), "Edge \\ group");
             add(l, comp);
             // The two lines differ in y, so members that were lost, doubled or mixed up would
             // change the exported text. A line enters the level first and the composite after
             // that.
             for (double y : {0.0, 1.0}) {
                 ZVLine* line =
                     s.create<ZVLine>(nullptr, Attrib(2, 1, 1, 1), ZVCoord(0, y, 0), ZVCoord(1, y, 0));
                 add(l, line);
                 EXPECT_EQ(comp->AddEntity(line), 0);
             }
             return comp;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc source;
        ZVLevel* level = MakeLevel(source, 3);
        ZVEntity* original = c.make(source.GetGDoc(), level);
        const std::string text = ExportOf(level, original);

        // The target is a new part, so whatever is found in it after the run came from the text.
        // The source stays alive beside it, as the checks below still read the original.
        ZVPartDoc target;
        ZVMLInterpreter interpreter(target);
        const ZVStatus st = interpreter.RunText(text, "export.zvm");
        ASSERT_TRUE(st.ok()) << st.error().message << "\n" << text;
        // The level is looked up by its number, 3, because the handle in the text is a variable
        // name and says nothing about the level's identity in the target.
        ZVLevel* replayedLevel = target.GetDatabase()->GetChildLevel(3);
        ASSERT_NE(replayedLevel, nullptr);
        EXPECT_EQ(replayedLevel->GetDescriptor(), "Geometry \"A\"");
        const std::vector<ZVEntity*> made = replayedLevel->entities();
        // One entity is expected even for the composite: its two lines must come back as members,
        // not as further entries in the level's list. The checks below index made[0] and rely on
        // this.
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->type().class_name(), original->type().class_name());
        // Net values are what is left after inheritance is resolved, so these checks cover the
        // level's replayed attributes as well as the entity's own.
        EXPECT_EQ(made[0]->GetNetColor(), original->GetNetColor());
        EXPECT_EQ(made[0]->GetNetStyle(), original->GetNetStyle());
        EXPECT_EQ(made[0]->GetNetPen(), original->GetNetPen());
        EXPECT_EQ(made[0]->GetNetWidth(), original->GetNetWidth());
        // The export holds the whole geometry at the export precision: equal texts, equal entities.
        EXPECT_EQ(WithoutHandles(ExportOf(replayedLevel, made[0])), WithoutHandles(text));
        // Variables outlive the interpreter that declared them, so the level handle of this case
        // is cleared before the next case runs.
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

// The same text is run twice on one part. The first run has to make level 4 and the second has to
// find it, so the level count grows by one while the lines add up to two.
TEST_F(ZVMLInterpreterReplayTest, ReplayingIntoAPartThatHasTheLevelAddsToIt) {
    ZVPartDoc source;
    ZVLevel* level = MakeLevel(source, 4);
    auto* line =
        source.GetGDoc().create<ZVLine>(nullptr, Attrib(1, 1, 1, 1), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    level->add_entity(line);
    const std::string text = ExportOf(level, line) + "NoteState\n";
    // The count is taken before the runs because the fixture's part may already hold levels of its
    // own; the check is on the growth, not on a fixed number.
    const std::size_t levels = doc.GetDatabase()->level_list().elements().size();
    for (int run = 0; run < 2; ++run) {
        ZVMLInterpreter interpreter(doc);
        ASSERT_TRUE(interpreter.RunText(text, "twice.zvm").ok());
    }
    EXPECT_EQ(doc.GetDatabase()->level_list().elements().size(), levels + 1);
    ASSERT_NE(doc.GetDatabase()->GetChildLevel(4), nullptr);
    EXPECT_EQ(doc.GetDatabase()->GetChildLevel(4)->entities().size(), 2u);
    // NoteState closed an undo step: undoing it takes the second line away again.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetDatabase()->GetChildLevel(4)->entities().size(), 1u);
}

TEST_F(ZVMLInterpreterReplayTest, AReusedLevelTakesTheStatementsNameFlagsAndAttributes) {
    ZVLevel* first = doc.GetDatabase()->GetChildLevel(1);
    // The part may or may not come with a level 1. One is added if it is absent, so that the
    // statement below meets an existing level in either case.
    if (!first) {
        first = doc.GetGDoc().create<ZVLevel>(nullptr, "Level", 1, true, true, true);
        ASSERT_EQ(doc.GetDatabase()->AddLevel(first), 0);
    }
    ZVMLInterpreter interpreter(doc);
    // The flags after the level number are 1, 0, 1 and the colour is 5. The existing level was not
    // made with these values, so they can be checked as taken over from the statement.
    ASSERT_TRUE(interpreter.RunText("CLEAR h\nHLEVEL h\nLEVEL h, , \"Outline\", 1, 1, 0, 1, 5, -1, -1, -1\n", "lvl.zvm").ok());
    // Comparing pointers shows that the statement changed the level in place. A replacement with
    // the same number would leave other holders of the old level behind.
    EXPECT_EQ(doc.GetDatabase()->GetChildLevel(1), first);
    EXPECT_EQ(first->GetDescriptor(), "Outline");
    EXPECT_FALSE(first->IsSelectableFlagSet());
    EXPECT_EQ(first->GetColor(), 5);
}

// Every case writes coordinates that come to (1, 2, 3) and (4, 5, 6) in its frame, so one check
// serves them all: move these two points by the expected frame and compare them with the line's
// world ends.
TEST_F(ZVMLInterpreterReplayTest, FrameCodesPlaceCoordinates) {
    const ZVMatrix tilted = Tilted();
    ZVMatrix shifted;
    shifted.TranslateTo(0, 0, 5);
    // The twelve values are three axis directions followed by the origin, here no turn and a shift
    // of 5 in z. That equals the matrix in shifted, so (1, 2, 3) has to land on (1, 2, 8).
    const std::string matrix =
        "DOUBLE adValues[0]\nARRAY adValues[12] = {1,0,0, 0,1,0, 0,0,1, 0,0,5}\nMATRIXA 9, adValues\n";
    struct Case {
        const char* what;
        std::string text;
        bool withPlane;
        ZVMatrix frame;
    };
    // The last argument picks the frame: 1 or nothing for world, 9 for the one MATRIXA defined, 0
    // for the construction plane. In the depth case z is written as 1 and 4, and the depth of 2
    // brings it to the usual 3 and 6.
    const Case cases[] = {
        {"world, written", "LINE 1, 2, 3, 4, 5, 6, 1\n", false, ZVMatrix()},
        {"world, left out", "LINE 1, 2, 3, 4, 5, 6\n", false, ZVMatrix()},
        {"the MATRIXA frame", matrix + "LINE 1, 2, 3, 4, 5, 6, 9\n", false, shifted},
        {"the MATRIXA frame stays for later statements", matrix + "INT a\nLINE 1, 2, 3, 4, 5, 6, 9\n", false,
         shifted},
        {"the construction plane", "LINE 1, 2, 3, 4, 5, 6, 0\n", true, tilted},
        {"the construction plane at a depth", "SET DEPTH, 2\nLINE 1, 2, 1, 4, 5, 4, 0\n", true, tilted},
        {"no construction plane: world", "LINE 1, 2, 3, 4, 5, 6, 0\n", false, ZVMatrix()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases declare adValues, so the variables of the case before are cleared first.
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        if (c.withPlane) {
            ZVStore& store = part.GetGDoc();
            part.SetActiveCPlane(store.create<ZVCPlane>(nullptr, "Work", store.create<ZVPlane>(tilted)));
        }
        ZVMLInterpreter interpreter(part);
        ASSERT_TRUE(interpreter.RunText(c.text, "frames.zvm").ok()) << interpreter.ErrorReason();
        // No statement here names a level, so the line is looked for on the active one. Its size
        // check also makes the cast below valid, as LINE is the one statement in these texts that
        // builds an entity.
        const std::vector<ZVEntity*> made = part.GetActiveLevel(false)->entities();
        ASSERT_EQ(made.size(), 1u);
        const auto* line = static_cast<const ZVLine*>(made[0]);
        ZVCoord start(1, 2, 3), end(4, 5, 6);
        // Multiply changes the point in place. For the world cases the frame is a default matrix,
        // which leaves the points where they are.
        c.frame.Multiply(start);
        c.frame.Multiply(end);
        // A tolerance is needed because the tilted frame brings in sines and cosines, so the two
        // ways of computing a point can differ in the last digits.
        EXPECT_NEAR((line->GetWorldStart() - start).Magnitude(), 0, 1e-9);
        EXPECT_NEAR((line->GetWorldEnd() - end).Magnitude(), 0, 1e-9);
    }
}

TEST_F(ZVMLInterpreterReplayTest, AnErrorKeepsWhatTheStatementsBeforeItBuilt) {
    ZVMLInterpreter interpreter(doc);
    const ZVStatus st = interpreter.RunText(
        "LINE 0, 0, 0, 1, 0, 0\n"
        "line 0, 1, 0, 1, 1, 0\n"
        "LINE 0, 2, 0, 1, 2\n"
        "LINE 0, 3, 0, 1, 3, 0\n",
        "part.zvm");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, "part.zvm:3: LINE needs 6 arguments, not 5");
    ZVLevel* active = doc.GetActiveLevel(false);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->entities().size(), 2u);
}

TEST_F(ZVMLInterpreterReplayTest, ReplayRefusesGeometryThatCannotBe) {
    struct Case {
        const char* what;
        const char* text;
        const char* reason;
    };
    // Most reasons follow from a count. Three points need 9 values and the array has 6; three
    // control points of degree 2 need 3 + 2 + 1 = 6 knots and the array has 4; a nine-value matrix
    // lacks the three values of the origin.
    const Case cases[] = {
        {"circle of no radius", "CIRCLE 0, 0, 0, 0\n", "radius"},
        {"polyline longer than its array", "DOUBLE p[0]\nARRAY p[6] = {0,0,0,1,1,1}\nPOLYLINE 3, p, 1\n",
         "the array holds 6"},
        {"spline coefficients short", "DOUBLE c[0]\nARRAY c[8] = {1,2,3,4,5,6,7,8}\nSPLINE C3, c, 1\n",
         "12 coefficients"},
        {"spline form unknown", "DOUBLE c[0]\nARRAY c[8] = {1,2,3,4,5,6,7,8}\nSPLINE C4, c, 1\n",
         "C3C, C2C, C3 or C2"},
        {"NURBS knots decreasing",
         "DOUBLE k[0], p[0], w[0]\nARRAY k[6] = {0,0,1,0.5,1,1}\nARRAY p[9] = {0,0,0,1,1,0,2,0,0}\nARRAY "
         "w[3] = {1,1,1}\n"
         "NURBSCTRLPNTS 2, 0, 0, 0, 0, 0, 0, 1, k, p, w\n",
         "knots decrease"},
        {"NURBS knot count",
         "DOUBLE k[0], p[0], w[0]\nARRAY k[4] = {0,0,1,1}\nARRAY p[9] = {0,0,0,1,1,0,2,0,0}\n"
         "ARRAY w[3] = {1,1,1}\nNURBSCTRLPNTS 2, 0, 0, 0, 0, 0, 0, 1, k, p, w\n",
         "6 knots expected"},
        {"NURBS zero weight",
         "DOUBLE k[0], p[0], w[0]\nARRAY k[6] = {0,0,0,1,1,1}\nARRAY p[9] = {0,0,0,1,1,0,2,0,0}\n"
         "ARRAY w[3] = {1,0,1}\nNURBSCTRLPNTS 2, 1, 0, 0, 0, 0, 0, 1, k, p, w\n",
         "weights must be positive"},
        {"matrix of the wrong size", "DOUBLE mat[0]\nARRAY mat[9] = {1,0,0,0,1,0,0,0,1}\nMATRIXA 9, mat\n",
         "12 values"},
        {"frame code unknown", "LINE 0,0,0,1,1,1, 5\n", "frame code 5"},
        {"attribute out of range", "LINE 0,0,0,1,1,1, 1, , 300\n", "out of range"},
        {"ADDCOMPOSITE of a non-composite", "HENTITY a\nLINE 0,0,0,1,1,1\nLASTENT a\nADDCOMPOSITE a, a\n",
         "not a composite"},
        {"LASTENT before any entity", "HENTITY a\nLASTENT a\n", "no entity"},
        {"a composite inside its own member",
         "HENTITY a, b\nCOMPOSITE a, \"A\"\nCOMPOSITE b, \"B\"\nADDCOMPOSITE a, b\nADDCOMPOSITE b, a\n",
         "cannot hold itself"},
        {"a level handle never set", "HLEVEL h\nLINE 0,0,0,1,1,1, 1, h\n", "refers to no level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        ASSERT_FALSE(interpreter.RunText(c.text, "bad.zvm").ok());
        // The reason is searched for a fragment, so the wording around it may change. The next
        // test compares whole messages instead.
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
    }
}

// A point count the array cannot hold is refused with the count it needs, counted wide enough that
// no int overflows, and a count below two says what a polyline needs.
TEST_F(ZVMLInterpreterReplayTest, PolylineCountsAreRefusedWithTheRightNumbers) {
    struct Case {
        const char* count;
        const char* reason;
    };
    // The second count needs 3 * 2147483647 = 6442450941 values, about three times what a 32-bit
    // int can hold. The last one is the lowest such int, whose sign cannot be turned within the
    // type, and it must be printed as given.
    const Case cases[] = {
        {"3", "POLYLINE: 3 points need 9 values, the array holds 6"},
        {"2147483647", "POLYLINE: 2147483647 points need 6442450941 values, the array holds 6"},
        {"1", "POLYLINE: a polyline needs at least 2 points, not 1"},
        {"-1", "POLYLINE: a polyline needs at least 2 points, not -1"},
        {"-2147483648", "POLYLINE: a polyline needs at least 2 points, not -2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        // The count is pasted in as text, so it goes through the interpreter's own number reading
        // before the check sees it.
        const std::string text = std::string("DOUBLE p[6]\nPOLYLINE ") + c.count + ", p\n";
        ASSERT_FALSE(interpreter.RunText(text, "bad.zvm").ok());
        EXPECT_EQ(interpreter.ErrorReason(), c.reason);
    }
}

// An attribute the part cannot hold is refused with the attribute's code (29), never stored as
// another value; a line with both ends at one point is built, as a replayed part may hold one, and
// the run says so.
TEST_F(ZVMLInterpreterReplayTest, AttributesThePartCannotHoldAreRefusedAndAPointLikeLineIsReported) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Values just outside a range mark its ends: colour 64, style 0 and 5, pen 9. Width 2 lies
    // inside 1 to 15 but is even. The empty argument before the colour is the level handle, left
    // out.
    const Case cases[] = {
        {"LINE 0,0,0,1,1,1, 1, , 99\n", "LINE: colour 99 is not a palette colour (0 to 63) (code 29)"},
        {"LINE 0,0,0,1,1,1, 1, , 64\n", "LINE: colour 64 is not a palette colour (0 to 63) (code 29)"},
        {"LINE 0,0,0,1,1,1, 1, , 1, 0\n", "LINE: line style 0 is not a line style (1 to 4) (code 29)"},
        {"CIRCLE 0,0,0,1, 1, , 1, 5\n", "CIRCLE: line style 5 is not a line style (1 to 4) (code 29)"},
        {"LINE 0,0,0,1,1,1, 1, , 1, 1, 0, 0, 9\n", "LINE: pen 9 is not a pen (1 to 8) (code 29)"},
        {"LINE 0,0,0,1,1,1, 1, , 1, 1, 0, 0, 1, 2\n",
         "LINE: line width 2 is not a line width (an odd number from 1 to 15) (code 29)"},
        {"POINT 0,0,0, 1, , 70\n", "POINT: colour 70 is not a palette colour (0 to 63) (code 29)"},
        {"HLEVEL h\nLEVEL h, , \"L\", 3, 1, 1, 1, 99\n",
         "LEVEL: colour 99 is not a palette colour (0 to 63) (code 29)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        ASSERT_FALSE(interpreter.RunText(c.text, "attr.zvm").ok());
        EXPECT_EQ(interpreter.ErrorReason(), c.reason);
        // A refused statement may stop before the part has an active level at all, so no level
        // counts as nothing built, just like an empty one.
        ZVLevel* active = part.GetActiveLevel(false);
        EXPECT_TRUE(active == nullptr || active->entities().empty());
    }

    ZVMLInterpreter interpreter(doc);
    // The 255s leave colour and style to the level, so they pass although they lie outside the
    // ranges above. The second line has a length and must add no notice, so the list compared
    // below holds exactly one.
    ASSERT_TRUE(
        interpreter.RunText("LINE 1, 2, 3, 1, 2, 3, 1, , 255, 255\nLINE 0,0,0, 1,0,0\n", "dot.zvm").ok());
    ASSERT_EQ(doc.GetActiveLevel(false)->entities().size(), 2u);
    EXPECT_EQ(
        interpreter.Notices(),
        std::vector<std::string>{"dot.zvm:1: LINE: both ends are the same point; the line has no length"});
}

TEST_F(ZVMLInterpreterReplayTest, InputStatementsTakeTheirAnswersInOrder) {
    const std::string answers = dir / "answers.txt";
    // Six answers, a line for each question. The first ends in CR LF and must still read as 2.5,
    // the empty second one is an answer too, and ESCAPE is meant for the first of the two menus.
    ZVScratchFolder::WriteFile(answers, "2.5\r\n\nhello world\n1, 2, 3\nESCAPE\n4\n");
    ZVMLInterpreter::Options options;
    options.answersFile = answers;
    ZVMLInterpreter interpreter(doc, options);
    // The order of the questions has to match the answers file. @error is copied between the two
    // menus, so that the second menu cannot affect what the first one left. key starts at -1, so
    // the 4 must come from the last answer.
    const ZVStatus st = interpreter.RunText(
        "CLEAR size\nDOUBLE size\nGETDBL \"Size\", 1, size\n"
        "INT count\nGETINT \"Count\", 7, count\n"
        "STRING $name\nGETSTR \"Name\", \"none\", $name\n"
        "GET3DBL \"Point\"\nDOUBLE px, py, pz\npx = @DBLDAT[0]\npy = @DBLDAT[1]\npz = @DBLDAT[2]\n"
        "INT key = -1\nGETMENU \"Choose\", \"A|B\", 1\nINT escaped = @error\n"
        "GETMENU \"Choose\", \"A|B\", 1\nkey = @key\n",
        "input.zvm");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Number("size"), 2.5);
    EXPECT_EQ(Number("count"), 7);  // the empty answer takes the default
    EXPECT_EQ(Text("$name"), "hello world");
    EXPECT_EQ(Number("px"), 1);
    EXPECT_EQ(Number("py"), 2);
    EXPECT_EQ(Number("pz"), 3);
    EXPECT_NE(Number("escaped"), 0);
    EXPECT_EQ(Number("key"), 4);

    // GETENT: the answer names the entity by its ID.
    ASSERT_TRUE(interpreter.RunText("LINE 0, 0, 0, 1, 0, 0\n", "line.zvm").ok());
    const ZVEntity* line = doc.GetActiveLevel(false)->entities().back();
    ZVMLInterpreter::Options pickOptions;
    // The ID comes first in the answer and the last number, 0.25, is read back through @selpval.
    // The ID is taken from the line just built, since the part assigns it.
    pickOptions.answers = {std::to_string(line->GetID()) + ", 1, 0.25"};
    ZVMLInterpreter picker(doc, pickOptions);
    ASSERT_TRUE(picker
                    .RunText("HENTITY hPick\nHDRAWINST hi\nGETENT \"Pick\", hPick, hi, 1, 0, 0, 0, 0\n"
                             "DOUBLE where = @selpval\n",
                             "pick.zvm")
                    .ok())
        << picker.ErrorReason();
    zv_ptr<ZVEntity> picked;
    ZVMLSystemVars::GetLastEntity(picked);
    EXPECT_EQ(picked.get(), line);
    EXPECT_EQ(Number("where"), 0.25);
    pickOptions.answers = {"999999"};
    ZVMLInterpreter missing(doc, pickOptions);
    // hPick and hi are not declared in this text: they are still there from the run before, made
    // by another interpreter. Clearing the variables in between would make this fail for another
    // reason than the unknown ID.
    ASSERT_FALSE(missing.RunText("GETENT \"Pick\", hPick, hi, 1, 0, 0, 0, 0\n", "pick.zvm").ok());
    EXPECT_NE(missing.ErrorReason().find("no entity with ID 999999"), std::string::npos)
        << missing.ErrorReason();

    ZVMLInterpreter::Options bad;
    // Two numbers answer a question that needs three, so the run has to stop instead of filling in
    // the third.
    bad.answers = {"1, 2"};
    ZVMLInterpreter picky(doc, bad);
    ASSERT_FALSE(picky.RunText("GET3DBL \"Point\"\n", "input.zvm").ok());
    EXPECT_NE(picky.ErrorReason().find("does not hold 3 numbers"), std::string::npos) << picky.ErrorReason();
}

// A statement that leaves out its attributes builds with the part's active ones, as the command
// that recorded it did; -1 or 255 leaves an attribute to the level; a composite's short form is
// all inherited.
TEST_F(ZVMLInterpreterReplayTest, LeftOutAttributesAreTheActiveOnesAndMinusOneInherits) {
    // The level has colour 5 and pen 2, and the active values set below are 9 and 6. As they
    // differ, an entity that inherits can be told from one that took the active attributes.
    ZVLevel* level = MakeLevel(doc, 4);
    ASSERT_EQ(doc.SetActiveLevel(level, nullptr), 0);
    doc.SetActiveColor(9, true);
    doc.SetActiveStyle(3, true);
    doc.SetActivePen(6, true);
    doc.SetActiveWidth(5, true);
    ZVMLInterpreter interpreter(doc);
    ASSERT_TRUE(interpreter
                    .RunText("LINE 0,0,0, 1,0,0, 1\n"
                             "ARC 0,0,0, 1, 0, 90\n"
                             "POINT 2, 2, 0\n"
                             "LINE 0,0,0, 0,1,0, 1, , -1, 255, 0, 0, -1, -1\n"
                             "LINE 0,0,0, 0,0,1, 1, , 2\n"
                             "CLEAR hC\nHENTITY hC\nCOMPOSITE hC, \"C\", 1, \n",
                             "active.zvm")
                    .ok())
        << interpreter.ErrorReason();
    // The checks go by position, in the order of the statements: line, arc, point, inheriting
    // line, line with its own colour, composite. A statement added in the middle shifts the
    // indices below.
    const std::vector<ZVEntity*> made = level->entities();
    ASSERT_EQ(made.size(), 6u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(made[k]->GetAttrib(), ZVAttrib(9, 3, 5, 6, 0, 0, 0, 0));
    }
    EXPECT_EQ(made[2]->GetNetColor(), 9);  // a point: colour and pen
    EXPECT_EQ(made[2]->GetNetPen(), 6);
    // Left to the level.
    for (const unsigned char flags : {made[3]->GetAttrib().GetColorFlags(), made[3]->GetAttrib().GetStyleFlags(),
                                      made[3]->GetAttrib().GetPenFlags(), made[3]->GetAttrib().GetWidthFlags(),
                                      made[5]->GetAttrib().GetColorFlags(), made[5]->GetAttrib().GetPenFlags()})
        EXPECT_EQ(flags & ZVAttrib::kInherit, ZVAttrib::kInherit);
    // Given colour, the rest active.
    EXPECT_EQ(made[4]->GetAttrib(), ZVAttrib(2, 3, 5, 6, 0, 0, 0, 0));
}
