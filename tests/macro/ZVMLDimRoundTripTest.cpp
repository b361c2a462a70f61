// Dimensions exported as a macro and replayed into a new part with the same settings come back the
// same in mode 2 (free dimensions); in modes 0 and 1 the statements are left out with one notice,
// and a damaged statement stops the run with nothing made.
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartDump.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/locations/ZVLocation.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds dimensions in one part, exports them to a macro file and replays that file into another
// part. The associativity mode and the macro variables are static, shared by the parts and
// interpreters of a test, so SetUp and TearDown reset them and tests that change them in a loop
// must take care of the order.
class DimRoundTripTest : public ZVHeadlessFixture {
protected:
    // Live locations of the part that no entity holds.
    static std::size_t ParentlessLocations(ZVPartDoc& part) {
        // Scans the store's live atoms instead of walking the database, because a location without
        // a parent hangs on no entity and could not be reached from one.
        std::size_t n = 0;
        for (GAtom* atom : part.GetGDoc().live_atoms())
            if (auto* loc = dynamic_cast<ZVLocation*>(atom); loc && !loc->Parent()) ++n;
        return n;
    }

    // Variables left by an earlier test would be visible to the next interpreter, so they go
    // first. Mode 2 is the one in which the exported dimensions are replayed.
    void SetUp() override {
        ZVMLVars::ClearAllVariables(nullptr);
        ZVWinApp::s_nDimAssociativity = 2;
    }
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVMLVars::ClearAllVariables(nullptr);
    }

    // Read in fours, the values are a quarter turn about z, which takes the x axis to (0, 1, 0),
    // and last the offset 12.5, -3.25, 0.5. A double holds these numbers exactly, so they add no
    // rounding of their own to the exact comparisons.
    static ZVMatrix Turned() {
        const double v[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 12.5, -3.25, 0.5, 1};
        ZVMatrix m;
        m = v;
        return m;
    }

    // Fills the original part with six dimensions on one level: two linear, two angular, a
    // diameter and a bent radius. Their order matters, since the replay is compared with them by
    // position. Both turned and default matrices are used, so a placement lost in the export shows
    // up.
    void Build() {
        ZVStore& store = original_.GetGDoc();
        level_ = store.create<ZVLevel>(nullptr, "Dims", 4, true, true, true);
        original_.GetDatabase()->AddLevel(level_);
        ZVDimAttrib a;
        original_.HandleDimAttrib(a, nullptr, true);
        // The quotes inside the font name, the dual label and the affix have to survive being
        // written as quoted macro strings. The settings follow HandleDimAttrib so that nothing it
        // writes to the attributes can replace them.
        a.font = "Mono \"B\"";
        a.entity.basic.colour = 12;
        a.precision = 2;
        a.toleranceType = 2;
        // Both tolerances are binary fractions, an eighth and a sixteenth, so they can be compared
        // with exact equality after the trip through text.
        a.positiveTolerance = 0.125;
        a.negativeTolerance = -0.0625;
        a.useDual = true;
        a.dualLabel = "mm \"x\"";
        a.showDualLabel = true;
        a.arrowDirection = 1;
        a.secondArrowStyle = 5;
        a.secondArrowHeight = 0.75;
        a.arrowStyle = 2;
        a.arrowHeight = 0.5;
        auto* plain = store.create<ZVLinearDim>(a, Turned(), zv_string(), 0, 1.0, ZVCoord(1.5, 2, 0),
                                                ZVRefLine({0, 0, 0}, {7.25, 0, 0}));
        level_->add_entity(plain);
        (void)plain->SetAffixes("2X \"", "|EOLTHRU");
        ZVDimAttrib b;
        original_.HandleDimAttrib(b, nullptr, true);
        b.valueType = 1;
        b.modifier = 1;
        auto* text = store.create<ZVLinearDim>(b, ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(-3, 4, 0),
                                               ZVRefLine({0, 0, 0}, {-5, 0, 0}));
        level_->add_entity(text);
        // The text holds quotes and ends in a backslash and an x, the start of a hexadecimal
        // escape in a macro string, so the export must write it in a way that reads back
        // unchanged.
        text->SetText(zv_string("SEE \"A\"\\x"), nullptr, nullptr, nullptr, nullptr);
        text->SetUsedValueType(4);
        // The reference line is 5 long, so a replay that put the measured length in place of the
        // supplied 3.5 would fail the comparison of supplied values.
        text->SetSuppliedValue(3.5);
        ZVDimAttrib c;
        original_.HandleDimAttrib(c, nullptr, false);
        c.arrowDirection = 1;
        c.solidLeader = true;
        // The two reference lines share no end point. The second one, from (1, 1) to (3, 4), meets
        // the first one's line at x = 1/3 when extended, outside both segments. The next dimension
        // has both lines starting at the origin and the last flag reversed.
        auto* angle =
            store.create<ZVAngularDim>(c, Turned(), ZVCoord(-4, -3, 0), ZVRefLine({1, 0, 0}, {6, 0, 0}),
                                       ZVRefLine({1, 1, 0}, {3, 4, 0}), true);
        level_->add_entity(angle);
        level_->add_entity(store.create<ZVAngularDim>(c, ZVMatrix(), ZVCoord(5, 5, 0),
                                                      ZVRefLine({0, 0, 0}, {-2, 1, 0}),
                                                      ZVRefLine({0, 0, 0}, {0, -3, 0}), false));
        ZVDimAttrib d;
        original_.HandleDimAttrib(d, nullptr, true);
        d.modifier = 1;
        level_->add_entity(store.create<ZVCircularDim>(
            d, Turned(), 0, 1.0, ZVCoord(6, 1, 0), ZVRefArc({0, 0, 0}, 2.5, 0.0, 0.0),
            ZVCircularDim::kDiameter, ZVCoord(), ZVCoord(), ZVCoord()));
        d.modifier = 3;
        // The bent radius is given three points of its own where the diameter has default
        // coordinates, and its arc is given PI where the diameter's has 0.0, so the two exercise
        // different fields of the circular statement.
        level_->add_entity(store.create<ZVCircularDim>(
            d, ZVMatrix(), 0, 1.0, ZVCoord(-5, 2, 0), ZVRefArc({0, 0, 0}, 4.0, 0.0, ZVMath::PI),
            ZVCircularDim::kBentRadius, ZVCoord(0, -6, 0), ZVCoord(1, -3, 0), ZVCoord(2, -3, 0)));
        original_.NoteState();
    }

    // Passing null starts the walk at the first entity, and a null answer ends it. The order is
    // the database's, which lets two parts be compared by index. The pointers are borrowed from
    // the part and must not outlive it.
    std::vector<ZVEntity*> Entities(const ZVPartDoc& part) {
        std::vector<ZVEntity*> all;
        const ZVDatabase* db = part.GetDatabase();
        for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e)) all.push_back(e);
        return all;
    }

    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string. After a failed write the test goes on with the path and fails again when
    // it runs the file.
    std::string Exported() {
        const std::string path = dir / "part.zml";
        EXPECT_TRUE(ZVSelectionExport::Write(Entities(original_), path).ok());
        return path;
    }

    ZVPartDoc original_;
    ZVPartDoc replayed_;
    // Borrowed from the store of original_; null until Build has run.
    ZVLevel* level_ = nullptr;
};

