#include "entities/variables/ZVMLSystemVars.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kDone = 0, kNoObject = 29, kNotApplicable = 41, kOutOfRange = 70, kBadName = 73;

// An entity that reports whatever kind number a test gives it.
class KindEntity : public zv_stored<KindEntity, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "SysVarsKindEntity", "SVK", 1};

    KindEntity() = default;
    KindEntity(const ZVEntityAttrib& a, ZVMaskTypes kind) : zv_stored(nullptr, a), kind_(kind) {}
    KindEntity(const ZVEntityAttrib& a, const ZVMatrix& m, ZVMaskTypes kind)
        : zv_stored(nullptr, a, m), kind_(kind) {}
    ZVMaskTypes GetMaskType() const override { return kind_; }

private:
    ZVMaskTypes kind_ = ZVMask_None;
};

class SystemVarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVMLSystemVars::ClearNumberedValues();
        ZVMLSystemVars::SetDblDat(0, nullptr);
    }
    void TearDown() override {
        ZVMLSystemVars::ClearNumberedValues();
        ZVMLSystemVars::SetDblDat(0, nullptr);
    }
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
            double d = -1;
            EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", c.index, d), kDone) << c.index;
            EXPECT_NEAR(d, c.want, 1e-9) << c.index;
        }
    }
};

}  // namespace

TEST_F(SystemVarsTest, NamesAreCheckedAndMatchedWithoutRegardToCase) {
    std::string name = "@PI05";
    EXPECT_TRUE(ZVMLSystemVars::NormalizeName(name));
    EXPECT_EQ(name, "pi05");
    for (const char* bad : {"@", "pi", "", "x@pi"}) {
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
    const std::vector<int> one{0};
    EXPECT_EQ(ZVMLSystemVars::GetValue("@font", s, &one), kNotApplicable);
    const std::vector<int> three{0, 1, 2};
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", d, &three), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@palr", 0, d), kBadName);  // an int-indexed name
}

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

TEST_F(SystemVarsTest, NumberedValuesAreReadByTheirLeadingDigits) {
    double d = 0;
    int i = 0;
    EXPECT_EQ(ReadDouble("@1", d), kOutOfRange);  // none stored
    ZVMLSystemVars::SetNumberedValues({1.5, -2.7, 3.25});
    EXPECT_EQ(ReadDouble("@2", d), kDone);
    EXPECT_EQ(d, -2.7);
    EXPECT_EQ(ReadInt("@2", i), kDone);
    EXPECT_EQ(i, -2);  // toward zero
    EXPECT_EQ(ReadDouble("@3x", d), kDone);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(ReadDouble("@7", d), kOutOfRange);
    EXPECT_EQ(ReadDouble("@0", d), kOutOfRange);
    EXPECT_EQ(ReadDouble("@99999999999999999999", d), kOutOfRange);

    // A shorter series overwrites the low numbers and keeps the higher ones.
    ZVMLSystemVars::SetNumberedValues({9.0});
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(1u, d), kDone);
    EXPECT_EQ(d, 9.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(3u, d), kDone);
    EXPECT_EQ(d, 3.25);
    ZVMLSystemVars::SetNumberedValue(5, 1.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(4u, d), kDone);
    EXPECT_EQ(d, 0.0);  // filled when the series grew
}

TEST_F(SystemVarsTest, WithoutAPartTheDocumentVariablesAnswerNoDocument) {
    double d = 0;
    int i = 0;
    std::string s;
    for (const char* name : {"@depth", "@xworld", "@xmin", "@noteang"})
        EXPECT_EQ(ReadDouble(name, d), kNoObject) << name;
    for (const char* name : {"@color", "@level", "@numvp", "@dispview"})
        EXPECT_EQ(ReadInt(name, i), kNoObject) << name;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dimfont", s, nullptr), kNoObject);
    EXPECT_EQ(ReadDouble("@scale", d), kNoObject);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@cplanemat", 16, d), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@palr", 64, i), kOutOfRange);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@palg", 0, i), kNoObject);
}

