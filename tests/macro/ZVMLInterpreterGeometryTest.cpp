// The statements the creation commands record to find their geometry again at replay: the texts
// the commands write, replayed with the picks answered by entity ID, rebuild the geometry the
// command built; the single statements answer what their geometry asks; wrong arguments and
// handles that lead to no entity stop the run at their line, keeping what was built before.
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/macro/ZVMLInterpreterTestKit.h"
#include "tests/support/ZVTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

class ZVMLInterpreterGeometryTest : public ZVMLInterpreterFixture {
protected:
    void TearDown() override {
        ZVWinApp::EnableLineExtend(false);
        ZVMLInterpreterFixture::TearDown();
    }
    // Runs a text that builds one entity and answers its ID.
    std::string Build(const std::string& text) {
        EXPECT_TRUE(Run(text).ok()) << interp->ErrorReason();
        zv_ptr<ZVEntity> last;
        ZVMLSystemVars::GetLastEntity(last);
        EXPECT_NE(last.get(), nullptr);
        return last.get() ? std::to_string(last->GetID()) : "0";
    }
    ZVStatus RunAnswered(const std::string& text, std::vector<std::string> answers) {
        ZVMLInterpreter::Options options;
        options.answers = std::move(answers);
        return Run(text, options);
    }
    std::vector<ZVEntity*> Entities() {
        std::vector<ZVEntity*> all;
        for (ZVDatabaseIterator it(doc.GetDatabase()); it.valid(); ++it) all.push_back(it.second());
        return all;
    }
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        for (ZVEntity* e : Entities())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    ZVCoord Point(const std::string& name) {
        double v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ZVMLVars::GetValue(name, k, v[k], &doc), 0) << name;
        return ZVCoord(v[0], v[1], v[2]);
    }
    static ZVCoord At(const ZVEntity& e, double t) {
        ZVCoord p;
        EXPECT_EQ(e.Evaluate(false, false, 1, t, nullptr, &p), 0);
        return p;
    }
};

// What the entity prompt records for a pick under the name h (answered by ID at replay).
std::string GetEnt(const std::string& h) {
    return "CLEAR " + h + ", " + h + "s, " + h + "p, " + h + "i\nHENTITY " + h + "\nINT " + h + "s\nDOUBLE " +
           h + "p\nHDRAWINST " + h + "i\nGETENT \"Pick\", " + h + ", " + h +
           "i, 0, 0, 1, 0, 1\n\nif (@error != 0)\n" + "    exit\n\n" + h + "s = @selsnum\n" + h +
           "p = @selpval\n";
}

// What the position prompt records for a position under the name v.
std::string Pos(const std::string& v, double x, double y, double z) {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "CLEAR x%s, y%s, z%s\nDOUBLE x%s, y%s, z%s\n// Position\nx%s = %.10f\ny%s = %.10f\nz%s = %.10f\n\n",
        v.c_str(), v.c_str(), v.c_str(), v.c_str(), v.c_str(), v.c_str(), v.c_str(), x, v.c_str(), y,
        v.c_str(), z);
    return text;
}

// The text of the parallel line through a position, as the command writes it after each line.
const char* const kParallelPoint =
    "CLEAR matProj, matWorld, Start, End\nINT matProj, matWorld\nDOUBLE Start[0], End[0]\nARRAY "
    "Start[3]\nARRAY "
    "End[3]\nGETPROJECTIONMATRIX matProj\nBUILDWORLDMATRIX hLine, hLinei, matWorld\nENDPOINTS hLine, hLinei, "
    "Start, End\nPROJECT Start, matProj\nPROJECT End, matProj\n\nCLEAR Point, NearPoint, dDist\nDOUBLE "
    "Point[0], "
    "NearPoint[0], dDist\nARRAY Point[3] = { x1, y1, z1 }\nARRAY NearPoint[3]\nNEARPOINT hLine, hLinei, "
    "Point, 0, "
    "NearPoint, , , dDist, 1, 1, matProj, matWorld\n\nPoint[0] = Point[0] - NearPoint[0]\nPoint[1] = "
    "Point[1] - "
    "NearPoint[1]\nPoint[2] = Point[2] - NearPoint[2]\nStart[0] = Start[0] + Point[0]\nStart[1] = Start[1] + "
    "Point[1]\nStart[2] = Start[2] + Point[2]\nEnd[0] = End[0] + Point[0]\nEnd[1] = End[1] + "
    "Point[1]\nEnd[2] = "
    "End[2] + Point[2]\nCLEAR dExtend\nDOUBLE dExtend = 0.0\nGET LIMIT, dExtend\nif(dExtend != 0)\n    "
    "EXTENDLINE "
    "Start, End\nLINE Start[0], Start[1], Start[2], End[0], End[1], End[2]\n\nCLEAR hLine, hLinei, hLines, "
    "hLinep, x1, y1, z1\nCLEAR matProj, matWorld, Start, End, Point, NearPoint, dDist, dExtend\n";

