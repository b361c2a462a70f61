/*
 * Checks what the "@" variables of the macro language answer: the result code of each read and the
 * value it leaves in the caller's variable. ZVMLSystemVars keeps its state in statics: registers,
 * numbered values, the last entity or a data array in its place, and the part in scope. A test
 * therefore sets a source first and reads by name afterwards, with the type of the out argument
 * and the number of indices selecting the overload. The fixtures drop the entity and data array
 * after each test, and PartScope objects limit how long a part answers.
 */
#include "entities/variables/ZVMLSystemVars.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVGenericDim.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "app/views/ZVModelFrameRecord.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "macro/ZVMLPartSettings.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Spelled out as numbers so that the tests pin the codes themselves. kNoObject covers more than a
// missing part or entity: some reads beyond the available values also answer it, as the cases
// below show.
constexpr int kDone = 0, kNoObject = 29, kNotApplicable = 41, kOutOfRange = 70, kBadName = 73;

// An entity that reports whatever kind number a test gives it.
class KindEntity : public zv_stored<KindEntity, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "SysVarsKindEntity", "SVK", 1};

    KindEntity() = default;
    KindEntity(const ZVEntityAttrib& a, ZVMaskTypes kind) : zv_stored(nullptr, a), kind_(kind) {}
    // This form adds a placement, which the "@matrix" test needs.
    KindEntity(const ZVEntityAttrib& a, const ZVMatrix& m, ZVMaskTypes kind)
        : zv_stored(nullptr, a, m), kind_(kind) {}
    // Reads of counts and data go by this number, so a bare KindEntity can pass for a line or a
    // composite without having any geometry.
    ZVMaskTypes GetMaskType() const override { return kind_; }

private:
    ZVMaskTypes kind_ = ZVMask_None;
};

// The variables live in statics that outlast a test, so the fixture clears them on both sides:
// before, against what ran earlier in the process, and after, so that nothing is left for the next
// test.
class SystemVarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVMLSystemVars::ClearNumberedValues();
        // An empty data array also takes the place of the last entity, so this one call drops both
        // sources of "@dbldat".
        ZVMLSystemVars::SetDblDat(0, nullptr);
    }
    void TearDown() override {
        ZVMLSystemVars::ClearNumberedValues();
        ZVMLSystemVars::SetDblDat(0, nullptr);
    }
    // The null index pointer marks a read without an index. The type of the out argument picks the
    // overload, so this helper and ReadInt can get different codes for the same name.
    static int ReadDouble(const std::string& name, double& v) {
        return ZVMLSystemVars::GetValue(name, v, nullptr);
    }
    static int ReadInt(const std::string& name, int& v) { return ZVMLSystemVars::GetValue(name, v, nullptr); }

    struct DataCase {
        int index;
        double want;
    };
    // Each "@dbldat" index reads as done with its value.
    static void ExpectDoubleData(std::initializer_list<DataCase> cases) {
        for (const DataCase& c : cases) {
            // Starts at a value none of the cases expects, so a read that reports done without
            // writing anything still fails.
            double d = -1;
            EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", c.index, d), kDone) << c.index;
            EXPECT_NEAR(d, c.want, 1e-9) << c.index;
        }
    }
};

}  // namespace

// NormalizeName works in place: it removes the leading "@" and lowers the case, so "@PI05" becomes
// "pi05". It refuses a bare "@", an empty name, and a name that has the "@" missing or not in
// first place.
TEST_F(SystemVarsTest, NamesAreCheckedAndMatchedWithoutRegardToCase) {
    std::string name = "@PI05";
    EXPECT_TRUE(ZVMLSystemVars::NormalizeName(name));
    EXPECT_EQ(name, "pi05");
    for (const char* bad : {"@", "pi", "", "x@pi"}) {
        // A copy is needed because NormalizeName changes the string it is given.
        std::string n = bad;
        EXPECT_FALSE(ZVMLSystemVars::NormalizeName(n)) << bad;
    }

    double v = 0;
    EXPECT_EQ(ReadDouble("@PI", v), kDone);
    EXPECT_EQ(v, ZVMath::PI);
    EXPECT_EQ(ReadDouble("@pi20", v), kDone);
    EXPECT_EQ(v, ZVMath::PI2_0);
    EXPECT_EQ(ReadDouble("@", v), kBadName);
    EXPECT_EQ(ReadDouble("pi", v), kBadName);
    EXPECT_EQ(ReadDouble("@nosuch", v), kBadName);
}

// A name belongs to one value type. The codes tell two failures apart: kBadName means this
// overload does not know the name, kNoObject means the name was found but has nothing to read
// from.
TEST_F(SystemVarsTest, EachNameIsFoundOnlyThroughItsOwnForm) {
    // The calculator tries the double read first and the int read second; a name of one form is
    // not found by the other.
    double d = 0;
    int i = 0;
    std::string s = "old";
    EXPECT_EQ(ReadDouble("@key", d), kBadName);
    EXPECT_EQ(ReadDouble("@color", d), kBadName);
    EXPECT_EQ(ReadInt("@color", i), kNoObject);  // found, but there is no active part
    EXPECT_EQ(ReadInt("@key", i), kDone);
    EXPECT_EQ(ReadInt("@pi", i), kBadName);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@strdat", s, nullptr), kDone);
    EXPECT_EQ(s, "");  // the out value is initialised, never left stale
    // An index on a name that takes none is answered with its own code, 41, and not as an unknown
    // name.
    const std::vector<int> one{0};
    EXPECT_EQ(ZVMLSystemVars::GetValue("@font", s, &one), kNotApplicable);
    // Three indices are more than any form of "@dbldat" used here takes. This answers kNoObject,
    // unlike the superfluous index on "@font".
    const std::vector<int> three{0, 1, 2};
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", d, &three), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@palr", 0, d), kBadName);  // an int-indexed name
}