// Compares the two parts first as whole dumps and then dimension by dimension, choosing the
// geometry checks by the concrete type. Most values must match exactly; the circular dimensions
// allow 1e-9 on angle, centre and leader points.
TEST_F(DimRoundTripTest, ExportedDimensionsReplayToTheSameModelInModeTwo) {
    Build();
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(Exported());
    ASSERT_TRUE(run.ok()) << run.error().message;
    // A difference here does not end the test, so the loop below can still show which dimension
    // and which field differ.
    EXPECT_EQ(ZVPartDump::Model(original_), ZVPartDump::Model(replayed_));
    const std::vector<ZVEntity*> before = Entities(original_), after = Entities(replayed_);
    // The loop indexes both lists with the same i, so unequal sizes must end the test here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* x = ZVDimension::downcast(before[i]);
        const auto* y = ZVDimension::downcast(after[i]);
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        // Compares the addresses of the type objects. Once they match, a downcast that succeeds
        // for x succeeds for y as well, which is why the branches below use the second pointer
        // without a null check.
        ASSERT_EQ(&x->type(), &y->type());
        ZVDimAttrib ax, ay;
        x->GetAttrib(ax);
        y->GetAttrib(ay);
        EXPECT_EQ(ay.valueType, ax.valueType);
        EXPECT_EQ(ay.toleranceType, ax.toleranceType);
        EXPECT_EQ(ay.negativeTolerance, ax.negativeTolerance);
        EXPECT_EQ(ay.dualLabel, ax.dualLabel);
        EXPECT_EQ(ay.secondArrowStyle, ax.secondArrowStyle);
        EXPECT_EQ(ay.secondArrowHeight, ax.secondArrowHeight);
        EXPECT_EQ(ay.arrowStyle, ax.arrowStyle);
        EXPECT_EQ(ay.arrowHeight, ax.arrowHeight);
        EXPECT_EQ(ay.modifier, ax.modifier);
        // GetFont gives a C string, so the characters have to be compared and not the pointers.
        EXPECT_STREQ(y->GetFont(), x->GetFont());
        EXPECT_EQ(y->GetSuppliedValue(), x->GetSuppliedValue());
        EXPECT_EQ(y->GetFormattedText(), x->GetFormattedText());
        EXPECT_EQ(y->GetTextPosition(), x->GetTextPosition());
        if (const auto* lx = ZVLinearDim::downcast(x)) {
            const auto* ly = ZVLinearDim::downcast(y);
            EXPECT_EQ(ly->GetRefLine(), lx->GetRefLine());
            EXPECT_EQ(ly->GetLeader(0).GetPoints(), lx->GetLeader(0).GetPoints());
            EXPECT_EQ(ly->GetWitness(1).GetPoints(), lx->GetWitness(1).GetPoints());
        } else if (const auto* bx = ZVBaseLinearDim::downcast(x)) {
            const auto* by = ZVBaseLinearDim::downcast(y);
            EXPECT_EQ(by->GetDimStyle(), bx->GetDimStyle());
            EXPECT_EQ(by->IsChildDim(), bx->IsChildDim());
            EXPECT_EQ(by->GetCoord(), bx->GetCoord());
            EXPECT_EQ(by->Children().size(), bx->Children().size());
            EXPECT_EQ(by->GetWitness().GetPoints(), bx->GetWitness().GetPoints());
            for (int k = 0; k < 2; ++k) EXPECT_EQ(by->GetLeader(k).GetPoints(), bx->GetLeader(k).GetPoints());
        } else if (const auto* hx = ZVChamferDim::downcast(x)) {
            const auto* hy = ZVChamferDim::downcast(y);
            EXPECT_EQ(hy->GetType(), hx->GetType());
            EXPECT_EQ(hy->GetRefLine(), hx->GetRefLine());
            EXPECT_EQ(hy->GetLeader().GetPoints(), hx->GetLeader().GetPoints());
            EXPECT_EQ(hy->GetText(), hx->GetText());
        } else if (const auto* cx = ZVCircularDim::downcast(x)) {
            const auto* cy = ZVCircularDim::downcast(y);
            EXPECT_EQ(cy->GetKind(), cx->GetKind());
            EXPECT_EQ(cy->GetRefArc().GetRadius(), cx->GetRefArc().GetRadius());
            EXPECT_NEAR(cy->GetRefArc().GetDeltaAngle(), cx->GetRefArc().GetDeltaAngle(), 1e-9);
            EXPECT_NEAR(ZVMath::Distance(cy->GetRefCenterCoord(), cx->GetRefCenterCoord(), nullptr), 0, 1e-9);
            for (unsigned k = 0; k < 2; ++k) {
                // The number of points must agree before they are read by index; a shorter
                // replayed leader would otherwise be read past its end.
                ASSERT_EQ(cy->GetLeader(k).GetNumPoints(), cx->GetLeader(k).GetNumPoints());
                for (unsigned j = 0; j < cx->GetLeader(k).GetNumPoints(); ++j)
                    EXPECT_NEAR(
                        ZVMath::Distance(cy->GetLeader(k).GetPoint(j), cx->GetLeader(k).GetPoint(j), nullptr),
                        0, 1e-9);
            }
        } else {
            // These pointers hide the attribute objects of the same names declared above. The null
            // check turns a dimension of a kind that no branch handles into a failure.
            const auto* ax = ZVAngularDim::downcast(x);
            const auto* ay = ZVAngularDim::downcast(y);
            ASSERT_NE(ax, nullptr);
            EXPECT_EQ(ay->IsInnerAngle(), ax->IsInnerAngle());
            EXPECT_EQ(ay->GetMeasuredValue(), ax->GetMeasuredValue());
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(ay->GetRefLine(k), ax->GetRefLine(k));
                EXPECT_EQ(ay->GetLeaderArc(k), ax->GetLeaderArc(k));
                EXPECT_EQ(ay->GetWitness(k).GetPoints(), ax->GetWitness(k).GetPoints());
            }
        }
    }
}