// The text of the parallel line at a distance, with its label and side filled in.
std::string ParallelDist(char side) {
    std::string text =
        "CLEAR matWorld, Pick, Start, End\nINT matWorld\nBUILDWORLDMATRIX hLine, hLinei, matWorld\n\nDOUBLE "
        "Pick[0], Start[0], End[0]\nARRAY Pick[3]\nARRAY Start[3]\nARRAY End[3]\nEVALUATEENT hLine, hLinei, "
        "0, 0, "
        "0, hLines, hLinep, matWorld, Pick\nENDPOINTS hLine, hLinei, Start, End\n\nCLEAR vecZ, vecLine, "
        "vecSide\nDOUBLE vecZ[0], vecLine[0], vecSide[0]\nARRAY vecZ[3] = { 0.0, 0.0, 1.0 }\nVECTORMULTIPLY "
        "0, "
        "vecZ\nARRAY vecLine[3] = { End[0] - Start[0], \\\n                     End[1] - Start[1], \\\n      "
        "     "
        "          End[2] - Start[2] }\nARRAY vecSide[3]\nCROSSPROD vecSide, vecZ, vecLine\n\nCLEAR "
        "dMag\nDOUBLE "
        "dMag\ndMag = sqrt(vecSide[0] * vecSide[0] + vecSide[1] * vecSide[1] + vecSide[2] * "
        "vecSide[2])\n\nCLEAR "
        "d3D\nDOUBLE d3D\nGET CONST_3D, d3D\nIF(1 == d3D)\n    GOTO LineParallelDist1\nPROJECT Start, "
        "0\nPROJECT "
        "End, 0\n\n:LineParallelDist1\nvecSide[0] = vecSide[0] * (@dDist / dMag)\nvecSide[1] = vecSide[1] * "
        "(@dDist / dMag)\nvecSide[2] = vecSide[2] * (@dDist / dMag)\n\nStart[0] = Start[0] + "
        "vecSide[0]\nStart[1] "
        "= Start[1] + vecSide[1]\nStart[2] = Start[2] + vecSide[2]\nEnd[0]   = End[0]   + vecSide[0]\nEnd[1] "
        "  = "
        "End[1]   + vecSide[1]\nEnd[2]   = End[2]   + vecSide[2]\nCLEAR dExtend\nDOUBLE dExtend = 0.0\nGET "
        "LIMIT, "
        "dExtend\nif(dExtend != 0)\n    EXTENDLINE Start, End\nLINE Start[0], Start[1], Start[2], End[0], "
        "End[1], "
        "End[2]\n\n";
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) text[at] = side;
    return text;
}