// The five registers get five different values, so a setter wired to the wrong name shows.
// SetSegment is read as "@selsnum" and SetParameter as "@SelPVal".
TEST_F(SystemVarsTest, RegistersReadBackWhatWasSet) {
    ZVMLSystemVars::SetErrorVal(-2.5);
    ZVMLSystemVars::SetKeyVal(27);
    ZVMLSystemVars::SetNumRead(3);
    ZVMLSystemVars::SetSegment(4);
    ZVMLSystemVars::SetParameter(0.25);
    double d = 0;
    int i = 0;
    EXPECT_EQ(ReadDouble("@error", d), kDone);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(ReadDouble("@SelPVal", d), kDone);
    EXPECT_EQ(d, 0.25);
    struct Case {
        const char* name;
        int want;
    };
    for (const Case& c : {Case{"@key", 27}, Case{"@nread", 3}, Case{"@selsnum", 4}}) {
        EXPECT_EQ(ReadInt(c.name, i), kDone) << c.name;
        EXPECT_EQ(i, c.want) << c.name;
    }
}

// The digits after the "@" are a position counted from 1, and anything after them is ignored, so
// "@3x" reads the third value. Position 0 and positions past the end are out of range.
TEST_F(SystemVarsTest, NumberedValuesAreReadByTheirLeadingDigits) {
    double d = 0;
    int i = 0;
    EXPECT_EQ(ReadDouble("@1", d), kOutOfRange);  // none stored
    ZVMLSystemVars::SetNumberedValues({1.5, -2.7, 3.25});
    EXPECT_EQ(ReadDouble("@2", d), kDone);
    EXPECT_EQ(d, -2.7);
    EXPECT_EQ(ReadInt("@2", i), kDone);
    // Rounding to the nearest integer or rounding down would both give -3 here.
    EXPECT_EQ(i, -2);  // toward zero
    EXPECT_EQ(ReadDouble("@3x", d), kDone);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(ReadDouble("@7", d), kOutOfRange);
    EXPECT_EQ(ReadDouble("@0", d), kOutOfRange);
    // Twenty nines exceed even a 64-bit integer. The number must be refused as out of range and
    // not wrap round to some stored position.
    EXPECT_EQ(ReadDouble("@99999999999999999999", d), kOutOfRange);

    // A shorter series overwrites the low numbers and keeps the higher ones.
    ZVMLSystemVars::SetNumberedValues({9.0});
    // The series is now 9.0, -2.7, 3.25: only the first value was replaced.
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(1u, d), kDone);
    EXPECT_EQ(d, 9.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(3u, d), kDone);
    EXPECT_EQ(d, 3.25);
    // Writing position 5 extends a series of three, so position 4 comes into being without ever
    // having been set.
    ZVMLSystemVars::SetNumberedValue(5, 1.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(4u, d), kDone);
    EXPECT_EQ(d, 0.0);  // filled when the series grew
}

// No PartScope is open here, so variables that need a document answer kNoObject whatever their
// type.
TEST_F(SystemVarsTest, WithoutAPartTheDocumentVariablesAnswerNoDocument) {
    double d = 0;
    int i = 0;
    std::string s;
    for (const char* name : {"@depth", "@xworld", "@xmin", "@noteang"})
        EXPECT_EQ(ReadDouble(name, d), kNoObject) << name;
    for (const char* name : {"@color", "@level", "@numvp", "@dispview"})
        EXPECT_EQ(ReadInt(name, i), kNoObject) << name;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dimfont", s, nullptr), kNoObject);
    // The read is refused, yet the out value becomes 1.0, so a caller that multiplies by the scale
    // regardless leaves its number unchanged.
    EXPECT_EQ(ReadDouble("@scale", d), kNoObject);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@cplanemat", 16, d), kNoObject);
    // The palette index is checked before the part: 64 is out of range even without a part, while
    // the valid index 0 gets as far as finding that there is none. "@cplanemat" with index 16
    // answers kNoObject instead.
    EXPECT_EQ(ZVMLSystemVars::GetValue("@palr", 64, i), kOutOfRange);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@palg", 0, i), kNoObject);
}