// Leaving the statements out is not an error: the run succeeds, the part stays empty, and the six
// dimensions in the file together give a single notice that names the mode.
TEST_F(DimRoundTripTest, OutsideModeTwoTheStatementsAreLeftOutWithOneNotice) {
    Build();
    // Exported while SetUp's mode 2 still holds, so both passes replay the same file and the mode
    // differs for the replay alone.
    const std::string path = Exported();
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ZVWinApp::s_nDimAssociativity = mode;
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunFile(path);
        ASSERT_TRUE(run.ok()) << run.error().message;
        EXPECT_TRUE(Entities(part).empty());
        ASSERT_EQ(interpreter.Notices().size(), 1u);
        EXPECT_NE(interpreter.Notices()[0].find("mode " + std::to_string(mode)), std::string::npos);
    }
}

TEST_F(DimRoundTripTest, ADamagedStatementStopsTheRunAtItsLineWithNothingMade) {
    // Gives the cases a good reference line of six values and an integer array of three, which is
    // too short for the 35 dimension values. The arrays are declared with size 0 and get their
    // real size from the ARRAY statement.
    const std::string head =
        "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[6] = {0, 0, 0, 4, 0, 0}\n"
        "CLEAR aiBad\nINT aiBad[0]\nARRAY aiBad[3] = {1, 2, 3}\n";
    struct Case {
        const char* what;
        std::string statement;
        const char* reason;
    } cases[] = {
        {"short reference line",
         "CLEAR adShort\nDOUBLE adShort[0]\nARRAY adShort[2] = {0, 1}\n"
         "LINDIM 0.0, 1, , , 1, 2, 0, , , adShort",
         "6 reference-line values expected"},
        {"wrong dimension array", "LINDIM 0.0, 1, , , 1, 2, 0, , , adRefLn, , , , aiBad",
         "35 dimension values"},
        {"a location given", "LINDIM 0.0, 1, 5, , 1, 2, 0, , , adRefLn", "locations are not replayed"},
        {"not a number", "LINDIM 0.0, 1, , , \"x\", 2, 0, , , adRefLn", "argument 5"},
        {"extra on nothing", "CLEAR hDim\nHENTITY hDim\nDIMEXTRA hDim, 0, 0, , , , , , , , 46, 0, 1, 0, 1, 0",
         "refers to no dimension"},
    };
    // Empty items count as arguments: in the "not a number" case 0.0 and 1 are followed by two
    // empty items, so the string is argument 5, as the expected reason says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        const std::string path = dir / "bad.zml";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before RunFile opens it. Opening it again for the next case replaces the old contents.
        std::ofstream(path) << head << c.statement << "\n";
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunFile(path);
        ASSERT_FALSE(run.ok());
        EXPECT_NE(run.error().message.find(c.reason), std::string::npos) << run.error().message;
        EXPECT_NE(run.error().message.find("bad.zml:"), std::string::npos) << run.error().message;
        EXPECT_TRUE(Entities(part).empty());
    }
}

