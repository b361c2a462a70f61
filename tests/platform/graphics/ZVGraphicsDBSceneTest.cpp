// Scene files: a tree of every kind of geometry, attribute and reference written and read back
// into a fresh database gives the same tree; damaged files are refused and change nothing.
#include "platform/graphics/ZVGraphicsDB.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool NoCallback(ZVGCallbackContext&) { return true; }

// Every geometry kind, the attributes the program sets, nameless segments, styles and includes
// (one to a segment later in the tree), an alias and a defined callback.
void BuildScene(ZVGraphicsDB& db)
{
    db.DefineCallbackName("GridTest", &NoCallback);
    db.DefineAlias("?Picture", "/driver/null/window0");
    db.OpenSegment("/style library/red");
    db.SetColor("lines = red, faces = R=0.25 G=0.5 B=1");
    db.CloseSegment();
    db.OpenSegment("/model");
    db.SetColorByIndex("markers", 3);
    db.SetColorMap({{1, 0, 0}, {0, 1, 0}});
    db.SetLinePattern("- -");
    db.SetLineWeight(2.5f);
    db.SetMarkerSymbol("x");
    db.SetMarkerSize(0.75f);
    db.SetVisibility("everything = off, lines = on");
    db.SetSelectability("faces = off");
    db.SetRenderingOptions("attribute lock = (color), depth range = (0, 0.5)");
    db.SetHeuristics("no hidden surfaces");
    db.SetTextFont("name = sans serif, size = 0.1 oru");
    db.SetUserIndex(7, ZVGUserValue::Float(0.5));
    db.SetUserIndex(8, ZVGUserValue::Int(-12));
    db.SetUserOptions("entity=42, kind=line");
    db.SetCallback("draw segment tree = GridTest");
    db.SetModellingMatrix(ZVGMatrix::Rotation(10, 20, 30));
    db.StyleSegment("/style library/red");
    db.InsertLine(0, 0, 0, 1, 2, 3);
    db.InsertPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    db.InsertBrokenPolyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}}, {2, 3});
    db.InsertMarker({5, 5, 5});
    db.InsertCircle({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    db.InsertCircularArc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    db.InsertEllipse({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    db.InsertEllipticalArc({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 0.125f, 0.75f);
    db.InsertPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    db.InsertShell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {3, 0, 1, 2, 3, 1, 3, 2},
                   {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    db.InsertGrid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 0);
    db.InsertText({1, 1, 0}, "Top \"view\"\n2", "<^");
    db.InsertImage({0, 0, 0}, 2, 1, {255, 0, 0, 0, 0, 255});
    db.InsertDistantLight({0, 0, 1});
    db.InsertLocalLight({1, 2, 3});
    db.InsertSpotLight({0, 0, 5}, {0, 0, 0}, 40, 10);
    db.OpenSegment("");  // nameless, with a nameless child
    db.SetHandedness("left");
    db.OpenSegment("");
    db.InsertMarker({1, 1, 1});
    db.CloseSegment();
    db.CloseSegment();
    db.CloseSegment();
    db.OpenSegment("/parts/later");
    db.SetCamera(ZVGCamera{{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 4, 3, true});
    db.SetWindow(-1, 0, -0.5f, 1);
    db.SetWindowFrame("off");
    db.SetWindowPattern("clear");
    db.SetDriverOptions("border = off");
    db.InsertLine(0, 0, 0, 0, 0, 1);
    db.CloseSegment();
    db.OpenSegment("/model");  // includes a segment that comes after it in the tree
    db.IncludeSegment("/parts/later");
    db.CloseSegment();
    // A material, and a picture on a shell by its vertex parameters.
    db.OpenSegment("/include library/pictures");
    db.InsertImage({0, 0, 0}, 2, 1, {255, 0, 0, 0, 0, 255}, "rgb, name=halves");
    db.CloseSegment();
    db.OpenSegment("/rendered");
    db.SetColor("ambient=(r=0.25 g=0.5 b=0.75), diffuse=(r=1 g=1 b=1), specular=(r=0 g=0 b=1)");
    db.SetColor("faces=(gloss=8), faces=(transmission=(r=0.5 g=0.5 b=0.5))");
    db.OpenSegment("pictured");
    db.SetColor("halves");
    const ZVGKey shell = db.InsertShell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, 0, 1, 2});
    db.SetVertexParameters(shell, {0, 0, 0, 2, 0, 0, 0, 1, 0});
    db.CloseSegment();
    db.OpenSegment("coloured");
    const ZVGKey coloured = db.InsertShell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, 0, 1, 2});
    db.SetVertexColors(coloured, {1, 0, 0, 0, 1, 0, 0, 0, 0.5f});
    db.CloseSegment();
    db.CloseSegment();
}

// The vertex parameters (or colours) of the one shell below a segment.
std::vector<float> ShellParameters(const ZVGraphicsDB& db, const char* segment, bool colors = false)
{
    for (const auto& item : db.ShowContents(db.FindSegment(segment), "geometry"))
        if (const ZVGGeometry* g = db.Geometry(item.key); g && g->kind == zvg::GeomKind::Shell)
            return colors ? g->colors : g->params;
    return {};
}

}  // namespace