// A part answering fixed settings, so each variable's id, form and conversion show.
class FixedPart : public ZVMLSystemVars::Part {
public:
    // The value is ten times the id, so the result shows which setting was asked for: "@units"
    // reads 1470 through id 147 and "@color" 150 through id 15. Ids other than the three listed
    // answer 55, a code no test expects.
    int GetSetting(int id, int& value) const override {
        value = id * 10;
        return id == 147 || id == 15 || id == 0 ? kDone : 55;
    }
    // The value again carries the id, as 26.5 does for id 26. Id 137 refuses, to stand for a scale
    // without a view, and id 102 gives a negative angle in radians to show the conversion to
    // degrees.
    int GetSetting(int id, double& value) const override {
        if (id == 137) return kNoObject;  // no view
        value = id == 102 ? -ZVMath::PI0_5 : id + 0.5;
        return kDone;
    }
    int GetSetting(int id, std::string& value) const override {
        value = "font" + std::to_string(id);
        return kDone;
    }
    int ActiveLevelNumber() const override { return 7; }
    int ActiveCPlaneNumber() const override { return 2; }
    // Each element holds its own index, so a read that mixes up rows and columns returns the wrong
    // number.
    bool ActiveCPlaneMatrix(double (&values)[16]) const override {
        for (int k = 0; k < 16; ++k) values[k] = k;
        return true;
    }
    // Red is the lowest byte, so 0x00332211 splits into red 0x11, green 0x22 and blue 0x33. Only
    // index 3 has a colour; a read that passes on another index gets 0.
    std::uint32_t PaletteColour(int index) const override { return index == 3 ? 0x00332211u : 0; }
};

// With a part in scope the part variables read it; the scope's end puts the part before it back.
TEST_F(SystemVarsTest, ThePartInScopeAnswersThePartVariables) {
    const FixedPart part;
    double d = 0;
    int i = 0;
    std::string s;
    {
        // The part answers only while this object lives, so the braces around the block decide
        // when it stops.
        const ZVMLSystemVars::PartScope scope(&part);
        EXPECT_EQ(ReadInt("@units", i), kDone);
        EXPECT_EQ(i, 1470);
        EXPECT_EQ(ReadInt("@color", i), kDone);
        EXPECT_EQ(i, 150);
        EXPECT_EQ(ReadInt("@level", i), kDone);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(ReadInt("@cplane", i), kDone);
        EXPECT_EQ(i, 2);
        EXPECT_EQ(ReadDouble("@depth", d), kDone);
        EXPECT_EQ(d, 26.5);
        EXPECT_EQ(ReadDouble("@noteang", d), kDone);  // stored in radians, read in degrees
        // The stored angle of -90 degrees is brought into the range of one full turn: -90 + 360 =
        // 270.
        EXPECT_NEAR(d, 270, 1e-9);
        EXPECT_EQ(ReadDouble("@scale", d), kNoObject);
        EXPECT_EQ(d, 1.0);
        EXPECT_EQ(ZVMLSystemVars::GetValue("@notefont", s, nullptr), kDone);
        EXPECT_EQ(s, "font104");
        EXPECT_EQ(ZVMLSystemVars::GetValue("@cplanemat", 13, d), kDone);
        EXPECT_EQ(d, 13);
        // The matrix has elements 0 to 15. The first index past them answers kNoObject even with a
        // part in scope.
        EXPECT_EQ(ZVMLSystemVars::GetValue("@cplanemat", 16, d), kNoObject);
        const int want[] = {0x11, 0x22, 0x33};
        const char* names[] = {"@palr", "@palg", "@palb"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ZVMLSystemVars::GetValue(names[k], 3, i), kDone);
            EXPECT_EQ(i, want[k]) << names[k];
        }
        EXPECT_EQ(ZVMLSystemVars::GetValue("@palr", 64, i), kOutOfRange);
        EXPECT_EQ(ReadDouble("@xworld", d), kNoObject);  // the main frame is not published here
        {
            // A scope with a null part hides the outer one instead of falling through to it. When
            // it ends, the outer part answers again, which the read after the block checks.
            const ZVMLSystemVars::PartScope none(nullptr);
            EXPECT_EQ(ReadInt("@units", i), kNoObject);
        }
        EXPECT_EQ(ReadInt("@units", i), kDone);
    }
    EXPECT_EQ(ReadInt("@units", i), kNoObject);
}

// Walks "@dbldat" and its relatives through their sources: an entity of each of several kinds,
// then a data array set by hand. The entities have only a kind number, so what is read comes from
// the kind and the attributes.
TEST_F(SystemVarsTest, DataValuesStandInForTheLastEntity) {
    ZVStore store;
    ZVEntityAttrib attrib;
    attrib.basic.colour = 4;
    attrib.basic.pen = 2;
    KindEntity* line = store.create<KindEntity>(attrib, ZVMask_Line);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(line, 2));
    zv_ptr<ZVEntity> back;
    ZVMLSystemVars::GetLastEntity(back);
    EXPECT_EQ(back.get(), line);

    int i = 0;
    double d = 0;
    // Six doubles are the coordinates of a line's two end points.
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 0, i), kDone);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", -1, i), kOutOfRange);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 1, i), kDone);  // a line has no further values
    // "@entatt" takes indices 0 to 7. Index 0 gives the colour and index 2 the pen set on the
    // attributes above.
    EXPECT_EQ(ZVMLSystemVars::GetValue("@entatt", 0, i), kDone);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@entatt", 1, i), kDone);
    EXPECT_EQ(i, -1);  // fill colour of a non-polyline
    EXPECT_EQ(ZVMLSystemVars::GetValue("@entatt", 2, i), kDone);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@entatt", 7, i), kDone);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@entatt", 8, i), kOutOfRange);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@txtatt", 0, d), kNoObject);  // not a text entity
    EXPECT_EQ(ZVMLSystemVars::GetValue("@witln", 0, 2, d), kDone);    // a kind without witness lines
    // A negative index is refused even for a kind that has no witness lines, where the same read
    // with index 0 is done.
    EXPECT_EQ(ZVMLSystemVars::GetValue("@witln", -1, 2, d), kOutOfRange);

    // A NURBS curve's values are its class's to give; until it does, the read is refused rather
    // than reported as done.
    KindEntity* nurbs = store.create<KindEntity>(attrib, ZVMask_NURBS);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(nurbs, 2));
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 0, d), kNoObject);

    KindEntity* composite = store.create<KindEntity>(attrib, ZVMask_Composite);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(composite, 2));
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 0, d), kDone);  // a kind without values

    // SetDblDat replaces the entity as the source of "@dbldat".
    const double values[] = {1.5, 2.5, 3.5};
    ZVMLSystemVars::SetDblDat(3, values);
    ZVMLSystemVars::GetLastEntity(back);
    EXPECT_EQ(back.get(), nullptr);
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 2, d), kDone);
    EXPECT_EQ(d, 3.5);
    // Past the end of the array the answer is kNoObject, while a negative index is out of range.
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 3, d), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", -1, d), kOutOfRange);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 0, i), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@witln", 0, 2, d), kNoObject);
    // An index list with one element works like the form that takes a plain int, and the name is
    // again matched in any case.
    const std::vector<int> index{1};
    EXPECT_EQ(ZVMLSystemVars::GetValue("@DBLDAT", d, &index), kDone);
    EXPECT_EQ(d, 2.5);
}