// The forms the dimension commands record: dimensions on location handles, HCOPY handing the
// second location on as the next first, the trailing level marker; and their damaged fields
// stopping the run at the line with nothing made.
TEST_F(DimRoundTripTest, TheCommandsRecordedFormsBuildOnTheirLocationsAndRefuseBadFields) {
    // Puts loc1 at the origin and loc2 at (3, 4), 5 apart, with the axis angle taken along that
    // line. locNone is declared but given no point, for the cases that must refuse an empty
    // handle.
    const std::string head =
        "CLEAR loc1, loc2, locText, locNone\nHLOCATION loc1, loc2, locText, locNone\n"
        "LOCATION loc1, 0, 0, 0, 0\nLOCATION loc2, 0, 3, 4, 0\nLOCATION locText, 0, 1, 6, 0\n"
        "CLEAR degAngle\nDOUBLE degAngle\n"
        "GetAxisAngle 0, 0, 0, 3, 4, 0, 0, degAngle\n";
    {
        ZVPartDoc part;
        auto* level = part.GetGDoc().create<ZVLevel>(nullptr, "Dims", 1, true, true, true);
        part.GetDatabase()->AddLevel(level);
        // The statements name no level, so the dimensions are expected on the active one, where
        // the test looks for them.
        ASSERT_EQ(part.SetActiveLevel(level, nullptr), 0);
        ZVMLInterpreter interpreter(part);
        // After HCOPY loc1 stands for the point (3, 4), and loc2 is then given (3, 10). The second
        // dimension therefore runs from (3, 4) to (3, 10), still measured along the first one's
        // axis.
        const ZVStatus run = interpreter.RunText(
            head + "LINDIM degAngle, 2, , locText, , , , loc1, loc2\n\nHCOPY loc1, loc2\n"
                   "LOCATION loc2, 0, 3, 10, 0\nLINDIM degAngle, 1, , locText, , , , loc1, loc2, , , , 9\n",
            "good.zml");
        ASSERT_TRUE(run.ok()) << run.error().message;
        const std::vector<ZVEntity*> made = level->entities();
        ASSERT_EQ(made.size(), 2u);
        auto* first = dynamic_cast<ZVLinearDim*>(made[0]);
        auto* second = dynamic_cast<ZVLinearDim*>(made[1]);
        ASSERT_TRUE(first && second);
        EXPECT_NEAR(first->GetMeasuredValue(), 5.0, 1e-9);
        // The statement's type 2 is modifier 3 in the model; the two numberings are not the same.
        EXPECT_EQ(first->GetModifier(), 3);
        // The model holds the angle in radians and with the opposite sign: the line rises at about
        // 0.927, so -0.927 is expected.
        EXPECT_NEAR(first->GetAxisAngle(), -std::atan2(4.0, 3.0), 1e-9);
        // The copy: the second starts where the first ended and owns a location of its own.
        ZVCoord start;
        ASSERT_EQ(second->GetLocation(0)->GetCoord(start), ZVLocation::Valid);
        EXPECT_LT((start - ZVCoord(3, 4, 0)).Magnitude(), 1e-9);
        EXPECT_NE(second->GetLocation(0), first->GetLocation(1));
        // The points differ by (0, 6), and the axis direction is (3/5, 4/5), so the length along
        // the axis is 6 * 4/5 = 4.8 and not 6. The sign depends on the direction of measuring and
        // is left out.
        EXPECT_NEAR(std::fabs(second->GetMeasuredValue()), 6.0 * 4.0 / 5.0, 1e-9);
        // The handles' own locations went with the run: the part keeps only what its dimensions
        // own, and a handle that referred to one reads as no location.
        EXPECT_EQ(ParentlessLocations(part), 0u);
        EXPECT_EQ(level->entities().size(), 2u);
        // The same interpreter runs again without clearing the variables, so loc2 is still
        // declared and the error must come from what it refers to.
        const ZVStatus later = interpreter.RunText("LOCATIONCOORD loc2, degAngle, degAngle, degAngle\n", "later.zml");
        ASSERT_FALSE(later.ok());
        EXPECT_NE(later.error().message.find("no location"), std::string::npos) << later.error().message;
        // Undo of the run takes the dimensions and the locations away; redo brings the
        // dimensions back on their locations and no handle location with them.
        ZVStore& store = part.GetGDoc();
        // Counts the steps so that the same number can be redone. A false answer from undo ends
        // the loop when no step is left, and the assertion after it then catches dimensions that
        // remain.
        std::size_t undone = 0;
        while (!level->entities().empty() && store.undo()) ++undone;
        ASSERT_TRUE(level->entities().empty());
        EXPECT_EQ(ParentlessLocations(part), 0u);
        for (std::size_t k = 0; k < undone; ++k) ASSERT_TRUE(store.redo());
        ASSERT_EQ(level->entities().size(), 2u);
        EXPECT_EQ(ParentlessLocations(part), 0u);
        // Taken from the level again, so the check does not depend on a pointer obtained before
        // the undo.
        auto* redone = dynamic_cast<ZVLinearDim*>(level->entities()[1]);
        ASSERT_TRUE(redone);
        EXPECT_NEAR(std::fabs(redone->GetMeasuredValue()), 6.0 * 4.0 / 5.0, 1e-9);
        ZVCoord again;
        ASSERT_EQ(redone->GetLocation(0)->GetCoord(again), ZVLocation::Valid);
        EXPECT_LT((again - ZVCoord(3, 4, 0)).Magnitude(), 1e-9);
    }
    // The mode defaults to 2, so a case names it just when the refusal depends on it, as the fixed
    // point case does with mode 0.
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
        int mode = 2;
    } cases[] = {
        {"unknown type", "LINDIM degAngle, 12, , locText, , , , loc1, loc2", "type 1 to 9"},
        {"a handle of the wrong type", "CLEAR hEnt\nHENTITY hEnt\nLINDIM 0, 1, , locText, , , , hEnt, loc2",
         "is not an HLOCATION"},
        {"a location without a point", "LINDIM 0, 1, , locText, , , , loc1, locNone", "refers to no location"},
        {"a wrong level marker", "LINDIM 0, 1, , locText, , , , loc1, loc2, , , , 8", "level marker 9"},
        {"a copy of nothing", "HCOPY loc1, locNone", "refers to no location"},
        {"a child of no set", "CLEAR hSet\nHENTITY hSet\nADDBASEDIM hSet, loc2, , locText", "refers to no"},
        {"an unknown style", "CLEAR hSet\nHENTITY hSet\nBASEDIM hSet, 0, 4,, loc1,, locText", "style 0 to 3"},
        {"a fixed point outside mode 2", "LINDIM 0, 1, , locText, , , , loc1, loc2", "associativity mode 0", 0},
        {"an axis of one point", "GetAxisAngle 1, 1, 0, 1, 1, 0, 0, degAngle", "the two points are the same"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVWinApp::s_nDimAssociativity = c.mode;
        const std::string path = dir / "bad.zml";
        std::ofstream(path) << head << c.statement << "\n";
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunFile(path);
        // Set back before the assertions, because a failing ASSERT leaves the test at once and
        // would skip anything placed after it.
        ZVWinApp::s_nDimAssociativity = 2;
        ASSERT_FALSE(run.ok());
        EXPECT_NE(run.error().message.find(c.reason), std::string::npos) << run.error().message;
        EXPECT_NE(run.error().message.find("bad.zml:"), std::string::npos) << run.error().message;
        // The LOCATION statements in the head ran before the refused one. Entities walks the
        // database, so this check is about dimensions and not about loose locations.
        EXPECT_TRUE(Entities(part).empty());
    }
}