// The text of the points at equal distances along a curve, labels filled in, "==" in its test.
const char* const kPointsAlong =
    "\n// Get the arcs matrix to use for the point\nCLEAR adMat\nDOUBLE adMat[0]\nARRAY adMat[12]\n  "
    "adMat[0]  = "
    "@matrix[0]\n  adMat[1]  = @matrix[1]\n  adMat[2]  = @matrix[2]\n  adMat[3]  = @matrix[3]\n  adMat[4]  = "
    "@matrix[4]\n  adMat[5]  = @matrix[5]\n  adMat[6]  = @matrix[6]\n  adMat[7]  = @matrix[7]\n  adMat[8]  = "
    "@matrix[8]\n  adMat[9]  = @matrix[9]\n  adMat[10] = @matrix[10]\n  adMat[11] = @matrix[11]\nMATRIXA 9, "
    "adMat\n\n// Determine which end of the entity to start from\nCLEAR nSegments, nStartSeg, nEndSeg, "
    "nClosed, "
    "dStartParam, dEndParam\nINT nSegments, nStartSeg, nEndSeg, nClosed\nDOUBLE dStartParam, "
    "dEndParam\n\nEntInfo "
    "Entity, nSegments, nStartSeg, dStartParam, nEndSeg, dEndParam, nClosed\nIF(@error != 0)\n    exit\n\n// "
    "If "
    "not in the first segment, the start parameter is 0\nIF(Entitys != nStartSeg)\n    dStartParam = "
    "0.0\n\n// If "
    "not in the last segment, the end parameter is 1\nIF(Entitys != nEndSeg)\n    dEndParam = 1.0\n\nCLEAR "
    "nStart, dNearParam, dToStart, dToEnd\nINT nStart\nDOUBLE dNearParam, dToStart, dToEnd\ndToStart = "
    "Entityp - "
    "dStartParam\ndToEnd = dEndParam - Entityp\nIF(dToStart < dToEnd)\n    GOTO PointNumber1\nnStart = "
    "0\ndNearParam = dEndParam\nGOTO PointNumber2\n\n:PointNumber1\nnStart = 1\ndNearParam = "
    "dStartParam\n\n:PointNumber2\n\nCLEAR dLength\nDOUBLE dLength\nENTLENGTH Entity, dLength\n\nCLEAR "
    "d\nDOUBLE d = 0\nGOTO PointNumber4\n\n:PointNumber3\nCLEAR dCurDist, adPoint\nDOUBLE dCurDist = "
    "-d\nIF(nStart == 1)\n    dCurDist = d\n\nDOUBLE adPoint[0]\nARRAY adPoint[3]\nALONGENT Entity, "
    ",dCurDist, "
    "adPoint\nIF(@error != 0)\n    GOTO PointNumber5\n\nd = d + dDist\n\nPOINT adPoint[0], adPoint[1], "
    "adPoint[2], "
    "9\n\n:PointNumber4\nIF(d <= dLength)\n    GOTO PointNumber3\n\n:PointNumber5\n\n";

// The parallel line through a position replays onto the picked line's parallel through it.
TEST_F(ZVMLInterpreterGeometryTest, TheParallelThroughAPositionReplays) {
    const std::string id = Build("LINE 0, 0, 0, 10, 0, 0\n");
    ASSERT_TRUE(RunAnswered(GetEnt("hLine") + Pos("1", 3, 5, 0) + kParallelPoint, {id + ", 1, 0.3"}).ok())
        << interp->ErrorReason();
    const std::vector<ZVLine*> lines = All<ZVLine>();
    ASSERT_EQ(lines.size(), 2u);
    ExpectNear(lines[1]->GetStart(), {0, 5, 0}, kTol);
    ExpectNear(lines[1]->GetEnd(), {10, 5, 0}, kTol);
    EXPECT_FALSE(Exists("hLine"));  // the text clears what it used
}

// The parallel at a distance goes to the side the command recorded, in the construction plane.
TEST_F(ZVMLInterpreterGeometryTest, TheParallelAtADistanceReplaysOnItsSide) {
    const std::string id = Build("LINE 0, 0, 0, 10, 0, 0\n");
    const std::string distance = "CLEAR dDist\nDOUBLE dDist\ndDist = 2\n\n";
    for (const char side : {'+', '-'}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(RunAnswered(distance + GetEnt("hLine") + ParallelDist(side), {id + ", 1, 0.5"}).ok())
            << interp->ErrorReason();
        const ZVLine* built = All<ZVLine>().back();
        const double y = side == '+' ? 2 : -2;
        ExpectNear(built->GetStart(), {0, y, 0}, kTol);
        ExpectNear(built->GetEnd(), {10, y, 0}, kTol);
    }
}