// Uses real curve classes, since their values come from the objects themselves and not just from
// the kind.
TEST_F(SystemVarsTest, LinesArcsAndPolylinesGiveTheirOwnData) {
    ZVStore store;
    // The end points are laid out x, y, z one after the other, so index 3 is the second point's x,
    // 4, and index 5 its z, 6. Index 6 is the first one refused.
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 3), ZVCoord(4, 5, 6));
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(line, 2));
    ExpectDoubleData({{0, 1}, {2, 3}, {3, 4}, {5, 6}});
    double d = 0;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 6, d), kOutOfRange);
    std::string s = "kept";
    EXPECT_EQ(ZVMLSystemVars::GetValue("@strdat", s, nullptr), kDone);

    const double deg = ZVMath::DegToRad;
    // The arc is created with a start and a sweep in radians but read as a start and an end in
    // degrees: 30 + 300 = 330.
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 30 * deg, 300 * deg);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(arc, 2));
    int i = 0;
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 3);
    ExpectDoubleData({{0, 2.0}, {1, 30.0}, {2, 330.0}});
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 3, d), kOutOfRange);

    // Four points give 12 doubles, with index 3 * point + axis. Index 7 is the third point's y, 3,
    // and index 8 its z, 1; the one raised corner tells z apart from the other axes.
    const std::vector<ZVCoord> square{{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 3, 0}};
    ZVPolyline* polyline = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), square, true, true);
    polyline->SetFillColor(0x00302010);  // red 0x10, green 0x20, blue 0x30
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(polyline, 2));
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    // A filled polyline has three integers more than an unfilled one: the red, green and blue of
    // its fill at indices 4 to 6.
    EXPECT_EQ(i, 7);
    ExpectDoubleData({{3, 4.0}, {7, 3.0}, {8, 1.0}, {11, 0.0}});
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 12, d), kOutOfRange);
    struct IntCase {
        int index;
        int want;
    };
    for (const IntCase& c : {IntCase{0, 4}, IntCase{1, 4}, IntCase{2, 1}, IntCase{3, 1}, IntCase{4, 0x10},
                             IntCase{5, 0x20}, IntCase{6, 0x30}}) {
        EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", c.index, i), kDone) << c.index;
        EXPECT_EQ(i, c.want) << c.index;
    }
    EXPECT_EQ(ZVMLSystemVars::GetValue("@entatt", 1, i), kDone);
    EXPECT_NE(i, -1);  // polylines report their fill colour

    // Without a fill the three colour parts drop out of the count, leaving 7 - 3 = 4.
    polyline->SetFilled(false);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 4);
}

// A spline through three nodes has two segments. The doubles hold all coefficients first and then
// x, y and z of each node, so the nodes start at index n, the size of the coefficient array.
TEST_F(SystemVarsTest, SplinesGiveTheirCoefficientsThenTheirNodes) {
    const g_array<ZVCoord> nodes{{0, 0, 0}, {1, 2, 0}, {3, 1, 0}};
    g_array<double> coeffs;
    ASSERT_EQ(ZVSpline::NodesToCoeffs(nodes, false, false, false, false, ZVCoord(), ZVCoord(), coeffs), 0);
    ZVStore store;
    ZVSpline* spline = store.create<ZVSpline>(nullptr, ZVEntityAttrib(), false, false, coeffs);
    ASSERT_EQ(spline->LocalSegmentCount(), 2);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(spline, 2));

    int i = 0;
    double d = 0;
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    // This is 25: nine values are the three nodes, and the rest are the coefficients of the two
    // segments.
    EXPECT_EQ(i, 11 * 2 + 3);
    const int n = static_cast<int>(coeffs.size());
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 1, d), kDone);
    EXPECT_EQ(d, coeffs[1]);
    // The spline was created from coefficients alone, so its nodes are worked out from them again;
    // hence the small tolerance. The second node starts at n + 3, and the last one's y is at n + 6
    // + 1.
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", n + 3, d), kDone);  // second node, x
    EXPECT_NEAR(d, 1.0, 1e-9);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", n + 7, d), kDone);  // last node, y
    EXPECT_NEAR(d, 1.0, 1e-9);
    // The nodes fill n to n + 8, so this is the first index past them.
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", n + 9, d), kOutOfRange);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 3, i), kDone);
    // Index 3 gives the number of segments.
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 1, i), kDone);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 4, i), kOutOfRange);
}

