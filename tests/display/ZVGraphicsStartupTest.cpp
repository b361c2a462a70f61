/*
 * Tests what graphics start-up leaves in the segment database. Settings are stored first,
 * InitHoops then builds the tree from them, and the tests inspect the result as a text dump or
 * through the attributes of single segments. The tree test compares a dump filtered by
 * TreeOutline, while the repeat test compares full dumps. The axis test goes on to change the
 * finished tree through UpdateAxisDisplay.
 */
#include "display/ZVGraphicsStartup.h"

#include "ZVDisplayFixture.h"
#include "display/ZVOpenSegment.h"

#include <sstream>

using ZVGraphicsStartupTest = ZVDisplayFixture;

namespace {

// The dump without the lines whose content belongs to the graphics layer's shape helpers (the
// box and arrow shells, the arrow label fonts), without the 75 black map entries, and with the
// drafting symbols and the weld library by name only (their drawings are tested with the symbol table).
std::string TreeOutline(const std::string& dump)
{
    std::istringstream in(dump);
    std::string out, line;
    std::size_t symbolDepth = std::string::npos;  // the indentation of the symbol being skipped
    while (std::getline(in, line)) {
        // Nesting is read from the indentation alone. A line of nothing but blanks would give npos
        // and make substr throw, so the dump must have no blank lines.
        const std::size_t depth = line.find_first_not_of(' ');
        const std::string body = line.substr(depth);
        // Drops what is nested in the symbol. With a symbol at indentation 4, lines at 6 are
        // skipped, and the next line at 4 or less ends the skip and is judged afresh.
        if (symbolDepth != std::string::npos && depth > symbolDepth) continue;
        symbolDepth = std::string::npos;
        // The text segment "Symb" is itself 14 characters long, so a longer body has at least one
        // character before Symb. The symbol's own line still reaches the output; its contents are
        // what is dropped.
        if (body.rfind("segment \"", 0) == 0 && body.size() > 14 && body.compare(body.size() - 5, 5, "Symb\"") == 0)
            symbolDepth = depth;
        if (body == "segment \"weld\"") symbolDepth = depth;  // the weld symbols have their own test
        // These lines are dropped one at a time without touching symbolDepth, so the line after
        // them is still judged on its own.
        if (body.rfind("shell ", 0) == 0 || body.rfind("text font", 0) == 0 || body.rfind("color map", 0) == 0)
            continue;
        out += line + "\n";
    }
    return out;
}

constexpr double kStartupTol = 1e-12;

}  // namespace