// The points along a curve are found in the curve's own frame (ALONGENT) and placed by its matrix
// (POINT ..., 9): on an arc away from the origin they land on the arc, from the end nearer the pick.
TEST_F(ZVMLInterpreterGeometryTest, PointsAlongAnArcLandOnTheArcFromTheNearerEnd) {
    const std::string id = Build("ARC 10, 10, 0, 5, 0, 90\n");
    const double quarter = 5 * ZVMath::PI0_5;  // 7.85...
    struct Case {
        const char* what;
        const char* param;
        ZVCoord first;
    };
    const Case cases[] = {{"picked near the start", "0.2", {15, 10, 0}},
                          {"picked near the end", "0.8", {10, 15, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = All<ZVPoint>().size();
        ASSERT_TRUE(RunAnswered("CLEAR dDist\nDOUBLE dDist\ndDist = 2\n\n" + GetEnt("Entity") + kPointsAlong,
                                {id + ", 1, " + c.param})
                        .ok())
            << interp->ErrorReason();
        const std::vector<ZVPoint*> points = All<ZVPoint>();
        ASSERT_EQ(points.size() - before, static_cast<std::size_t>(std::floor(quarter / 2)) + 1);
        ExpectNear(points[before]->GetWorldCoord(), c.first, kTol);
        for (std::size_t k = before; k < points.size(); ++k) {
            const ZVCoord p = points[k]->GetWorldCoord();
            EXPECT_NEAR((p - ZVCoord(10, 10, 0)).Magnitude(), 5, kTol);
        }
    }
}

// The tangent arc replays from the picked end toward the position, on either side of the tangent.
TEST_F(ZVMLInterpreterGeometryTest, TheTangentArcReplaysOnBothSidesOfTheTangent) {
    const std::string id = Build("LINE 0, 0, 0, 10, 0, 0\n");
    const char* const arcText =
        "CLEAR dRad, dSAng, dEAng, nCirMat\nDOUBLE dRad, dSAng, dEAng\nINT nCirMat\nARCTANPOINT Entity, "
        "Entitys, "
        "Entityp, Entityi, xEnd, yEnd, zEnd, 1, dRad, dSAng, dEAng, nCirMat\nARC 0.0, 0.0, 0.0, dRad, dSAng, "
        "dEAng, "
        "nCirMat\n\n";
    for (const double y : {2.0, -2.0}) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(RunAnswered(GetEnt("Entity") + Pos("End", 12, y, 0) + arcText, {id + ", 1, 0.9"}).ok())
            << interp->ErrorReason();
        const ZVArc* arc = All<ZVArc>().back();
        EXPECT_NEAR(arc->GetRadius(), 2, kTol);
        ExpectNear(arc->GetWorldCenter(), {10, y, 0}, kTol);
        ExpectNear(At(*arc, 0), {10, 0, 0}, kTol);
        ExpectNear(At(*arc, 1), {12, y, 0}, kTol);
        ZVCoord d;
        ASSERT_EQ(arc->Evaluate(false, false, 1, 0, nullptr, nullptr, &d), 0);
        EXPECT_GT(d.x(), 0);  // leaves along the line
        EXPECT_NEAR(d.y(), 0, kTol);
    }
    // The position on the tangent line has no arc: the run stops there with the reason.
    const std::size_t arcs = All<ZVArc>().size();
    const ZVStatus run = RunAnswered(GetEnt("Entity") + Pos("End", 15, 0, 0) + arcText, {id + ", 1, 0.9"});
    ASSERT_FALSE(run.ok());
    EXPECT_NE(interp->ErrorReason().find("3116"), std::string::npos) << interp->ErrorReason();
    EXPECT_EQ(All<ZVArc>().size(), arcs);
}

// The three-point arc and circle replay through the three positions; collinear ones leave @error
// set and the recorded test ends the run without an arc.
TEST_F(ZVMLInterpreterGeometryTest, TheThreePointArcPassesThroughItsPoints) {
    const std::string positions = Pos("P1", 0, 0, 0) + Pos("P2", 1, 1, 0) + Pos("P3", 2, 0, 0);
    ASSERT_TRUE(
        Run(positions +
            "CLEAR dStartAng, dEndAng, dRadius, nCirMat\nDOUBLE dStartAng, dEndAng, dRadius\nINT "
            "nCirMat\nARCTHREEPOINTS xP1, yP1, zP1, xP2, yP2, zP2, xP3, yP3, zP3, dRadius, dStartAng, "
            "dEndAng, nCirMat\nif(@error != 0)\n    exit\nARC 0, 0, 0, dRadius, dStartAng, dEndAng, "
            "nCirMat\n\n")
            .ok())
        << interp->ErrorReason();
    // Clockwise seen from the construction plane: laid in the plane counter-clockwise over the
    // same points, from the third to the first, as the command lays it.
    const ZVArc* arc = All<ZVArc>().back();
    EXPECT_NEAR(arc->GetRadius(), 1, kTol);
    ExpectNear(At(*arc, 0), {2, 0, 0}, kTol);
    ExpectNear(At(*arc, 0.5), {1, 1, 0}, kTol);
    ExpectNear(At(*arc, 1), {0, 0, 0}, kTol);

    ASSERT_TRUE(
        Run(Pos("P1", 0, 0, 0) + Pos("P2", 1, 0, 0) + Pos("P3", 2, 0, 0) +
            "CLEAR dRadius, nCirMat\nDOUBLE dRadius\nINT nCirMat\nARCTHREEPOINTS xP1, yP1, zP1, xP2, yP2, "
            "zP2, xP3, yP3, zP3, dRadius, , , nCirMat\nif(@error != 0)\n    exit\nCIRCLE 0, 0, 0, dRadius, "
            "nCirMat\n")
            .ok())
        << interp->ErrorReason();
    EXPECT_EQ(All<ZVArc>().size(), 1u);
    EXPECT_NE(Number("@error"), 0);
}

// The two centres of an arc of a radius between two points: the first right of the chord.
TEST_F(ZVMLInterpreterGeometryTest, TwoCentresOfARadiusBetweenTwoPoints) {
    ASSERT_TRUE(
        Run("DOUBLE c1[0], c2[0]\nARRAY c1[3]\nARRAY c2[3]\nArcFrom2PntRad 0, 0, 1, 2, 0, 7, 2, c1, c2\n")
            .ok())
        << interp->ErrorReason();
    ExpectNear(Point("c1"), {1, -std::sqrt(3.0), 1}, kTol);
    ExpectNear(Point("c2"), {1, std::sqrt(3.0), 1}, kTol);
    const ZVStatus far =
        Run("DOUBLE c1[0], c2[0]\nARRAY c1[3]\nARRAY c2[3]\nARCFROM2PNTRAD 0, 0, 0, 5, 0, 0, 2, c1, c2\n");
    ASSERT_FALSE(far.ok());
    EXPECT_EQ(interp->ErrorLine(), 4);
}

// The tangent line from a position to a circle, and the circles tangent to two and three lines.
TEST_F(ZVMLInterpreterGeometryTest, TangentLineAndTangentCirclesReplay) {
    const std::string circle = Build("CIRCLE 0, 0, 0, 1\n");
    ASSERT_TRUE(
        RunAnswered(GetEnt("hEnt1") + Pos("Pnt", 2, 0, 0) +
                        "CLEAR dCurParam, point1, point2, nSeg2, dParam2\nINT nSeg2\nDOUBLE dParam2, "
                        "dCurParam\nDOUBLE point1[0], point2[0]\nnSeg2 = 1\ndParam2 = 0.0\ndCurParam = "
                        "hEnt1p\nARRAY point1[3]\nEVALUATEENT hEnt1, hEnt1i, 0, 0, 0, hEnt1s, hEnt1p, "
                        ",point1\nARRAY point2[3] = { xPnt, yPnt, zPnt }\nLINETANPERP 1, hEnt1, hEnt1i, "
                        "hEnt1s, dCurParam, point1, 0, , , nSeg2, dParam2, point2\n",
                    {circle + ", 1, 0.2"})
            .ok())
        << interp->ErrorReason();
    const ZVCoord touch = Point("point1");
    EXPECT_NEAR(touch.Magnitude(), 1, 1e-7);
    EXPECT_NEAR((ZVCoord(2, 0, 0) - touch).Dot(touch), 0, 1e-7);

    const std::string a = Build("LINE 0, 0, 0, 4, 0, 0\n");
    const std::string b = Build("LINE 0, 0, 0, 0, 3, 0\n");
    const std::string c = Build("LINE 4, 0, 0, 0, 3, 0\n");
    ASSERT_TRUE(
        RunAnswered(GetEnt("Ent1") + GetEnt("Ent2") +
                        "CLEAR rad\nDOUBLE rad = 1\nCLEAR n3D\nDOUBLE n3D\nGET CONST_3D, n3D\n\nCLEAR "
                        "nCirMat\nINT nCirMat\nCIRCLE2TANPOINTRAD n3D, rad, Ent1, Ent2, Ent1s, Ent1p, , "
                        "Ent2s, Ent2p, , nCirMat, Ent1i, Ent2i\n\nCIRCLE 0,0,0, rad, nCirMat\n\n",
                    {a + ", 1, 0.5", b + ", 1, 0.5"})
            .ok())
        << interp->ErrorReason();
    ExpectNear(All<ZVArc>().back()->GetWorldCenter(), {1, 1, 0}, 1e-7);

    ASSERT_TRUE(
        RunAnswered(GetEnt("Ent1") + GetEnt("Ent2") + GetEnt("Ent3") +
                        "CLEAR pt1, ctr, rad\nDOUBLE pt1[0], ctr[0], rad\nARRAY pt1[3]\nARRAY "
                        "ctr[3]\nCIRCLE3TANPT Ent1, Ent2, Ent3, Ent1s, Ent1p, pt1, Ent2s, Ent2p, , Ent3s, "
                        "Ent3p, , ctr, Ent1i, Ent2i, Ent3i\nDISTANCE rad, pt1[0], pt1[1], pt1[2], ctr[0], "
                        "ctr[1], ctr[2]\n\nCIRCLE ctr[0], ctr[1], ctr[2], rad\n\n",
                    {a + ", 1, 0.5", b + ", 1, 0.5", c + ", 1, 0.5"})
            .ok())
        << interp->ErrorReason();
    const ZVArc* incircle = All<ZVArc>().back();
    ExpectNear(incircle->GetWorldCenter(), {1, 1, 0}, 1e-7);
    EXPECT_NEAR(incircle->GetRadius(), 1, 1e-7);
}

// The point and vector statements, in a construction plane turned away from the world.
TEST_F(ZVMLInterpreterGeometryTest, PointAndVectorStatementsWorkInTheConstructionPlane) {
    ZVMatrix front;
    front.SetStandardView(2);
    front.TranslateLocal(0, 0, 4);
    ZVStore& store = doc.GetGDoc();
    doc.SetActiveCPlane(store.create<ZVCPlane>(nullptr, "Work", store.create<ZVPlane>(front)));
    ZVMatrix plane;
    ASSERT_EQ(doc.GetActiveCPlaneMatrix(plane), 0);
    ASSERT_TRUE(Run("DOUBLE n[0], p[0], q[0], c[0], r[0]\nARRAY n[3] = { 0, 0, 1 }\nVECTORMULTIPLY 0, n\n"
                    "ARRAY p[3] = { 1, 2, 3 }\nPROJECT p, 0\nARRAY q[3] = { 1, 2, 0 }\nCPLANETOWORLD q\n"
                    "ARRAY c[3] = { 1, 0, 0 }\nARRAY r[3] = { 0, 1, 0 }\nCROSSPROD r, c, r\n"
                    "DOUBLE v[0]\nARRAY v[3] = { 1, 0, 5 }\nROTATE2DAXIS 90, v\n"
                    "DOUBLE x = 2, y = 1, z = 7\nROTATE2DAXISOFFSET 180, x, y, z, 1, 1, 0\n"
                    "DOUBLE a, d\nATAN3 a, -1, 0\nDISTANCE d, 0, 0, 0, 3, 4, 0\nINT none\nnone = -1\n"
                    "DOUBLE w[0]\nARRAY w[3] = { 1, 2, 3 }\nPROJECT w, none\n")
                    .ok())
        << interp->ErrorReason();
    ZVCoord normal(0, 0, 1);
    plane.VectorMultiply(normal);
    ExpectNear(Point("n"), normal, kTol);
    ZVCoord onPlane = Point("p");
    plane.Divide(onPlane);
    EXPECT_NEAR(onPlane.z(), 0, kTol);
    ZVCoord back(1, 2, 0);
    plane.Multiply(back);
    ExpectNear(Point("q"), back, kTol);
    ExpectNear(Point("r"), {0, 0, 1}, kTol);
    ExpectNear(Point("v"), {0, 1, 5}, kTol);
    EXPECT_NEAR(Number("x"), 0, kTol);
    EXPECT_NEAR(Number("y"), 1, kTol);
    EXPECT_NEAR(Number("z"), 7, kTol);
    EXPECT_NEAR(Number("a"), 270, kTol);
    EXPECT_NEAR(Number("d"), 5, kTol);
    ExpectNear(Point("w"), {1, 2, 3}, 0.0);  // -1: no projection
}

// ENTINFO, ENTLENGTH and EVALUATEENT with its derivative; a position off the curve sets @error.
TEST_F(ZVMLInterpreterGeometryTest, EntityQueriesAnswerAndTellTheirFailures) {
    Build(
        "DOUBLE pts[0]\nARRAY pts[12] = { 0, 0, 0, 3, 0, 0, 3, 4, 0, 0, 4, 0 }\nPOLYLINE 4, pts, 1\n"
        "CLEAR h\nHENTITY h\nLASTENT h\n");
    ASSERT_TRUE(
        Run("INT n, s1, s2, cl\nDOUBLE t1, t2, len\nENTINFO h, n, s1, t1, s2, t2, cl\nENTLENGTH h, len\n"
            "DOUBLE p[0], d[0]\nARRAY p[3]\nARRAY d[3]\nEVALUATEENT h, , 0, 0, 0, 2, 0.5, 1, p, d\n"
            "INT e1 = @error\nEVALUATEENT h, , 0, 0, 0, 7, 0.5, 1, p, d\nINT e2 = @error\n")
            .ok())
        << interp->ErrorReason();
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("s1"), 1);
    EXPECT_EQ(Number("t1"), 0);
    EXPECT_EQ(Number("s2"), 3);
    EXPECT_EQ(Number("t2"), 1);
    EXPECT_EQ(Number("cl"), 0);
    EXPECT_NEAR(Number("len"), 10, kTol);
    ExpectNear(Point("p"), {3, 2, 0}, kTol);  // kept from the first, good evaluation
    EXPECT_GT(Point("d").y(), 0);
    EXPECT_EQ(Number("e1"), 0);
    EXPECT_NE(Number("e2"), 0);
}