// Index 0 gives the kind and index 1 the number of coefficients, 9. The coefficients start at
// index 2, so index 8 reads coeffs[6], which is 2. The ends of the parameter range follow at 10
// and 11, and index 12 still reads as done, with 0.
TEST_F(SystemVarsTest, ConicsGiveTheirKindCoefficientsAndEnds) {
    const g_array<double> coeffs{0, 0, 1, 1, 1, 1, 2, 0, 1};
    ZVStore store;
    ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), ZVConic::Parabola, 0.25, 0.75, coeffs);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(conic, 2));
    int i = 0;
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 12);
    ExpectDoubleData(
        {{0, ZVConic::Parabola}, {1, 9}, {2, 0}, {8, 2}, {9, 0}, {10, 0.25}, {11, 0.75}, {12, 0}});
}

TEST_F(SystemVarsTest, TheEntityMatrixReadsAsRowsThenOffset) {
    // A quarter turn with an offset. Its rotation part is not symmetric, so rows read as columns
    // would put -1 at index 1 instead of index 3. The last column is not part of the 12 values.
    const double values[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    const ZVMatrix m(values);
    ASSERT_EQ(m.GetOffset(), ZVCoord(5, 6, 7));
    ZVStore store;
    KindEntity* e = store.create<KindEntity>(ZVEntityAttrib(), m, ZVMask_Point);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(e, 2));
    const double want[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
    for (int i = 0; i < 12; ++i) {
        double d = -1;
        EXPECT_EQ(ZVMLSystemVars::GetValue("@matrix", i, d), kDone) << i;
        EXPECT_EQ(d, want[i]) << i;
    }
    double d = 0;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@matrix", 12, d), kOutOfRange);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@matrix", -1, d), kOutOfRange);
    // Dropping the last entity takes its matrix away too, and index 0, valid just before, now
    // answers kNoObject.
    ZVMLSystemVars::SetDblDat(0, nullptr);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@matrix", 0, d), kNoObject);
}

namespace {

// For reads that need a real document: the base fixture supplies the part as doc, its store, and
// Add for placing entities in it.
class TextVarsTest : public ZVPartTestFixture {
protected:
    static int ReadDouble(const std::string& name, double& v) {
        return ZVMLSystemVars::GetValue(name, v, nullptr);
    }
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVWinApp::s_nDimAssociativity = 2;  // free dimensions of reference arcs
    }
    void TearDown() override {
        // The last entity belongs to the part, so it is let go before the base class takes the
        // part down.
        ZVMLSystemVars::SetDblDat(0, nullptr);
        // This setting is static and would otherwise carry over into whatever test runs next.
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
};

}  // namespace

