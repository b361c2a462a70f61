/*
 * Drives a document's numbered system values through the Set and Get overloads, and through
 * keyword statements and variable names, comparing result codes and stored state. Table tests
 * cover ranges, id pairs that share a value, and which overload serves which id. The other tests
 * follow a value to where it ends up, such as the detail settings, the display model, the database
 * or the recorded statements. Table rows run in order on the same document, so a row can start
 * from what an earlier one stored.
 */
#include "tests/support/ZVPartFixture.h"

#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/settings/ZVSettings.h"
#include "entities/settings/zv_string.h"
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Result codes the tests expect. 29 means the target is absent, such as a view scale without an
// active view, and 48 means the value lies outside its range.
constexpr int kDone = 0;
constexpr int kUnavailable = 29;
constexpr int kOutOfRange = 48;
// Besides an id of the wrong kind, this also answers an unknown keyword and a statement with the
// wrong count of numbers.
constexpr int kNotServed = 55;
constexpr int kNoRead = std::numeric_limits<int>::min();  // the case reads nothing back

// Integer values: the result of Set, and what Get of `readId` gives afterwards.
TEST_F(SysVals, IntegerValuesAcceptTheirRangeAndReadBackAsStored) {
    struct Case {
        const char* what;
        int id;
        int value;
        int result;
        int readId;
        int read;
    };
    // Row order matters: pen 9 is refused and must still read the 255 left by pen 0. Ids 45 and 2
    // share a value, so 7 set through 45 reads back through 2, and the unchecked id 21 then
    // replaces it with 1. The character 0xE9 is 233, which as a signed byte reads 233 - 256 = -23.
    const Case cases[] = {
        {"pen 0 is stored as unset", 8, 0, kDone, 8, 255},
        {"pen 9 is refused", 8, 9, kOutOfRange, 8, 255},
        {"pen 8", 157, 8, kDone, 157, 8},
        {"angular representation 1 is no representation", 2, 1, kOutOfRange, kNoRead, 0},
        {"angular representation 2 under its second id", 45, 2, kOutOfRange, kNoRead, 0},
        {"angular representation 7", 45, 7, kDone, 2, 7},
        {"the unchecked angular representation takes 1", 21, 1, kDone, 2, 1},
        {"active pen 0 is refused", 116, 0, kOutOfRange, 116, 1},
        {"active pen 8", 116, 8, kDone, 116, 8},
        {"units 7 do not exist", 147, 7, kOutOfRange, 147, 0},
        {"custom units", 147, 9, kDone, 147, 9},
        {"colour 64 is beyond the palette", 15, 64, kOutOfRange, 15, 0},
        {"colour 63", 15, 63, kDone, 15, 63},
        {"arrow colour 64", 7, 64, kOutOfRange, kNoRead, 0},
        {"leader colour 12", 75, 12, kDone, 75, 12},
        {"modifier 17", 47, 17, kOutOfRange, kNoRead, 0},
        {"justification 3", 42, 3, kOutOfRange, kNoRead, 0},
        {"a flag takes any nonzero value and reads 1", 71, 5, kDone, 71, 1},
        {"a tri-state takes 0..1 only", 58, 2, kOutOfRange, kNoRead, 0},
        {"low byte only", 4, 0x1203, kDone, 4, 3},
        {"a decimal character reads back sign-extended", 22, 0xE9, kDone, 22, -23},
        {"dual rounding is written as 63 and read as 69", 63, 4, kDone, 69, 4},
        {"dual precision is written as 64 and read as 24 and 134", 64, 3, kDone, 134, 3},
        {"note path under its second id", 165, 2, kDone, 115, 2},
        {"constant 3-D input", 0, 0, kDone, 0, 0},
        {"world coordinates", 158, -4, kDone, 158, 1},
        {"polyline fill takes any value", 68, 0x123456, kDone, 68, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int before = 0;
        // Some ids can be written but not read, such as 63, so the old value is compared only
        // where this first Get succeeds.
        const bool readable = doc().Get(c.id, before) == kDone;
        EXPECT_EQ(doc().Set(c.id, c.value), c.result);
        int after = 0;
        if (c.result == kOutOfRange && readable) {
            ASSERT_EQ(doc().Get(c.id, after), kDone);
            EXPECT_EQ(after, before) << "a refused value changes nothing";
        }
        // The read id can differ from the written one, which is how the paired ids are shown to
        // reach the same value.
        if (c.readId != kNoRead) {
            ASSERT_EQ(doc().Get(c.readId, after), kDone);
            EXPECT_EQ(after, c.read);
        }
    }
}

// Every overload answers 55 for the ids it does not serve, so a caller can tell a wrong kind of
// value from a value out of range.
TEST_F(SysVals, EachOverloadServesOnlyItsOwnIds) {
    struct Case {
        const char* what;
        int id;
        // True means the overload answers anything but 55. The last three flags cover Set and Get
        // together, while the integer and real overloads have separate flags because id 63 can be
        // set but not read.
        bool intSet, intGet, realSet, realGet, fourSet, textSet, symbolSet;
    };
    const Case cases[] = {
        {"negative id", -1, false, false, false, false, false, false, false},
        {"beyond the last id", 169, false, false, false, false, false, false, false},
        {"a gap in the ids", 14, false, false, false, false, false, false, false},
        {"another gap", 56, false, false, false, false, false, false, false},
        {"light scaling is real only", 168, false, false, true, true, false, false, false},
        {"dual rounding is not read under its written id", 63, true, false, false, false, false, false,
         false},
        {"dual precision likewise", 64, true, false, false, false, false, false, false},
        {"dimension height", 41, false, false, true, true, false, false, false},
        {"grid increments", 72, false, false, false, false, true, false, false},
        {"snap increments", 141, false, false, false, false, true, false, false},
        {"prefix", 36, false, false, false, false, false, true, true},
        {"dimension font", 39, false, false, false, false, false, true, false},
        {"active colour", 15, true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int i = 1;
        double d = 1.0, a = 0.5, b = 0.5, e = 0.0, f = 0.0;
        std::string s = "x";
        zv_string z("x");
        // A range error or an absent target still counts as served, since the overload knew the
        // id.
        auto served = [](int result) { return result != kNotServed; };
        // The argument type alone picks the overload: 1 goes to the integer one and 1.0 to the
        // real one.
        EXPECT_EQ(served(doc().Set(c.id, 1)), c.intSet);
        EXPECT_EQ(served(doc().Get(c.id, i)), c.intGet);
        EXPECT_EQ(served(doc().Set(c.id, 1.0)), c.realSet);
        EXPECT_EQ(served(doc().Get(c.id, d)), c.realGet);
        EXPECT_EQ(served(doc().Set(c.id, 1.0, 1.0, 0.0, 0.0)), c.fourSet);
        EXPECT_EQ(served(doc().Get(c.id, a, b, e, f)), c.fourSet);
        EXPECT_EQ(served(doc().Set(c.id, s)), c.textSet);
        EXPECT_EQ(served(doc().Get(c.id, s)), c.textSet);
        EXPECT_EQ(served(doc().Set(c.id, z)), c.symbolSet);
        EXPECT_EQ(served(doc().Get(c.id, z)), c.symbolSet);
    }
}

TEST_F(SysVals, RealAndTextValuesReachTheDetailSettings) {
    ASSERT_EQ(doc().Set(41, 0.25), kDone);
    ASSERT_EQ(doc().Set(111, 1.5), kDone);  // note spacing under the variable's id
    ASSERT_EQ(doc().Set(55, 7.5), kDone);
    ASSERT_EQ(doc().Set(39, std::string("Box")), kDone);
    ASSERT_EQ(doc().Set(148, std::string("mm")), kDone);
    const ZVDetailSettings& d = doc().GetActiveSettings(false)->detail;
    EXPECT_EQ(d.GetDimCharHeight(), 0.25);
    EXPECT_EQ(d.GetNoteSpacing(), 1.5);
    EXPECT_EQ(d.GetUserValue(), 7.5);
    EXPECT_EQ(d.GetEditValue(), TriYes) << "a user value marks itself edited";
    EXPECT_EQ(d.GetDimFontName(), "Box");
    EXPECT_EQ(d.GetPrimaryLabel(), "mm");
    double v = 0;
    // Note spacing was set under 111 and is read here under 108, so both ids must reach the same
    // field.
    ASSERT_EQ(doc().Get(108, v), kDone);
    EXPECT_EQ(v, 1.5);

    // The prefix keeps its symbol codes whichever overload carries it.
    ASSERT_EQ(doc().Set(36, zv_string("|DIA")), kDone);
    std::string text;
    ASSERT_EQ(doc().Get(36, text), kDone);
    EXPECT_EQ(text, "|DIA");
    zv_string sym;
    ASSERT_EQ(doc().Get(36, sym), kDone);
    EXPECT_EQ(sym, zv_string("|DIA"));
}

TEST_F(SysVals, GridAndSnapIncrementsStoreFourValuesAndRedrawTheirGrid) {
    // The order is spacing in x and y, then the origin in x and y.
    ASSERT_EQ(doc().Set(72, 1.0, 2.0, 0.25, 0.5), kDone);
    ASSERT_EQ(doc().Set(140, 1), kDone);
    double x = 0, y = 0, ox = 0, oy = 0;
    ASSERT_EQ(doc().Get(72, x, y, ox, oy), kDone);
    EXPECT_EQ((std::vector<double>{x, y, ox, oy}), (std::vector<double>{1.0, 2.0, 0.25, 0.5}));
    ASSERT_EQ(doc().Get(141, x, y, ox, oy), kDone);
    // Snap increments were not set in this test, so these are the values a new document starts
    // with. They also show that setting the grid leaves snap alone.
    EXPECT_EQ((std::vector<double>{x, y, ox, oy}), (std::vector<double>{0.5, 0.5, 0.0, 0.0}));
    // The two redraws are tracked apart: id 72 accounts for the grid and id 140 for snap.
    EXPECT_EQ(doc().GetDisplayUpdates().grid, 1);
    EXPECT_EQ(doc().GetDisplayUpdates().snap, 1);
}

// The grid is drawn through the point nearest the plane's origin at the construction depth, and
// its spacing is left on the segment for the grid test; the depth and the light markers show as
// user indexes of their segments.
TEST_F(SysVals, GridDepthAndLightMarkersShowInTheDisplayModel) {
    HBaseModel model;
    doc().SetDisplayModel(&model);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Looks the grid up afresh on each call, because a Set may redraw it and leave an earlier
    // pointer stale.
    auto grids = [&] {
        std::vector<const ZVGGeometry*> out;
        for (const ZVGContent& c : db.ShowContents(model.GetGridKey(), "geometry"))
            if (const ZVGGeometry* g = db.Geometry(c.key); g && g->kind == zvg::GeomKind::Grid) out.push_back(g);
        return out;
    };
    // Gives no value when the segment has no attributes or lacks the index, so a removed index can
    // be told from one that holds zero.
    auto index = [&](long key, int i) -> std::optional<ZVGUserValue> {
        const ZVGAttributes* a = db.Attributes(key);
        if (!a || !a->userIndices.count(i)) return std::nullopt;
        return a->userIndices.at(i);
    };

    // The depth is set before the grid is shown, so the grid points below must lie at z = 2.
    ASSERT_EQ(doc().Set(26, 2.0), kDone);
    EXPECT_EQ(index(model.GetCPlaneModelKey(), 32), ZVGUserValue::Float(2.0f));
    // With spacing 1, the origin 0.25 keeps its fraction 0.25 and -1.25 keeps -0.25, so the first
    // grid point is (0.25, -0.25). The second lies one spacing further along x, at 1.25.
    ASSERT_EQ(doc().Set(72, 1.0, 1.0, 0.25, -1.25), kDone);
    ASSERT_EQ(doc().Set(71, 1), kDone);
    ASSERT_EQ(grids().size(), 1u);
    EXPECT_EQ(grids()[0]->points[0], ZVGPoint(0.25f, -0.25f, 2.0f)) << "the fraction keeps the origin's sign";
    EXPECT_EQ(grids()[0]->points[1], ZVGPoint(1.25f, -0.25f, 2.0f));
    EXPECT_EQ(index(model.GetGridKey(), 7), ZVGUserValue::Float(1.0f));

    // The grid flag stays on throughout, so a usable spacing brings the grid back without setting
    // id 71 again.
    ASSERT_EQ(doc().Set(72, 0.0, 1.0, 0.0, 0.0), kDone);
    EXPECT_TRUE(grids().empty()) << "a zero spacing draws nothing";
    EXPECT_FALSE(index(model.GetGridKey(), 7));
    ASSERT_EQ(doc().Set(72, 0.5, 0.5, 0.0, 0.0), kDone);
    ASSERT_EQ(grids().size(), 1u);
    ASSERT_EQ(doc().Set(71, 0), kDone);
    EXPECT_TRUE(grids().empty());
    EXPECT_FALSE(index(model.GetGridKey(), 8));

    // A depth of zero removes the index instead of storing 0, whereas switching the light markers
    // off stores an explicit integer 0.
    ASSERT_EQ(doc().Set(26, 0.0), kDone);
    EXPECT_FALSE(index(model.GetCPlaneModelKey(), 32));
    ASSERT_EQ(doc().Set(167, 0), kDone);
    EXPECT_EQ(index(model.GetModelKey(), 6), ZVGUserValue::Int(0));
    // The model is a local and dies before the fixture's document, so the document has to let go
    // of it first.
    doc().SetDisplayModel(nullptr);
}

TEST_F(SysVals, DocumentValuesActOnTheDocument) {
    // Starting from units 1 makes the switch to 9, the custom units, visible once a scale is set.
    ASSERT_EQ(doc().GetDatabase()->SetUnits(1), 0);  // millimetres
    ASSERT_EQ(doc().Set(149, 2.5), kDone);
    EXPECT_EQ(doc().GetDatabase()->GetUnits(), 9) << "a unit scale switches to custom units";
    EXPECT_EQ(doc().GetDatabase()->GetUnitScale(), 2.5);

    ASSERT_EQ(doc().Set(26, 2.0), kDone);
    EXPECT_EQ(doc().Record().depth, 2.0);
    ASSERT_EQ(doc().Set(166, 0), kDone);
    ASSERT_EQ(doc().Set(167, 0), kDone);
    ASSERT_EQ(doc().Set(168, 0.5), kDone);
    EXPECT_FALSE(doc().Record().cameraLight);
    EXPECT_FALSE(doc().Record().lightMarkers);
    EXPECT_EQ(doc().Record().lightScaling, 0.5);
    // The three light values each mark an update of their own, so the display can refresh only
    // what changed.
    EXPECT_EQ(doc().GetDisplayUpdates().cameraLight, 1);
    EXPECT_EQ(doc().GetDisplayUpdates().lightMarkers, 1);
    EXPECT_EQ(doc().GetDisplayUpdates().lightIntensity, 1);
}

TEST_F(SysVals, ViewScaleNeedsAnActiveView) {
    // Starting at 0 shows that Get writes the fallback 1.0 even though it reports the scale as
    // unavailable.
    double scale = 0;
    EXPECT_EQ(doc().Get(137, scale), kUnavailable);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(doc().Set(137, 2.0), kUnavailable);

    ZVPartView view;
    doc().AddView(&view);
    doc().SetActiveView(&view);
    EXPECT_EQ(doc().Set(137, 2.0), kDone);
    EXPECT_EQ(doc().Get(137, scale), kDone);
    EXPECT_EQ(scale, 2.0);
    // The view is a local, so it is taken out of the document before it is destroyed.
    doc().RemoveView(&view);
}

TEST_F(SysVals, ConstructionPlaneNumberIsRecordedBeforeItIsLookedUp) {
    StartRecording();
    // A negative number is refused before anything is recorded, so it is missing from the text
    // checked at the end. 4711 fails too, but only in the lookup, after its statement was written.
    // The number then reads -1, not the 4711 that was asked for.
    EXPECT_EQ(doc().Set(19, -1), kUnavailable);
    EXPECT_EQ(doc().Set(19, 0), kDone);
    EXPECT_EQ(doc().Set(19, 4711), kUnavailable);  // the part holds no such plane
    int number = 0;
    ASSERT_EQ(doc().Get(19, number), kDone);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(Recorded(), "SET CPLANE, 0\n\nSET CPLANE, 4711\n\n");
}

// A layout's values live in its own record: setting them there leaves the model's as they were,
// while the document's own values are shared by every space.
TEST_F(SysVals, SettingsValuesFollowTheActiveSpaceDocumentValuesDoNot) {
    ASSERT_EQ(doc().Set(41, 0.2), kDone);
    ZVLayout sheet;
    // The name comes before activation because the layout's settings record is looked up under it
    // below.
    sheet.SetName("Sheet 1");
    doc().SetLayoutMode(true);
    doc().SetActiveLayout(&sheet);
    double v = 0;
    ASSERT_EQ(doc().Get(41, v), kDone);
    EXPECT_EQ(v, 0.2) << "a layout starts from the model's settings";
    // Height 41 and colour 15 belong to the active space and must land in the sheet's record only.
    // Id 0 belongs to the document, so the 0 stored here is read again from model space at the
    // end.
    ASSERT_EQ(doc().Set(41, 0.4), kDone);
    ASSERT_EQ(doc().Set(15, 9), kDone);
    ASSERT_EQ(doc().Set(0, 0), kDone);

    const ZVSettings* model = doc().Record().settings.Find("");
    const ZVSettings* layout = doc().Record().settings.Find("Sheet 1");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(model->detail.GetDimCharHeight(), 0.2);
    EXPECT_EQ(model->colour, 0);
    EXPECT_EQ(layout->detail.GetDimCharHeight(), 0.4);
    EXPECT_EQ(layout->colour, 9);

    // The sheet is a local, so the document drops it before the test ends.
    doc().SetActiveLayout(nullptr);
    doc().SetLayoutMode(false);
    ASSERT_EQ(doc().Get(41, v), kDone);
    EXPECT_EQ(v, 0.2);
    int constant = 1;
    ASSERT_EQ(doc().Get(0, constant), kDone);
    EXPECT_EQ(constant, 0);
}

TEST_F(SysVals, KeywordStatementsUndoTheirValueCodingAndCheckTheirArguments) {
    using Value = ZVSystemValueKeywords::Value;
    struct Case {
        const char* what;
        const char* keyword;
        Value value;
        int result;
        int id;  // read back as an integer when >= 0
        int read;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A colour statement carries the colour plus one: 6 stores 5, while 0 decodes to -1, is
    // refused and leaves the 5. Units work the same way, 3 giving 2, except that 0 stands for
    // custom units, 9. 1e20 and NaN must be refused before conversion, since C++ leaves turning
    // them into an int undefined.
    const Case cases[] = {
        {"colour written plus one", "SET COLOR", {{6}, ""}, kDone, 15, 5},
        {"colour 0 is written 1; 0 is below the palette", "SET COLOR", {{0}, ""}, kOutOfRange, 15, 5},
        {"custom units written as 0", "set dimunit", {{0}, ""}, kDone, 53, 9},
        {"feet written as 3", "SET DIMUNIT", {{3}, ""}, kDone, 53, 2},
        {"dual units likewise", "SET DUALUNITS", {{0}, ""}, kDone, 66, 9},
        {"integers are truncated", "SET DIMJUSTIFY", {{2.9}, ""}, kDone, 42, 2},
        {"far beyond an int", "SET DIMJUSTIFY", {{1e20}, ""}, kOutOfRange, 42, 2},
        {"not a number", "SET ARRDIR", {{nan}, ""}, kOutOfRange, -1, 0},
        {"two-word keyword", "SET LIGHT MARKERS", {{0}, ""}, kDone, 167, 0},
        {"a text for a number", "SET DIMHT", {{}, "big"}, kNotServed, -1, 0},
        {"two numbers for one", "SET DIMHT", {{1, 2}, ""}, kNotServed, -1, 0},
        {"three increments", "SET GRIDINC", {{1, 2, 3}, ""}, kNotServed, -1, 0},
        {"unknown keyword", "SET NOSUCH", {{1}, ""}, kNotServed, -1, 0},
        {"spaceless text keyword", "SETDIMFONT", {{}, "Bold"}, kDone, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keywords match in either case, as the lower-case units row shows.
        EXPECT_EQ(doc().SetByKeyword(c.keyword, c.value), c.result);
        if (c.id >= 0) {
            int v = -1;
            ASSERT_EQ(doc().Get(c.id, v), kDone);
            EXPECT_EQ(v, c.read);
        }
    }
    // Four numbers are accepted where the table's three were not.
    ASSERT_EQ(doc().SetByKeyword("SET GRIDINC", {{1, 2, 3, 4}, ""}), kDone);
    ASSERT_EQ(doc().SetByKeyword("SETPREFIX", {{}, "R"}), kDone);
    Value got;
    ASSERT_EQ(doc().GetByVariable("@dimfont", got), kDone);
    EXPECT_EQ(got.text, "Bold");
    ASSERT_EQ(doc().GetByVariable("color", got), kDone);
    // A variable gives the stored colour 5, not the 6 that the statement carried.
    EXPECT_EQ(got.numbers, std::vector<double>{5});
    EXPECT_EQ(doc().GetByVariable("@scale", got), kUnavailable) << "no view is open";
    // The fallback scale replaces the colour left in the same object, so the list holds one
    // number, not two.
    EXPECT_EQ(got.numbers, std::vector<double>{1.0});
    EXPECT_EQ(doc().GetByVariable("@nosuch", got), kNotServed);
}

// Every keyword must reach a Set overload that serves its id: a table entry with the wrong kind
// would turn a valid statement into "not served".
TEST_F(SysVals, EveryKeywordReachesAnOverloadThatServesIt) {
    using Kind = ZVSystemValueKeywords::Kind;
    for (const ZVSystemValueKeywords::Entry& e : ZVSystemValueKeywords::Entries()) {
        SCOPED_TRACE(std::string(e.keyword));
        ZVSystemValueKeywords::Value v;
        switch (e.kind) {
            case Kind::Int:
                // Encoding 0 with the entry's own coding gives the number a statement would carry
                // for a stored 0. Some ids may refuse 0 as out of range, which passes, because
                // only 55 fails this test.
                v.numbers = {static_cast<double>(ZVSystemValueKeywords::Encode(e.coding, 0))};
                break;
            case Kind::Double:
                v.numbers = {1.0};
                break;
            case Kind::FourDoubles:
                v.numbers = {1.0, 1.0, 0.0, 0.0};
                break;
            case Kind::Text:
            case Kind::SymbolText:
                v.text = "t";
                break;
        }
        EXPECT_NE(doc().SetByKeyword(e.keyword, v), kNotServed);
    }
    for (const ZVSystemValueKeywords::Variable& var : ZVSystemValueKeywords::Variables()) {
        SCOPED_TRACE(std::string(var.name));
        ZVSystemValueKeywords::Value v;
        // A variable may be unavailable here, as the scale is without a view, and that still
        // counts as served.
        EXPECT_NE(doc().GetByVariable(var.name, v), kNotServed);
    }
}

}  // namespace