TEST_F(ZVGraphicsStartupTest, StartUpBuildsTheDocumentedSegmentTree)
{
    ZVGraphicsStartup::InitHoops();
    // The numbers are printed in full double precision: 0.6000000238418579 is 0.6 held as a float,
    // and 6.123233995736766e-17 is the cosine of 90 degrees as computed in double. The three axis
    // labels share the local point (0, 0.8, 0); X and Z differ from Y by a quarter turn. The two
    // model triads start hidden and locked, while the corner triads carry no visibility of their
    // own. The order of the segments is part of the comparison, so a symbol added or moved at
    // start-up needs the same change here.
    const char* want =
        "segment \"/\"\n"
        "  color faces=R=1 G=0.6000000238418579 B=0.6000000238418579\n"
        "  color edges=R=1 G=0.6000000238418579 B=0.6000000238418579\n"
        "  color lines=R=1 G=0.6000000238418579 B=0.6000000238418579\n"
        "  color markers=R=1 G=0.6000000238418579 B=0.6000000238418579\n"
        "  color text=R=1 G=0.6000000238418579 B=0.6000000238418579\n"
        "  marker symbol \"+\"\n"
        "  marker size 1\n"
        "  handedness right\n"
        "  heuristic polygon handedness=left\n"
        "  rendering option nurbs curve=view independent\n"
        "  rendering option texture interpolation=edges=off\n"
        "  segment \"include library\"\n"
        "    segment \"axes\"\n"
        "      color faces=R=0.5 G=0.5 B=0.5\n"
        "      color edges=R=0.5 G=0.5 B=0.5\n"
        "      color lines=R=0.5 G=0.5 B=0.5\n"
        "      color markers=R=0.5 G=0.5 B=0.5\n"
        "      color text=R=0.5 G=0.5 B=0.5\n"
        "      segment \"X\"\n"
        "        modelling 6.123233995736766e-17 1 0 0 -1 6.123233995736766e-17 0 0 0 0 1 0 0 0 0 1\n"
        "        segment (nameless)\n"
        "          color faces=R=1 G=0 B=0\n"
        "          color edges=R=1 G=0 B=0\n"
        "          color lines=R=1 G=0 B=0\n"
        "          color markers=R=1 G=0 B=0\n"
        "          color text=index 65\n"
        "          text \"X\" (0 0.8000000715255737 0)\n"
        "      segment \"Y\"\n"
        "        segment (nameless)\n"
        "          color faces=R=0 G=1 B=0\n"
        "          color edges=R=0 G=1 B=0\n"
        "          color lines=R=0 G=1 B=0\n"
        "          color markers=R=0 G=1 B=0\n"
        "          color text=index 65\n"
        "          text \"Y\" (0 0.8000000715255737 0)\n"
        "      segment \"Z\"\n"
        "        modelling 1 0 0 0 0 6.123233995736766e-17 -1 0 0 1 6.123233995736766e-17 0 0 0 0 1\n"
        "        segment (nameless)\n"
        "          color faces=R=0 G=0 B=1\n"
        "          color edges=R=0 G=0 B=1\n"
        "          color lines=R=0 G=0 B=1\n"
        "          color markers=R=0 G=0 B=1\n"
        "          color text=index 65\n"
        "          text \"Z\" (0 0.8000000715255737 0)\n"
        "    segment \"world corner\"\n"
        "      include \"/include library/axes\"\n"
        "    segment \"world model\"\n"
        "      visibility faces=off, edges=off, lines=off, markers=off, text=off, images=off, lights=off, vertices=off\n"
        "      attribute lock visibility\n"
        "      include \"/include library/axes\"\n"
        "    segment \"cplane corner\"\n"
        "      include \"/include library/axes\"\n"
        "    segment \"cplane model\"\n"
        "      visibility faces=off, edges=off, lines=off, markers=off, text=off, images=off, lights=off, vertices=off\n"
        "      attribute lock visibility\n"
        "      include \"/include library/axes\"\n"
        "    segment \"Solids\"\n"
        "    segment \"DiameterSymb\"\n"
        "    segment \"SphericalDiaSymb\"\n"
        "    segment \"RadiusSymb\"\n"
        "    segment \"SphericalRadSymb\"\n"
        "    segment \"ControlledRadSymb\"\n"
        "    segment \"SquareSymb\"\n"
        "    segment \"PlateThicknessSymb\"\n"
        "    segment \"ChamferSymb\"\n"
        "    segment \"ByOrCountSymb\"\n"
        "    segment \"CounterboreSymb\"\n"
        "    segment \"CountersinkSymb\"\n"
        "    segment \"DepthSymb\"\n"
        "    segment \"FlatTaperSymb\"\n"
        "    segment \"ConicalTaperSymb\"\n"
        "    segment \"MMC_Symb\"\n"
        "    segment \"RFS_Symb\"\n"
        "    segment \"LMC_Symb\"\n"
        "    segment \"ProjectedSymb\"\n"
        "    segment \"StatisticalSymb\"\n"
        "    segment \"FreeStateSymb\"\n"
        "    segment \"TangentPlaneSymb\"\n"
        "    segment \"EnvelopeSymb\"\n"
        "    segment \"ReciprocitySymb\"\n"
        "    segment \"TruePositionSymb\"\n"
        "    segment \"ConcentricitySymb\"\n"
        "    segment \"SymmetrySymb\"\n"
        "    segment \"CylindricitySymb\"\n"
        "    segment \"StraightnessSymb\"\n"
        "    segment \"FlatnessSymb\"\n"
        "    segment \"ParallelismSymb\"\n"
        "    segment \"CircularitySymb\"\n"
        "    segment \"PerpendicularSymb\"\n"
        "    segment \"AngularitySymb\"\n"
        "    segment \"SurfaceProfileSymb\"\n"
        "    segment \"LineProfileSymb\"\n"
        "    segment \"CircularRunoutSymb\"\n"
        "    segment \"TotalRunoutSymb\"\n"
        "    segment \"BetweenSymb\"\n"
        "    segment \"DegreeSymb\"\n"
        "    segment \"PlusMinusSymb\"\n"
        "    segment \"DashSymb\"\n"
        "    segment \"CursorSymb\"\n"
        "    segment \"PointTargetSolidSymb\"\n"
        "    segment \"PointTargetQuadRingSymb\"\n"
        "    segment \"PointTargetQuadSymb\"\n"
        "    segment \"weld\"\n"
        "    segment \"DatumTargetSymb\"\n"
        "    segment \"DatumTargetLeftSymb\"\n"
        "    segment \"DatumTargetRightSymb\"\n"
        "    segment \"DatumTargetOutsideSymb\"\n"
        "    segment \"DatumTargetOutsideLeftSymb\"\n"
        "    segment \"DatumTargetOutsideRightSymb\"\n"
        "  segment \"style library\"\n"
        "    segment \"OrphanULine\"\n"
        "      color lines=R=1 G=0 B=0\n"
        "      line weight 5\n"
        "      attribute lock color\n";
    EXPECT_EQ(TreeOutline(db().Dump(db().RootKey())), want);

    // TreeOutline removed the colour map, so its size is checked on the root itself.
    const ZVGAttributes* root = db().Attributes(db().RootKey());
    ASSERT_TRUE(root && root->colorMap);
    EXPECT_EQ(root->colorMap->size(), 75u);
    for (const char* name : ZVDrawCallbacks::kNames) EXPECT_TRUE(db().HasCallbackName(name)) << name;
    EXPECT_FALSE(db().ShowAlias("?Picture").has_value());
    EXPECT_EQ(db().FindSegment("/driver/opengl"), kZVGNoKey);  // no screen size: no driver segment either
}