// GET reads back what SET writes, in SET's coding; GET LIMIT is the line-extension switch.
TEST_F(ZVMLInterpreterGeometryTest, GetReadsTheSettingsAsSetWritesThem) {
    ZVWinApp::EnableLineExtend(true);
    ASSERT_TRUE(Run("SET COLOR, 5\nSET CONST_3D, 1\nSET DEPTH, 2.5\nDOUBLE c, k, dep, lim\nGET COLOR, c\n"
                    "GET CONST_3D, k\nGET depth, dep\nGET LIMIT, lim\nDOUBLE g[0]\nARRAY g[4]\n"
                    "SET GRIDINC, 1, 2, 3, 4\nGET GRIDINC, g[0], g[1], g[2], g[3]\n")
                    .ok())
        << interp->ErrorReason();
    EXPECT_EQ(Number("c"), 5);
    EXPECT_EQ(Number("k"), 1);
    EXPECT_EQ(Number("dep"), 2.5);
    EXPECT_EQ(Number("lim"), 1);
    double g = 0;
    EXPECT_EQ(ZVMLVars::GetValue("g", 3, g, &doc), 0);
    EXPECT_EQ(g, 4);
    ZVWinApp::EnableLineExtend(false);
    ASSERT_TRUE(Run("DOUBLE lim = 5\nGET LIMIT, lim\n").ok());
    EXPECT_EQ(Number("lim"), 0);
}