// A part answering fixed settings, so each variable's id, form and conversion show.
class FixedPart : public ZVMLSystemVars::Part {
public:
    int GetSetting(int id, int& value) const override {
        value = id * 10;
        return id == 147 || id == 15 || id == 0 ? kDone : 55;
    }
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
    bool ActiveCPlaneMatrix(double (&values)[16]) const override {
        for (int k = 0; k < 16; ++k) values[k] = k;
        return true;
    }
    std::uint32_t PaletteColour(int index) const override { return index == 3 ? 0x00332211u : 0; }
};

// With a part in scope the part variables read it; the scope's end puts the part before it back.
TEST_F(SystemVarsTest, ThePartInScopeAnswersThePartVariables) {
    const FixedPart part;
    double d = 0;
    int i = 0;
    std::string s;
    {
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
        EXPECT_NEAR(d, 270, 1e-9);
        EXPECT_EQ(ReadDouble("@scale", d), kNoObject);
        EXPECT_EQ(d, 1.0);
        EXPECT_EQ(ZVMLSystemVars::GetValue("@notefont", s, nullptr), kDone);
        EXPECT_EQ(s, "font104");
        EXPECT_EQ(ZVMLSystemVars::GetValue("@cplanemat", 13, d), kDone);
        EXPECT_EQ(d, 13);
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
            const ZVMLSystemVars::PartScope none(nullptr);
            EXPECT_EQ(ReadInt("@units", i), kNoObject);
        }
        EXPECT_EQ(ReadInt("@units", i), kDone);
    }
    EXPECT_EQ(ReadInt("@units", i), kNoObject);
}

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
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 0, i), kDone);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", -1, i), kOutOfRange);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 1, i), kDone);  // a line has no further values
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
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 3, d), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", -1, d), kOutOfRange);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 0, i), kNoObject);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@witln", 0, 2, d), kNoObject);
    const std::vector<int> index{1};
    EXPECT_EQ(ZVMLSystemVars::GetValue("@DBLDAT", d, &index), kDone);
    EXPECT_EQ(d, 2.5);
}

TEST_F(SystemVarsTest, LinesArcsAndPolylinesGiveTheirOwnData) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 3), ZVCoord(4, 5, 6));
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(line, 2));
    ExpectDoubleData({{0, 1}, {2, 3}, {3, 4}, {5, 6}});
    double d = 0;
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 6, d), kOutOfRange);
    std::string s = "kept";
    EXPECT_EQ(ZVMLSystemVars::GetValue("@strdat", s, nullptr), kDone);

    const double deg = ZVMath::DegToRad;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 30 * deg, 300 * deg);
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(arc, 2));
    int i = 0;
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 3);
    ExpectDoubleData({{0, 2.0}, {1, 30.0}, {2, 330.0}});
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 3, d), kOutOfRange);

    const std::vector<ZVCoord> square{{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 3, 0}};
    ZVPolyline* polyline = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), square, true, true);
    polyline->SetFillColor(0x00302010);  // red 0x10, green 0x20, blue 0x30
    ZVMLSystemVars::SetLastEntity(zv_ptr<ZVEntity>(polyline, 2));
    EXPECT_EQ(ReadInt("@numdbl", i), kDone);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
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

    polyline->SetFilled(false);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 4);
}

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
    EXPECT_EQ(i, 11 * 2 + 3);
    const int n = static_cast<int>(coeffs.size());
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", 1, d), kDone);
    EXPECT_EQ(d, coeffs[1]);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", n + 3, d), kDone);  // second node, x
    EXPECT_NEAR(d, 1.0, 1e-9);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", n + 7, d), kDone);  // last node, y
    EXPECT_NEAR(d, 1.0, 1e-9);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@dbldat", n + 9, d), kOutOfRange);
    EXPECT_EQ(ReadInt("@numint", i), kDone);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 3, i), kDone);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 1, i), kDone);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@intdat", 4, i), kOutOfRange);
}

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
    ZVMLSystemVars::SetDblDat(0, nullptr);
    EXPECT_EQ(ZVMLSystemVars::GetValue("@matrix", 0, d), kNoObject);
}