// The text, dimension and reference-part reads of notes and dimensions: each value read from the
// entity's own record, and the reads refused for an entity of the wrong class or an index beyond
// the values.
TEST_F(TextVarsTest, TextsAndDimensionsGiveTheirOwnAttributesAndParts) {
    const double deg = ZVMath::DegToRad;
    // The numbers are chosen to differ as far as possible, so that a read from the wrong field
    // shows. The angle of 0.5 comes back unchanged through "@txtatt", whereas "@noteang" converts
    // to degrees.
    ZVNoteAttrib na;
    na.font = "DejaVu Sans";
    na.angle = 0.5;
    na.height = 2.5;
    na.aspect = 0.8;
    na.lineSpacing = 1.75;
    na.slant = 0.25;
    na.justification = 2;
    na.path = 3;
    na.vertAlign = 1;
    na.underlined = true;
    na.leader.colour = 6;
    na.leader.pen = 3;
    na.witness.colour = 5;
    na.witness.pen = 4;
    na.arrowStyle = 7;
    ZVNote* note =
        Add(store().create<ZVNote>(nullptr, na, ZVMatrix(), zv_string("R|DIA8"), nullptr, nullptr));

    // Half of these fields are read through "@diminfo1" as integers and the others through
    // "@diminfo2" as doubles, each with its own numbering.
    ZVDimAttrib da;
    da.font = "DejaVu Sans";
    da.height = 0.5;
    da.arrowDirection = 1;  // "arrows in" reads as 0
    da.shortZero = true;    // reads as 0
    da.precision = 4;
    da.roundoff = 16;
    da.dualRep = 2;
    da.useComponentAttributes = true;
    da.arrow.colour = 9;
    da.arrow.pen = 3;
    da.witnessGap = 0.125;
    da.unitScale = 2.0;
    da.negativeTolerance = 0.01;
    da.leaderGap = 0.75;
    // The reference arc has centre (1, 2), radius 3, start 30 and sweep 300 degrees, so "@refarc"
    // gives 1, 2, 3, 30 and 330 at indices 0 to 4.
    ZVCircularDim* circular = Add(store().create<ZVCircularDim>(
        da, ZVMatrix(), 0, 1.0, ZVCoord(6, 0, 0), ZVRefArc(ZVCoord(1, 2, 0), 3.0, 30 * deg, 300 * deg),
        ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord()));
    const ZVMLPartSettings settings(doc);
    const ZVMLSystemVars::PartScope scope(&settings);

    g_array<ZVRefLine> lines;
    lines.push_back(ZVRefLine(ZVCoord(1, 2, 3), ZVCoord(4, 5, 6)));
    g_array<ZVRefArc> arcs;
    // Start 0.25 and sweep 0.5 read back as an end of 0.75. The value stays in radians, in
    // contrast to the circular dimension above.
    arcs.push_back(ZVRefArc(ZVCoord(0, 0, 0), 1.5, 0.25, 0.5));
    ZVGenericDim* generic = Add(store().create<ZVGenericDim>(nullptr, na, ZVMatrix(), zv_string("12"), lines,
                                                             arcs, g_array<ZVArrowhead>(), nullptr, nullptr));

    const ZVLeader& leader = circular->GetLeader(1);
    const int leaderPoints = static_cast<int>(leader.GetNumPoints());
    ASSERT_GT(leaderPoints, 0);
    // The first index past the leader's values: ten leading entries, two for each point, one for
    // each blank. The leader made by hand below has three points and one blank, so its end is 10 +
    // 6 + 1 = 17.
    const int leaderEnd = 10 + 2 * leaderPoints + static_cast<int>(leader.GetBlanks().size());
    const ZVWitness& witness = circular->GetWitness();
    g_array<ZVCoord> ldrPoints;
    for (const ZVCoord& p : {ZVCoord(1, 2, 0), ZVCoord(3, 4, 0), ZVCoord(5, 6, 0)}) ldrPoints.push_back(p);
    // Marks segment 1 as blank. Blanks follow the points, so this value is read at index 16.
    g_array<int> ldrBlanks;
    ldrBlanks.push_back(1);
    ZVTextAttrib la;
    la.leader.pen = 2;
    la.arrowHeight = 0.75;  // the height the line keeps
    ZVEntity* ldrWit = Add(store().create<ZVLdrWit>(nullptr, la, ZVMatrix(), nullptr,
                                                    ZVLeader(ldrPoints, ZVArrowhead(), ldrBlanks), true));

    struct Case {
        ZVEntity* entity;
        const char* name;
        int i, j;  // j < 0: a one-index read
        int code;
        double want;
    };
    // In "@ldrln" the first index picks the leader and the second the value: 0 pen, 1 colour, 2
    // and 3 the tip, 4 the angle, 5 and 6 arrow height and style, 7 whether the arrowhead shows, 8
    // and 9 the numbers of points and blanks. Points start at 10 as x, y pairs, so index 12 is the
    // second point's x.
    const Case cases[] = {
        {circular, "@ldrln", 1, 2, kDone, leader.GetTip().x()},
        {circular, "@ldrln", 1, 3, kDone, leader.GetTip().y()},
        {circular, "@ldrln", 1, 4, kDone, leader.GetAngle()},
        {circular, "@ldrln", 1, 7, kDone, 1},
        {circular, "@ldrln", 1, 8, kDone, static_cast<double>(leaderPoints)},
        {circular, "@ldrln", 1, 10, kDone, leader.GetPoint(0).x()},
        {circular, "@ldrln", 1, 11, kDone, leader.GetPoint(0).y()},
        {circular, "@ldrln", 1, 9 + 2 * leaderPoints, kDone, leader.GetPoint(leaderPoints - 1).y()},
        {circular, "@ldrln", 1, leaderEnd, kOutOfRange, 0},
        {circular, "@ldrln", 2, 2, kOutOfRange, 0},
        {circular, "@witln", 0, 3, kDone, static_cast<double>(witness.GetNumPoints())},
        {circular, "@witln", 1, 3, kOutOfRange, 0},  // one witness line
        {note, "@witln", 0, 3, kDone, 0},            // a note has none: left alone
        {ldrWit, "@ldrln", 0, 0, kDone, 2},
        {ldrWit, "@ldrln", 0, 5, kDone, 0.75},
        {ldrWit, "@ldrln", 0, 7, kDone, 1},  // shows its arrowhead
        {ldrWit, "@ldrln", 0, 8, kDone, 3},
        {ldrWit, "@ldrln", 0, 9, kDone, 1},
        {ldrWit, "@ldrln", 0, 12, kDone, 3},
        {ldrWit, "@ldrln", 0, 15, kDone, 6},
        {ldrWit, "@ldrln", 0, 16, kDone, 1},  // the blank segment
        {ldrWit, "@ldrln", 0, 17, kOutOfRange, 0},
        {ldrWit, "@ldrln", 1, 8, kOutOfRange, 0},
        {note, "@txtatt", 0, -1, kDone, 0.5},
        {note, "@txtatt", 1, -1, kDone, 2.5},
        {note, "@txtatt", 2, -1, kDone, 0.8},
        {note, "@txtatt", 3, -1, kDone, 1.75},
        {note, "@txtatt", 4, -1, kDone, 0.25},
        {note, "@txtatt", 5, -1, kDone, 2},
        {note, "@txtatt", 6, -1, kDone, 3},
        {note, "@txtatt", 8, -1, kDone, 1},
        {note, "@txtatt", 11, -1, kDone, 1},
        {note, "@txtatt", 12, -1, kDone, 0},
        {note, "@txtatt", 13, -1, kOutOfRange, 0},
        {note, "@noteatt", 1, -1, kDone, 2.5},
        {note, "@noteatt", 13, -1, kOutOfRange, 0},
        {note, "@diminfo2", 0, -1, kNoObject, 0},  // a note is no dimension
        {circular, "@txtatt", 1, -1, kDone, 0.5},  // every text entity has text attributes
        {circular, "@noteatt", 1, -1, kNoObject, 0},
        {circular, "@diminfo2", 0, -1, kDone, 0.125},
        {circular, "@diminfo2", 2, -1, kDone, 2.0},
        {circular, "@diminfo2", 5, -1, kDone, 0.01},
        {circular, "@diminfo2", 8, -1, kDone, 0.75},
        {circular, "@diminfo2", 9, -1, kDone, 0},  // beyond the record: left alone
        {circular, "@diminfo2", -1, -1, kOutOfRange, 0},
        {note, "@witln", 0, 0, kDone, 4},
        {note, "@witln", 0, 1, kDone, 5},
        {note, "@ldrln", 0, 0, kDone, 3},
        {note, "@ldrln", 0, 1, kDone, 6},
        {note, "@ldrln", 0, 5, kDone, 2.5},
        {note, "@ldrln", 0, 6, kDone, 7},
        {circular, "@ldrln", 2, 7, kOutOfRange, 0},
        {circular, "@refarc", 0, 0, kDone, 1},
        {circular, "@refarc", 0, 1, kDone, 2},
        {circular, "@refarc", 0, 2, kDone, 3},
        {circular, "@refarc", 0, 3, kDone, 30},  // degrees for circular dimensions
        {circular, "@refarc", 0, 4, kDone, 330},
        {circular, "@refarc", 0, 5, kOutOfRange, 0},
        {circular, "@refarc", 1, 0, kOutOfRange, 0},
        {generic, "@refarc", 0, 2, kDone, 1.5},
        {generic, "@refarc", 0, 4, kDone, 0.75},  // radians for generic ones
        {generic, "@refarc", 1, 0, kOutOfRange, 0},
        {generic, "@refln", 0, 2, kDone, 3},
        {generic, "@refln", 0, 4, kDone, 5},
        {generic, "@refln", 0, 6, kOutOfRange, 0},
        {generic, "@refln", 1, 0, kOutOfRange, 0},
        {circular, "@refln", 0, 0, kDone, 0},  // no reference lines: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.i) + " " + std::to_string(c.j) + " of " +
                     c.entity->GetTypeString());
        ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(c.entity, 2));
        // Reset for each case. Reads that are refused, or that leave the variable alone, expect
        // this 0 to come through unchanged.
        double d = 0;
        const int code = c.j < 0 ? ZVMLSystemVars::GetValue(c.name, c.i, d)
                                 : ZVMLSystemVars::GetValue(c.name, c.i, c.j, d);
        EXPECT_EQ(code, c.code);
        EXPECT_NEAR(d, c.want, 1e-9);
    }

    struct IntCase {
        int i, code, want;
    };
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(circular, 2));
    for (const IntCase& c :
         {IntCase{3, kDone, 0}, IntCase{13, kDone, 0}, IntCase{16, kDone, 4}, IntCase{17, kDone, 16},
          IntCase{21, kDone, 2}, IntCase{28, kDone, 1}, IntCase{33, kDone, 9}, IntCase{34, kDone, 3},
          IntCase{35, kOutOfRange, 0}, IntCase{-1, kOutOfRange, 0}}) {
        // Starts at a value no case expects. The refused indices want 0, so "@diminfo1" must set
        // its out value even when it answers out of range.
        int v = -5;
        EXPECT_EQ(ZVMLSystemVars::GetValue("@diminfo1", c.i, v), c.code) << c.i;
        EXPECT_EQ(v, c.want) << c.i;
    }
    std::string s;
    int n = 0;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@strdat", s, nullptr), kDone);
    EXPECT_EQ(s, static_cast<std::string>(circular->GetFormattedText()));
    // The comparison above takes its expected text from the dimension itself and would also pass
    // if both were empty.
    EXPECT_FALSE(s.empty());
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(note, 2));
    EXPECT_EQ(ZVMLSystemVars::GetValue("@strdat", s, nullptr), kDone);
    EXPECT_EQ(s, "R|DIA8");  // symbols as their codes
    EXPECT_EQ(ZVMLSystemVars::GetValue("@numstr", n, nullptr), kDone);
    // The symbol counts by the length of its code, not as one character: R, |, D, I, A and 8 make
    // 6.
    EXPECT_EQ(n, 6);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@font", s, nullptr), kDone);
    EXPECT_EQ(s, "DejaVu Sans");
    EXPECT_EQ(ZVMLSystemVars::GetValue("@diminfo1", 0, n), kNoObject);
}