// UNDO and REDO take back and bring again the part's states, one when bare; the statements since
// the last NOTESTATE count as a state first.
TEST_F(ZVMLInterpreterGeometryTest, UndoAndRedoStepThroughTheRunsStates) {
    doc.PurgeUndo(true);
    struct Case {
        const char* what;
        const char* text;
        std::size_t lines;
    };
    const Case cases[] = {
        {"bare UNDO after a state", "LINE 0,0,0,1,0,0\nNOTESTATE\nLINE 0,0,0,2,0,0\nNOTESTATE\nUNDO\n", 1},
        {"the open statements are a state", "LINE 0,0,0,1,0,0\nNOTESTATE\nLINE 0,0,0,2,0,0\nUNDO 1\n", 1},
        {"UNDO 2 then REDO", "LINE 0,0,0,1,0,0\nNOTESTATE\nLINE 0,0,0,2,0,0\nNOTESTATE\nUNDO 2\nREDO\n", 1},
        {"more than there are", "LINE 0,0,0,1,0,0\nNOTESTATE\nUNDO 5\nREDO 5\nLINE 0,0,0,3,0,0\n", 2},
        {"the candidate arc of the radius command", "ARC 0,0,0,1,0,90\nNOTESTATE\nIF(1 == 1)\n    UNDO\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (doc.Undo()) {
        }
        doc.PurgeUndo(true);
        const std::size_t before = Entities().size();
        ASSERT_TRUE(Run(c.text).ok()) << interp->ErrorReason();
        EXPECT_EQ(Entities().size() - before, c.lines);
    }
}