TEST(ZVGraphicsDBScene, ASavedSceneReadsBackToTheSameTree)
{
    ZVGraphicsDB original;
    BuildScene(original);
    ASSERT_FALSE(original.LastError()) << original.LastError()->messages.front();
    const std::string bytes = original.SaveScene();

    ZVGraphicsDB copy;
    copy.DefineCallbackName("GridTest", &NoCallback);
    std::string error;
    ASSERT_TRUE(copy.LoadScene(bytes, &error)) << error;
    EXPECT_EQ(copy.Dump(copy.RootKey()), original.Dump(original.RootKey()));
    EXPECT_EQ(copy.ShowAlias("?picture"), std::optional<std::string>("/driver/null/window0"));
    // The include names the copy's own segment, not one that happens to have the old key.
    const ZVGKey model = copy.FindSegment("/model");
    const auto includes = copy.ShowContents(model, "includes");
    ASSERT_EQ(includes.size(), 1u);
    EXPECT_EQ(copy.ReferenceTarget(includes[0].key), copy.FindSegment("/parts/later"));
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(copy.SaveScene(), bytes);
    // The material, the picture's name and the parameters come back (the dump shows the first two).
    const std::string dump = copy.Dump(copy.FindSegment("/rendered"));
    for (const char* line :
         {"color ambient=", "color faces gloss=8", "color faces transmission=", "texture halves"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
    EXPECT_EQ(ShellParameters(copy, "/rendered/pictured"), (std::vector<float>{0, 0, 0, 2, 0, 0, 0, 1, 0}));
    EXPECT_EQ(ShellParameters(copy, "/rendered/coloured", true), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 0.5f}));
    EXPECT_TRUE(ShellParameters(copy, "/rendered/pictured", true).empty());
}

// A file of the first version, which held no material, picture names or vertex parameters, still
// reads: here the empty tree, whose root carries no colour.
TEST(ZVGraphicsDBScene, AFileOfTheFirstVersionStillReads)
{
    ZVGraphicsDB empty;
    std::string bytes = empty.SaveScene();
    // Magic, version, the aliases, the root's named flag and name, then its colours: none.
    size_t at = 12;
    const auto u32 = [&bytes](size_t i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(static_cast<uint8_t>(bytes.at(i + k))) << (8 * k);
        return v;
    };
    const uint32_t aliases = u32(at);
    at += 4;
    for (uint32_t i = 0; i < 2 * aliases; ++i) at += 4 + u32(at);
    at += 1;
    const size_t colours = at + 4 + u32(at);
    ASSERT_GT(bytes.size(), colours + zvg::kChannelCount + 5);
    for (int c = 0; c < zvg::kChannelCount; ++c) ASSERT_EQ(bytes[colours + c], 0);
    // Without the five unset material fields, under version 1.
    bytes.erase(colours + zvg::kChannelCount, 5);
    bytes[8] = 1;
    ZVGraphicsDB copy;
    std::string error;
    ASSERT_TRUE(copy.LoadScene(bytes, &error)) << error;
    EXPECT_EQ(copy.Dump(copy.RootKey()), empty.Dump(empty.RootKey()));
}