namespace {

// A view whose own space is the world moved by (-10, 0, 0) and whose window spans 5 units each
// way of (2, 3) in the world.
class ShiftedView : public ZVPartView {
public:
    explicit ShiftedView(ZVDispView* shown) : shown_(shown) {}
    ZVDispView* GetDispView() const override { return shown_; }
    void FromWorld(ZVCoord& p) override { p = ZVCoord(p.x() - 10, p.y(), p.z()); }
    // Answers only for window to world and refuses other pairs. Window corner (-1, -1) becomes
    // (-3, -2) and (1, 1) becomes (7, 8), the values expected of "@xmin" to "@ymax".
    bool Convert(Space from, Space to, ZVCoord& p) const override {
        if (from != Space::Window || to != Space::World) return false;
        p = ZVCoord(2 + 5 * p.x(), 3 + 5 * p.y(), 0);
        return true;
    }

private:
    // Not owned; the display view is created in the part's store.
    ZVDispView* shown_;
};

// A model window without a window on screen: its viewport arrangement and the viewports present.
class ArrangedFrame : public ZVPartFrameLink, public ZVModelFrameRecord::Target {
public:
    bool IsLayoutFrame() const override { return false; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string&) override {}
    void LayoutViewports(unsigned, unsigned, unsigned, unsigned, unsigned, int) override {}
    void GetVPLayout(unsigned& layout, ZVModelViewCore* (&views)[4], int& tabWidth) const override {
        layout = layout_;
        // Only whether a position holds a viewport is read: stand-ins that are never used.
        for (int k = 0; k < 4; ++k)
            views[k] = present_[k] ? reinterpret_cast<ZVModelViewCore*>(&standIns_[k]) : nullptr;
        tabWidth = 0;
    }

