// Which parts of a hole's outline are seen, decided without either hidden-line computation: from points
// along the outline a sight line is cast towards the viewer against the plate itself; a point is hidden
// when the line meets a face of the plate beyond a small distance (it ends outside the plate, so it has
// then passed through material). Both the job's lines and the kernel's own hidden-line
// removal, run in model coordinates, are held against that.
//
// The plate is 200 x 200 x 20 with 100 holes of radius 4 on a 20 mm grid, seen along (1, 1, 1). Each hole's
// outline is two of its wall's upright lines, where the wall turns from facing the viewer to facing away;
// the sight line from such a line runs along the plane tangent to the wall, outside the hole, so through
// the plate up to its top: the outline is hidden but for its top end.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ZVModellerTestSupport.h"
#include "modeller/display/ZVHiddenLines.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

const double s2 = std::sqrt(0.5), s3 = std::sqrt(1.0 / 3.0), s6 = std::sqrt(1.0 / 6.0);
// Model into view coordinates (row vectors): the view's x along (-1, 1, 0), its z, towards the viewer,
// along (1, 1, 1).
const double kView[4][4] = {{-s2, -s6, s3, 0}, {s2, -s6, s3, 0}, {0, 2 * s6, s3, 0}, {0, 0, 0, 1}};
constexpr double kRadius = 4.0, kDepth = 20.0;

gp_Pnt ToModel(const gp_Pnt& v) {
    double m[3];
    for (int i = 0; i < 3; ++i) m[i] = v.X() * kView[i][0] + v.Y() * kView[i][1] + v.Z() * kView[i][2];
    return {m[0], m[1], m[2]};
}

ZVModellerShape Plate() {
    std::vector<ZVModellerShape> profiles;
    profiles.push_back(*ZVModellerWires::Make({{0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}, {0, 0, 0}}));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            profiles.push_back(*ZVModellerEdgeMaker::Ellipse({10.0 + 20 * i, 10.0 + 20 * j, 0}, {0, 0, 1},
                                                             {kRadius, 0, 0}, 1.0, 0.0, 0.0));
    auto plate = ZVModellerPrimitives::Prism(profiles, {0, 0, kDepth});
    EXPECT_TRUE(plate.ok());
    return plate.ok() ? *plate : ZVModellerShape();
}

// The sight lines against the plate.
class SightLines {
public:
    explicit SightLines(const TopoDS_Shape& plate) { faces_.Load(plate, 1e-7); }

    // Whether the point (on the plate's boundary) is hidden from the viewer.
    bool Hidden(const gp_Pnt& p) {
        const gp_Dir up(s3, s3, s3);
        faces_.Perform(gp_Lin(p, up), 0.0, 1e4);
        if (!faces_.IsDone()) {
            ADD_FAILURE() << "the sight line could not be cast";
            return false;
        }
        // The line ends outside the plate, so a face met beyond the point means it passed through
        // material: into the plate or out of it.
        for (int i = 1; i <= faces_.NbPnt(); ++i)
            if (faces_.WParameter(i) > kBeyond) return true;
        return false;
    }

private:
    static constexpr double kBeyond = 1e-4;
    IntCurvesFace_ShapeIntersector faces_;
};

// Points inside an edge, away from its ends.
std::vector<gp_Pnt> Inside(const TopoDS_Edge& edge) {
    BRepAdaptor_Curve c(edge);
    std::vector<gp_Pnt> points;
    for (const double f : {0.1, 0.3, 0.5, 0.7, 0.9})
        points.push_back(c.Value(c.FirstParameter() + f * (c.LastParameter() - c.FirstParameter())));
    return points;
}

// The hole outlines, the kernel's way: HLRBRep_HLRToShape's outline compounds from the kernel's removal
// in model coordinates. Its edges lie in the view plane (x, y), so each sample is lifted onto the upright
// wall line it shows: a hole's outline lines stand at its centre ± 4 (cos 135°, sin 135°).
struct Lifted {
    bool found = false;
    double x = 0, y = 0;  // the upright line's place
    gp_Pnt At(double v) const { return {x, y, (v + s6 * (x + y)) / (2 * s6)}; }
};
// The outline lines of diagonal neighbours (20 mm apart along (1, 1)) fall on one line of the view and
// meet end to end there: a point is lifted onto the line on which it lies strictly between the ends.
Lifted OntoOutline(double u, double v) {
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (const double side : {1.0, -1.0}) {
                Lifted line{true, 10.0 + 20 * i - side * kRadius * s2, 10.0 + 20 * j + side * kRadius * s2};
                if (std::abs(-s2 * line.x + s2 * line.y - u) > 1e-4) continue;  // not this line's x in the view
                const double z = line.At(v).Z();
                if (z > 1e-4 && z < kDepth - 1e-4) return line;
            }
    return {};
}

double Length(const TopoDS_Edge& edge) {
    BRepAdaptor_Curve c(edge);
    return c.Value(c.FirstParameter()).Distance(c.Value(c.LastParameter()));
}

}  // namespace