TEST(ZVGraphicsDBScene, AnUnknownCallbackNameIsDropped)
{
    ZVGraphicsDB original;
    BuildScene(original);
    ZVGraphicsDB copy;  // defines no callbacks
    ASSERT_TRUE(copy.LoadScene(original.SaveScene()));
    const ZVGAttributes* model = copy.Attributes(copy.FindSegment("/model"));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->callbacks.empty());
    EXPECT_EQ(model->userOptions.size(), 2u);
}

TEST(ZVGraphicsDBScene, DamagedFilesAreRefusedAndChangeNothing)
{
    ZVGraphicsDB original;
    BuildScene(original);
    const std::string good = original.SaveScene();

    // "/b" includes "/a": its include names segment 1 in the file. Pointed past the segments, or
    // at "/b" itself (2), the file names no segment or makes a cycle.
    ZVGraphicsDB looped;
    looped.OpenSegment("/a");
    looped.CloseSegment();
    looped.OpenSegment("/b");
    looped.IncludeSegment("/a");
    looped.CloseSegment();
    const std::string refToA = looped.SaveScene();
    const size_t at = refToA.rfind(std::string("\x01\x00\x00\x00", 4));
    ASSERT_NE(at, std::string::npos);
    {
        ZVGraphicsDB check;
        ASSERT_TRUE(check.LoadScene(refToA));
    }
    std::string badRef = refToA, selfRef = refToA;
    badRef[at] = 9;
    selfRef[at] = 2;

    std::string badVersion = good;
    badVersion[8] = 4;

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"foreign", "PK\x03\x04 not a scene"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"trailing bytes", good + "x"},
        {"later version", badVersion},
        {"reference past the segments", badRef},
        {"include cycle", selfRef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        db.OpenSegment("/kept");
        db.InsertMarker({1, 2, 3});
        db.CloseSegment();
        const std::string before = db.Dump(db.RootKey());
        std::string error;
        EXPECT_FALSE(db.LoadScene(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(db.Dump(db.RootKey()), before);
    }
}

TEST(ZVGraphicsDBScene, ASubtreeIsWrittenWithWhatItReachesOutsideIt)
{
    ZVGraphicsDB db;
    db.OpenSegment("/library/symbols/cross");
    db.InsertLine(0, 0, 0, 1, 1, 0);
    db.CloseSegment();
    db.OpenSegment("/library/symbols/ring");
    db.InsertLine(5, 5, 0, 6, 6, 0);
    db.CloseSegment();
    db.OpenSegment("/colours");
    db.SetColor("lines = red");
    db.IncludeSegment("/library/symbols/ring");  // reached only through the style
    db.CloseSegment();
    db.OpenSegment("/top/model");
    db.StyleSegment("/colours");
    db.IncludeSegment("/library/symbols/cross");
    db.IncludeSegment("/library/symbols");  // takes the place of the cross: written once, inside it
    db.IncludeSegment("/top");              // an owner of the model: left out
    db.OpenSegment("part");
    db.InsertLine(2, 2, 0, 3, 3, 0);
    db.CloseSegment();
    db.CloseSegment();

    const std::string bytes = db.SaveScene(db.FindSegment("/top/model"));
    ZVGraphicsDB fresh;
    std::string error;
    ASSERT_TRUE(fresh.LoadScene(bytes, &error)) << error;
    const std::string dump = fresh.Dump(fresh.FindSegment("/"));
    // The model's own part, the symbols once (the cross and the ring inside them) and the colours.
    EXPECT_NE(dump.find("segment \"part\""), std::string::npos) << dump;
    for (const char* line : {"line (0 0 0) (1 1 0)", "line (5 5 0) (6 6 0)", "line (2 2 0) (3 3 0)"}) {
        const size_t at = dump.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << dump;
        EXPECT_EQ(dump.find(line, at + 1), std::string::npos) << line << "\n" << dump;
    }
    EXPECT_NE(dump.find("lines=R=1 G=0 B=0"), std::string::npos) << dump;
    // The root holds one style and two includes: the one of "/top" went.
    const ZVGKey root = fresh.FindSegment("/");
    EXPECT_EQ(fresh.ShowContents(root, "includes").size(), 2u);
    EXPECT_EQ(fresh.ShowContents(root, "styles").size(), 1u);

    EXPECT_TRUE(db.SaveScene(kZVGNoKey).empty());
}