// A wrong argument, or a handle that leads to no entity, stops the run at its line with the reason,
// and the part keeps what the statements before it built.
TEST_F(ZVMLInterpreterGeometryTest, WrongStatementsStopTheRunAtTheirLine) {
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
    };
    const Case cases[] = {
        {"no entity picked", "ENDPOINTS hNone, , S, E", "refers to no entity"},
        {"not a handle", "ENDPOINTS S, , S, E", "is not an HENTITY"},
        {"a point of two values", "DOUBLE two[0]\nARRAY two[2]\nCROSSPROD S, two, E", "a point needs 3"},
        {"an unknown matrix handle", "PROJECT S, 12345", "no matrix handle"},
        {"a fraction as a handle", "PROJECT S, 0.5", "whole number"},
        {"too few arguments", "DISTANCE d, 1, 2", "needs 7 arguments"},
        {"an unknown setting", "GET NOSUCH, d", "unknown setting NOSUCH"},
        {"an undo count of 0", "UNDO 0", "a count of states"},
        {"a trim that keeps neither side", "TRIMENT hLine, , 1, 0.5, 2", "0 (keep the start)"},
        {"a frame code of no matrix", "LINE 0, 0, 0, 1, 1, 1, 42", "42 is no matrix handle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = Entities().size();
        const std::string text = std::string(
                                     "LINE 0, 0, 0, 5, 0, 0\nCLEAR hNone, hLine\nHENTITY hNone, hLine\n"
                                     "LASTENT hLine\nDOUBLE S[0], E[0], d\nARRAY S[3]\nARRAY E[3]\n") +
                                 c.statement + "\nLINE 0, 0, 0, 6, 0, 0\n";
        const ZVStatus run = Run(text);
        ASSERT_FALSE(run.ok());
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
        EXPECT_GE(interp->ErrorLine(), 8);
        EXPECT_NE(run.error().message.find("test.zvm:"), std::string::npos);
        EXPECT_EQ(Entities().size() - before, 1u);  // the first line, not the last
    }
}