// A recording as the dimension commands write it: each dimension on fresh location handles and
// closed by NOTESTATE, with the pick masks set back after the last. The replay makes one undo
// step per dimension, as the commands did, and the handles' loose locations go inside the last of
// them: no step is left that changes nothing a user can see, and undoing the last step takes the
// last dimension away.
TEST_F(DimRoundTripTest, AReplayMakesOneUndoStepPerRecordedStateWithTheLooseLocationsInTheLast) {
    const std::string head =
        "CLEAR loc1, loc2, locText\nHLOCATION loc1, loc2, locText\nCLEAR degAngle\nDOUBLE degAngle\n";
    // Sets the three handles to new locations and then makes one dimension. The text is run twice
    // in a macro, so the second pass gives the handles new locations while the first dimension
    // keeps its own.
    const std::string dimension =
        "LOCATION loc1, 0, 0, 0, 0\nLOCATION loc2, 0, 3, 4, 0\nLOCATION locText, 0, 1, 6, 0\n"
        "GetAxisAngle 0, 0, 0, 3, 4, 0, 0, degAngle\nLINDIM degAngle, 2, , locText, , , , loc1, loc2\n";
    // Without the closing NOTESTATE the second dimension is still open when the text ends, and the
    // run itself has to close it: two steps are expected either way.
    for (const bool closedAtEnd : {true, false}) {
        SCOPED_TRACE(closedAtEnd ? "ending with NOTESTATE" : "ending without NOTESTATE");
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        auto* level = part.GetGDoc().create<ZVLevel>(nullptr, "Dims", 1, true, true, true);
        part.GetDatabase()->AddLevel(level);
        ASSERT_EQ(part.SetActiveLevel(level, nullptr), 0);
        // Closes the making of the level as a state of its own before the counts are taken, so
        // that it is not counted among the steps of the replay.
        part.NoteState(false);
        ZVStore& store = part.GetGDoc();
        const std::size_t stepsBefore = store.undo_count();
        const unsigned long stateBefore = part.GetStateNumber();
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunText(
            head + dimension + "NOTESTATE\n" + dimension + (closedAtEnd ? "NOTESTATE\nMASKENTITY 3\nMASKCLEAR\n" : ""),
            "two.zml");
        ASSERT_TRUE(run.ok()) << run.error().message;
        ASSERT_EQ(level->entities().size(), 2u);
        EXPECT_EQ(ParentlessLocations(part), 0u);
        // Both counters must rise by two, one for each dimension. A third would mean that removing
        // the loose locations or setting the masks had made a step of its own.
        EXPECT_EQ(store.undo_count() - stepsBefore, 2u);
        EXPECT_EQ(part.GetStateNumber() - stateBefore, 2u);
        // One undo must take the count from two to one. If the last step held nothing but the
        // locations, both dimensions would still be there.
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(level->entities().size(), 1u);
        ASSERT_TRUE(store.undo());
        EXPECT_TRUE(level->entities().empty());
        ASSERT_TRUE(store.redo());
        ASSERT_TRUE(store.redo());
        EXPECT_EQ(level->entities().size(), 2u);
        EXPECT_EQ(ParentlessLocations(part), 0u);
    }
}

}  // namespace