TEST_F(ZVGraphicsStartupTest, RunningTwiceAddsNothing)
{
    ZVGraphicsStartup::InitHoops();
    // The full dump is kept, so a second shell or label font would show too, although TreeOutline
    // leaves those out.
    const std::string first = db().Dump(db().RootKey());
    ZVGraphicsStartup::InitHoops();
    EXPECT_EQ(db().Dump(db().RootKey()), first);
}

TEST_F(ZVGraphicsStartupTest, MarkerSizeFollowsTheSetting)
{
    struct Case {
        double setting;
        double want;
    };
    // A setting of 0.03 gives size 1 and the others scale with it: 0.06 / 0.03 = 2. Zero and
    // 1e-17, too small to count as set, give 1 as well, while a negative setting keeps its sign:
    // -0.03 gives -1.
    const Case cases[] = {{0.0, 1.0}, {0.03, 1.0}, {0.06, 2.0}, {1e-17, 1.0}, {-0.03, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_NEAR(ZVGraphicsStartup::MarkerSizeOf(c.setting), c.want, kStartupTol);
    }
    // Has to be stored before InitHoops, which takes the marker size from it.
    ZVWinApp::Settings()->PutDouble("Misc", "MarkerSize", 0.06, 0.0);
    ZVGraphicsStartup::InitHoops();
    // The static keeps the raw setting; the root segment gets the converted size, 0.06 / 0.03 = 2.
    EXPECT_DOUBLE_EQ(ZVGraphicsStartup::s_dMarkerSize, 0.06);
    EXPECT_NEAR(*db().Attributes(db().RootKey())->markerSize, 2.0, 1e-6);
}

TEST_F(ZVGraphicsStartupTest, ScreenSizeGoesToBothDriversOnlyWhenSet)
{
    ZVWinApp::Settings()->PutString("Misc", "ScreenSizeCM", "physical size=(34.000000, 27.000000)", "", false);
    ZVGraphicsStartup::InitHoops();
    for (const char* driver : {"/driver/opengl", "/driver/msw"}) {
        // Each driver has its own segment and the option must be in both. The count looks at the
        // option's name, not at the size that was parsed.
        const ZVGAttributes* a = db().Attributes(db().FindSegment(driver));
        ASSERT_NE(a, nullptr) << driver;
        EXPECT_EQ(a->driverOptions.count("physical size"), 1u) << driver;
    }
}

TEST_F(ZVGraphicsStartupTest, OrphanColourComesFromTheDimensionSetting)
{
    // Colours are packed with red in the low byte: 0x8000FF has red 0xFF = 1, green 0 and blue
    // 0x80, which is 128 / 255 = 0.501961.
    EXPECT_EQ(ZVGraphicsStartup::OrphanColorText(0x8000FF), "R=1.000000 G=0.000000 B=0.501961");
    Put("Dimension", "OrphanColor", 0x00FF00);
    // Blue in this packing, not red, hence the (0, 0, 1) expected below.
    Put("Dimension", "UnderlineColor", 0xFF0000);
    Put("Dimension", "UnderlineWeight", 3);
    ZVGraphicsStartup::InitHoops();
    {
        ZVOpenSegment seg("/probe");
        // The name orphan gets its meaning at start-up, so a probe segment coloured with it shows
        // which colour it stands for now.
        db().SetColor("orphan");
    }
    const ZVGAttributes* probe = db().Attributes(db().FindSegment("/probe"));
    ASSERT_TRUE(probe && probe->color[zvg::kLines]);
    EXPECT_EQ(probe->color[zvg::kLines]->rgb, (ZVGRgb{0.0f, 1.0f, 0.0f}));
    // In the default tree this segment is red with line weight 5; the underline settings replace
    // both values.
    const ZVGAttributes* uline = db().Attributes(db().FindSegment("?Style Library/OrphanULine"));
    ASSERT_TRUE(uline && uline->color[zvg::kLines]);
    EXPECT_EQ(uline->color[zvg::kLines]->rgb, (ZVGRgb{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(uline->lineWeight, 3.0f);
}

TEST_F(ZVGraphicsStartupTest, AxisDisplayFollowsTheMiscSettings)
{
    ZVGraphicsStartup::InitHoops();
    EXPECT_FALSE(ZVGraphicsStartup::AxisInModel());
    Put("Misc", "WorldAxisInModel", 1);
    Put("Misc", "CPlaneAxisAtCorner", 0);
    // The new settings take effect through this call, with no second InitHoops.
    ZVGraphicsStartup::UpdateAxisDisplay(true, true, false);
    EXPECT_TRUE(ZVGraphicsStartup::AxisInModel());
    EXPECT_TRUE(host.drawSettings.axisInModel);
    const ZVGAttributes* worldModel = db().Attributes(db().FindSegment("?WorldModel"));
    // The mask tells which kinds have a visibility set here, the value whether they are on. Mask 0
    // means that nothing is set, so the hiding and the lock that start-up put on the model triad
    // are both gone.
    EXPECT_EQ(worldModel->visibility.mask, 0u);
    EXPECT_EQ(worldModel->locks.mask, 0u);
    EXPECT_EQ(db().Attributes(db().FindSegment("?WorldCorner"))->visibility.mask, 0u);
    // Off takes both checks: value 0 with mask 0 would just mean that nothing is set and the
    // segment inherits its visibility.
    EXPECT_EQ(db().Attributes(db().FindSegment("?CPlaneCorner"))->visibility.value, 0u);
    EXPECT_NE(db().Attributes(db().FindSegment("?CPlaneCorner"))->visibility.mask, 0u);

    // Without `corner` the corner triads are switched off whatever the settings say.
    ZVGraphicsStartup::UpdateAxisDisplay(false, true, false);
    // The first call left WorldCorner unset, so a mask other than 0 must come from this one.
    EXPECT_EQ(db().Attributes(db().FindSegment("?WorldCorner"))->visibility.value, 0u);
    EXPECT_NE(db().Attributes(db().FindSegment("?WorldCorner"))->visibility.mask, 0u);
}