// TRIMENT cuts the entity at the position and keeps the side it names; undo brings it whole.
TEST_F(ZVMLInterpreterGeometryTest, TrimEntKeepsTheNamedSide) {
    doc.PurgeUndo(true);
    Build("LINE 0, 0, 0, 10, 0, 0\nCLEAR h\nHENTITY h\nLASTENT h\nNOTESTATE\n");
    const ZVLine* line = All<ZVLine>().front();
    ASSERT_TRUE(Run("TRIMENT h, , 1, 0.3, 1\n").ok()) << interp->ErrorReason();
    ExpectNear(line->GetStart(), {3, 0, 0}, kTol);
    ExpectNear(line->GetEnd(), {10, 0, 0}, kTol);
    ASSERT_TRUE(Run("TRIMENT h, , 1, 0.5, 0\n").ok()) << interp->ErrorReason();
    ExpectNear(line->GetStart(), {3, 0, 0}, kTol);
    ExpectNear(line->GetEnd(), {6.5, 0, 0}, kTol);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    ExpectNear(line->GetStart(), {0, 0, 0}, kTol);
    ExpectNear(line->GetEnd(), {10, 0, 0}, kTol);
}

// EXTENDLINE without a view leaves its points, as the line commands do.
TEST_F(ZVMLInterpreterGeometryTest, ExtendLineWithoutAViewLeavesThePoints) {
    ASSERT_TRUE(
        Run("DOUBLE a[0], b[0]\nARRAY a[3] = { 1, 2, 3 }\nARRAY b[3] = { 4, 5, 6 }\nEXTENDLINE a, b\n").ok())
        << interp->ErrorReason();
    ExpectNear(Point("a"), {1, 2, 3}, 0.0);
    ExpectNear(Point("b"), {4, 5, 6}, 0.0);
}

}  // namespace