    // The test changes these two between reads. Both start as a window with a single viewport in
    // the first position.
    unsigned layout_ = 0;
    bool present_[4] = {true, false, false, false};

private:
    // Mutable because GetVPLayout is const but has to hand out non-const pointers to these bytes.
    mutable char standIns_[4] = {};
};

}  // namespace

// The number of viewports follows the model window's arrangement; a window split on demand counts
// the viewports present. Without a model window it answers 29.
TEST_F(TextVarsTest, TheViewportCountFollowsTheArrangement) {
    const ZVMLPartSettings settings(doc);
    const ZVMLSystemVars::PartScope scope(&settings);
    int n = 0;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@numvp", n, nullptr), kNoObject);
    ArrangedFrame frame;
    // The part keeps a plain pointer to this local frame, so it is taken out again at the end of
    // the test, before the frame goes away.
    doc.SetModelFrame(&frame);
    struct Case {
        unsigned layout;
        bool present[4];
        int want;
    };
    // Layout 0 counts the viewports present: three of four give 3. Layout 2 answers 2 with just
    // one present, and layouts 3, 6 and 7 answer 3, 3 and 4 with none, so there the arrangement
    // alone decides.
    for (const Case& c : {Case{0, {true, false, false, false}, 1}, Case{0, {true, true, false, true}, 3},
                          Case{9, {true, true, true, true}, 4}, Case{1, {true, true, false, false}, 2},
                          Case{2, {true, false, false, false}, 2}, Case{3, {}, 3}, Case{6, {}, 3},
                          Case{7, {}, 4}}) {
        frame.layout_ = c.layout;
        std::copy(std::begin(c.present), std::end(c.present), frame.present_);
        // Cleared so that the count from the previous case cannot pass for this one.
        n = 0;
        EXPECT_EQ(ZVMLSystemVars::GetValue("@numvp", n, nullptr), kDone) << c.layout;
        EXPECT_EQ(n, c.want) << c.layout;
    }
    doc.SetModelFrame(nullptr);
}

// The construction plane and view variables carry the last position taken into the active plane
// and the first view; the window corners and display view are the first view's. Without a view
// they answer 29; without a main frame the cursor variables do.
TEST_F(TextVarsTest, PositionsAreReadInThePlaneAndTheFirstView) {
    // The plane's origin lies at (1, 2, 3), so the position (5, 5, 5) set below reads as (4, 3, 2)
    // in the plane.
    ZVMatrix moved;
    moved.TranslateLocal(1.0, 2.0, 3.0);
    doc.SetActiveCPlane(store().create<ZVCPlane>(nullptr, "Work", store().create<ZVPlane>(moved)));
    // Set before any view exists. The view variables still give this position once a view is
    // added, so it is converted when it is read and not when it is stored.
    ZVMLSystemVars::SetLastPosition(ZVCoord(5, 5, 5), ZVCoord(5, 5, 5));
    const ZVMLPartSettings settings(doc);
    const ZVMLSystemVars::PartScope scope(&settings);
    double d = 0;
    int n = 0;
    for (const char* name : {"@xview", "@xmin", "@ymax"}) EXPECT_EQ(ReadDouble(name, d), kNoObject) << name;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dispview", n, nullptr), kNoObject);
    EXPECT_EQ(ReadDouble("@xcursor", d), kNoObject);

    ShiftedView view(store().create<ZVDispView>(nullptr, "Tilted", 12ul, store().create<ZVPlane>()));
    // The part now refers to a view that lives on the stack, so RemoveView has to run before the
    // test ends.
    doc.AddView(&view);
    struct Case {
        const char* name;
        double want;
    };
    // In the view's space x is 5 - 10 = -5, while y and z stay 5. The window is centred on (2, 3)
    // and reaches 5 each way, giving -3 to 7 in x and -2 to 8 in y.
    for (const Case& c : {Case{"@xcplane", 4}, Case{"@ycplane", 3}, Case{"@zcplane", 2}, Case{"@xview", -5},
                          Case{"@yview", 5}, Case{"@zview", 5}, Case{"@xmin", -3}, Case{"@ymin", -2},
                          Case{"@xmax", 7}, Case{"@ymax", 8}}) {
        d = 0;
        EXPECT_EQ(ReadDouble(c.name, d), kDone) << c.name;
        EXPECT_NEAR(d, c.want, 1e-9) << c.name;
    }
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dispview", n, nullptr), kDone);
    // The number given to the display view when it was created above.
    EXPECT_EQ(n, 12);
    doc.RemoveView(&view);
}