// The job's outline lines of the holes (the lines whose source is a hole's wall) agree with the sight
// lines, seen and hidden alike. Where the kernel's removal in model coordinates calls a part of an outline
// seen that the job calls hidden, the sight lines side with the job: every point inside that part is
// hidden behind the plate.
TEST(ZVHiddenLinesTruthTest, TheHoleOutlinesAreSeenOrHiddenAsTheSightLinesSay) {
    const ZVModellerShape plate = Plate();
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(plate);
    ASSERT_FALSE(shape.IsNull());
    SightLines sight(shape);
    // The sight lines themselves, at points whose answer is plain: the top is seen, the bottom hidden; the
    // wall of the first hole that faces the viewer is seen near the top (the line leaves through the
    // hole's mouth) and hidden lower down (it meets the wall across).
    const double c = 10 - kRadius * s2;
    const struct {
        const char* where;
        gp_Pnt point;
        bool hidden;
    } plain[] = {{"top", {100, 100, kDepth}, false},   {"bottom", {100, 100, 0}, true},
                 {"wall, high", {c, c, 18}, false},     {"wall, low", {c, c, 5}, true}};
    for (const auto& p : plain) EXPECT_EQ(sight.Hidden(p.point), p.hidden) << p.where;

    // The job: each face its own source, so that an outline tells its hole wall.
    ZVHiddenLineOptions options;
    options.hiddenLines = true;
    ZVHiddenLineJob job{ZVMatrix(kView), options};
    int whole = 0;
    ZVHiddenLineJob::Body body;
    body.shape = plate;
    body.whole.entity = &whole;
    const int faces = ZVModellerBodyKeys::Count(plate, ZVSubShapeKind::kFace);
    std::vector<int> stand(static_cast<std::size_t>(faces));
    std::vector<bool> wall(static_cast<std::size_t>(faces));
    for (int key = 1; key <= faces; ++key) {
        const auto i = static_cast<std::size_t>(key - 1);
        body.faces.push_back({&stand[i], nullptr});
        BRepAdaptor_Surface surface(
            TopoDS::Face(ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(plate, ZVSubShapeKind::kFace, key))));
        wall[i] = surface.GetType() == GeomAbs_Cylinder;
    }
    ASSERT_TRUE(job.Add(body).ok());
    const ZVModellerResult<std::vector<ZVHiddenLineEdge>> lines = job.RunEdges();
    ASSERT_TRUE(lines.ok()) << lines.outcome().ReportText();

    int seenPieces = 0, hiddenPieces = 0, disagree = 0;
    std::vector<double> seenZ;
    for (const ZVHiddenLineEdge& line : lines.value()) {
        bool isWall = false;
        for (int key = 1; key <= faces; ++key)
            if (line.source.entity == &stand[static_cast<std::size_t>(key - 1)]) isWall = wall[static_cast<std::size_t>(key - 1)];
        if (!isWall) continue;
        // Slivers at the ends of lines make no curve.
        if (Length(TopoDS::Edge(ZVModellerShapeAccess::Shape(line.edge))) <= Resabs()) continue;
        const bool hidden = line.kind == ZVHiddenLineKind::kHidden;
        (hidden ? hiddenPieces : seenPieces) += 1;
        for (const gp_Pnt& v : Inside(TopoDS::Edge(ZVModellerShapeAccess::Shape(line.edge)))) {
            const gp_Pnt p = ToModel(v);
            if (sight.Hidden(p) != hidden) {
                ++disagree;
                ADD_FAILURE() << (hidden ? "hidden" : "seen") << " outline point (" << p.X() << ", " << p.Y()
                              << ", " << p.Z() << ") is not";
            }
            if (!hidden) seenZ.push_back(p.Z());
        }
    }
    EXPECT_EQ(disagree, 0);
    EXPECT_EQ(hiddenPieces, 200) << "both outline lines of every hole";
    EXPECT_EQ(seenPieces, 0) << "no hole shows its outline";

    // The kernel alone, in model coordinates.
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(shape);
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(s3, s3, s3), gp_Dir(-s2, s2, 0))));
    algo->Update();
    algo->Hide();
    HLRBRep_HLRToShape out(algo);
    int kernelSeen = 0, kernelSeenButHidden = 0, kernelHidden = 0;
    for (const bool seen : {true, false}) {
        const TopoDS_Shape compound = seen ? out.OutLineVCompound() : out.OutLineHCompound();
        if (compound.IsNull()) continue;
        for (TopExp_Explorer x(compound, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(x.Current());
            if (Length(edge) <= Resabs()) continue;  // a sliver
            BRepAdaptor_Curve c(edge);
            (seen ? kernelSeen : kernelHidden) += 1;
            int hiddenPoints = 0, points = 0;
            for (const gp_Pnt& q : Inside(edge)) {
                const Lifted lifted = OntoOutline(q.X(), q.Y());
                ASSERT_TRUE(lifted.found) << "a kernel outline point (" << q.X() << ", " << q.Y()
                                          << ") off every hole's outline";
                ++points;
                hiddenPoints += sight.Hidden(lifted.At(q.Y())) ? 1 : 0;
            }
            if (!seen) {
                EXPECT_EQ(hiddenPoints, points) << "the kernel's hidden outline is hidden";
            } else if (hiddenPoints == points) {
                ++kernelSeenButHidden;
                const gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
                const Lifted line = OntoOutline(mid.X(), mid.Y());
                const gp_Pnt a = line.At(c.Value(c.FirstParameter()).Y()), b = line.At(c.Value(c.LastParameter()).Y());
                std::printf("the kernel calls seen an outline line every sight line from which meets the plate: "
                            "(%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)\n",
                            a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z());
            }
        }
    }
    // Every outline piece the kernel calls seen is one the sight lines hide: the job is right where the two
    // differ.
    EXPECT_EQ(kernelSeenButHidden, kernelSeen);
    std::printf("outline pieces: the job %d seen, %d hidden; the kernel %d seen (%d of them hidden by the plate), "
                "%d hidden\n",
                seenPieces, hiddenPieces, kernelSeen, kernelSeenButHidden, kernelHidden);
}
