// A face's loops as the faceter's boundary records: coedges in loop order whose ends share vertex
// ids, seam edges once per side, pole edges without curve, holes as loops, and the record limit.
#include "modeller/facet/FacetBoundaryRecords.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <map>

#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

ZVModellerShape FaceOf(const TopoDS_Shape& shape, GeomAbs_SurfaceType kind, int loops = 1) {
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        int n = 0;
        for (TopExp_Explorer w(x.Current(), TopAbs_WIRE); w.More(); w.Next()) ++n;
        if (BRepAdaptor_Surface(TopoDS::Face(x.Current())).GetType() == kind && n == loops)
            return ZVModellerShapeAccess::Wrap(x.Current());
    }
    return {};
}

}  // namespace

TEST(FacetBoundaryRecords, CoedgesFollowTheirLoopsAndShareTheirVertices) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(10, 20).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(10).Shape();
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(50, 50, 5).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(25, 25, -1), gp::DZ()), 4, 10).Shape())
            .Shape();
    struct Case {
        const char* what;
        ZVModellerShape face;
        int reserved, records, vertices, loops, withoutCurve;
    };
    const Case cases[] = {
        {"a box face", FaceOf(box, GeomAbs_Plane), 0, 4, 4, 1, 0},
        {"a cylinder's side", FaceOf(cylinder, GeomAbs_Cylinder), 4, 8, 2, 1, 0},
        {"a sphere", FaceOf(sphere, GeomAbs_Sphere), 4, 8, 2, 1, 2},
        {"a plate face with a hole", FaceOf(plate, GeomAbs_Plane, 2), 0, 5, 5, 2, 0},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.face.IsNull()) << c.what;
        FacetBoundaryRecords b;
        EXPECT_EQ(b.Build(c.face, c.reserved), c.vertices) << c.what;
        ASSERT_EQ(static_cast<int>(b.Records().size()), c.records) << c.what;
        EXPECT_EQ(b.LoopCount(), c.loops) << c.what;
        int withoutCurve = 0;
        std::map<int, int> starts, ends;
        for (int i = 0; i < c.records; ++i) {
            const FacetBoundaryRecord& r = b.Records()[i];
            if (i < c.reserved) {
                EXPECT_EQ(r.coedge, -1) << c.what;
                EXPECT_TRUE(b.Coedge(i).IsNull()) << c.what;
                continue;
            }
            EXPECT_EQ(r.selfIndex, i) << c.what;
            ++starts[r.startVertex], ++ends[r.firstVertex];
            if (!b.HasCurve(i)) ++withoutCurve;
        }
        EXPECT_EQ(withoutCurve, c.withoutCurve) << c.what;
        // Each vertex starts as many coedges as end at it: the loops are closed chains of ids.
        EXPECT_EQ(starts, ends) << c.what;
        EXPECT_EQ(static_cast<int>(starts.size()), c.vertices) << c.what;
    }
    // The seam is used twice, once each way.
    FacetBoundaryRecords side;
    ASSERT_EQ(side.Build(FaceOf(cylinder, GeomAbs_Cylinder), 0), 2);
    int seams = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j && side.Coedge(i).Reversed().IsSame(side.Coedge(j))) ++seams;
    EXPECT_EQ(seams, 2);
}

TEST(FacetBoundaryRecords, MoreRecordsThanAllowedKeepNone) {
    const ZVModellerShape face = FaceOf(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), GeomAbs_Plane);
    FacetBoundaryRecords b;
    EXPECT_EQ(b.Build(face, 0, 3), -1);
    EXPECT_TRUE(b.Records().empty());
    EXPECT_EQ(b.Build(face, 0, 4), 4);
    EXPECT_EQ(b.Build(ZVModellerShape(), 0), -1);
}
