// Facets shapes with our face faceter and with the kernel's mesher at the same deflection and
// angle, and prints per shape: faces, our results and the flag words tried, fallbacks, triangles
// and the largest deviation of each side (measured at every triangle's edge midpoints and
// centroid). Exit status 0 only when no face fell back and every triangle of ours lies within the
// deflection.
//   zvfacet suite|FILE.brep|FILE.step [--deflection D] [--angle DEGREES] [--obj FOLDER]
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/facet/FacetContext.h"
#include "tools/common/ZVToolCommandLine.h"
#include "tools/common/ZVToolFolder.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Meshes shapes twice, with the program's own face faceter and with Open CASCADE's mesher, and
// turns the comparison into a table and an exit status. main takes its shapes from the built-in
// suite or from a file's solids, then lists each shape's faces in explorer order; that index ties
// together the faces, our outputs and both sides' triangles. Both meshes are reduced to the same
// plain corner lists, so one deviation measurement and one OBJ writer serve both. The sides run
// and are timed one after the other.
constexpr const char* kUsage =
    "usage: zvfacet suite|FILE [--deflection D] [--angle DEGREES] [--obj FOLDER]\n"
    "  Facets the benchmark's suite of shapes, or the solids of a BREP (.brep) or STEP (.step, .stp)\n"
    "  file, with our face faceter and with the kernel's mesher at the same deflection (default\n"
    "  0.01) and angle (default 15 degrees), and prints a table: faces, our results and flag words\n"
    "  tried, fallbacks, triangles, largest deviation and time of each side. --obj writes both\n"
    "  meshes of every shape into FOLDER as OBJ files. Exit status 0 only when no face fell back\n"
    "  and every triangle of ours lies within the deflection.\n";

struct Named {
    std::string name;
    TopoDS_Shape shape;
};

// Bicubic B-spline face, 50 by 50 units, whose poles wave up to 8 units off the plane. Pole and
// knot counts must agree or the Geom_BSplineSurface constructor throws: multiplicities 4 + 2 + 4
// make 10, which is 6 poles plus degree 3 plus 1. The double middle knot leaves the surface only
// once continuously differentiable there.
TopoDS_Face WavyPatch() {
    TColgp_Array2OfPnt poles(1, 6, 1, 6);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), 8 * std::sin(i) * std::cos(1.3 * j));
    TColStd_Array1OfReal knots(1, 3);
    knots(1) = 0, knots(2) = 0.5, knots(3) = 1;
    TColStd_Array1OfInteger mults(1, 3);
    mults(1) = 4, mults(2) = 2, mults(3) = 4;
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

std::vector<Named> Suite() {
    std::vector<Named> out;
    out.push_back({"box", BRepPrimAPI_MakeBox(10, 20, 30).Shape()});
    out.push_back({"cylinder R10 H20", BRepPrimAPI_MakeCylinder(10, 20).Shape()});
    out.push_back({"cone R10 r4 H20", BRepPrimAPI_MakeCone(10, 4, 20).Shape()});
    out.push_back({"sphere R10", BRepPrimAPI_MakeSphere(10).Shape()});
    out.push_back({"torus R10 r3", BRepPrimAPI_MakeTorus(10, 3).Shape()});
    out.push_back({"torus R20 r1", BRepPrimAPI_MakeTorus(20, 1).Shape()});
    out.push_back({"wavy patch 6x6", WavyPatch()});
    {
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
        BRepFilletAPI_MakeFillet fillet(block);
        for (TopExp_Explorer x(block, TopAbs_EDGE); x.More(); x.Next())
            fillet.Add(3, TopoDS::Edge(x.Current()));
        out.push_back({"filleted block", fillet.Shape()});
    }
    {
        TopoDS_Compound holes;
        BRep_Builder builder;
        builder.MakeCompound(holes);
        // Each cutter runs from z = -1 to 21, one unit past the plate on both sides, so that no
        // cutter face coincides with the plate's top or bottom, a hard case for a boolean cut.
        // Gathering them in one compound lets a single cut make all the holes.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                builder.Add(holes, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10 + 20 * i, 10 + 20 * j, -1), gp::DZ()), 4, 22)
                                       .Shape());
        out.push_back({"plate 200x200x20, 100 holes",
                       BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(200, 200, 20).Shape(), holes).Shape()});
    }
    return out;
}

// Picks the reader by the file extension and returns false with a reason in why; shape is
// meaningful only on true. Kernel exceptions end here as an ordinary failure, so the caller needs
// no try block of its own.
bool ReadFile(const std::string& path, TopoDS_Shape& shape, std::string& why) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    try {
        if (ext == ".brep") {
            BRep_Builder builder;
            if (!BRepTools::Read(shape, path.c_str(), builder) || shape.IsNull()) {
                why = "not a readable BREP file";
                return false;
            }
            return true;
        }
        if (ext == ".step" || ext == ".stp") {
            STEPControl_Reader reader;
            if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
                why = "not a readable STEP file";
                return false;
            }
            // Up to here the file has only been parsed. TransferRoots builds the shapes and
            // OneShape returns them as one, a compound when there are several.
            reader.TransferRoots();
            shape = reader.OneShape();
            if (shape.IsNull()) {
                why = "no shape in the STEP file";
                return false;
            }
            return true;
        }
    } catch (const Standard_Failure& f) {
        why = f.GetMessageString() ? f.GetMessageString() : "the kernel failed to read it";
        return false;
    }
    why = "not a .brep, .step or .stp file";
    return false;
}

// One face's triangles in space: corners three a triangle.
struct Mesh {
    // Corners are repeated rather than shared, so triangle t is corners 3t to 3t + 2 and no index
    // table is needed.
    std::vector<gp_Pnt> corners;
};

// Largest distance from the mesh's sample points to the face's surface, 0 for an empty mesh. It is
// taken to the whole underlying surface, not to the trimmed face. The corners must be in the same
// space as the face, because BRep_Tool::Surface applies the face's location.
double Deviation(const TopoDS_Face& face, const Mesh& mesh) {
    if (mesh.corners.empty()) return 0;
    ShapeAnalysis_Surface surface(BRep_Tool::Surface(face));
    double worst = 0;
    for (std::size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
        const gp_Pnt& a = mesh.corners[i];
        const gp_Pnt& b = mesh.corners[i + 1];
        const gp_Pnt& c = mesh.corners[i + 2];
        // The samples lie inside the flat triangle, where it can stray from a curved surface even
        // if its corners lie on it. On a cylinder of radius 10, an edge spanning 15 degrees has
        // its midpoint at 10 * cos 7.5 = 9.914, a gap of 0.086; keeping to 0.01 needs edges of
        // about 5 degrees.
        for (const gp_Pnt& p : {gp_Pnt((a.XYZ() + b.XYZ()) / 2), gp_Pnt((b.XYZ() + c.XYZ()) / 2),
                                gp_Pnt((c.XYZ() + a.XYZ()) / 2), gp_Pnt((a.XYZ() + b.XYZ() + c.XYZ()) / 3)}) {
            (void)surface.ValueOfUV(p, 1e-9);
            // Gap() reports the distance found by the ValueOfUV call just before it, so that call
            // is needed although its UV result is dropped.
            worst = std::max(worst, surface.Gap());
        }
    }
    return worst;
}

void WriteObj(const std::filesystem::path& file, const std::vector<Mesh>& faces) {
    std::ofstream out(file);
    // OBJ numbers vertices from 1 and through the whole file, not per face. After a first mesh of
    // 6 corners base is 7, so the next mesh starts with f 7 8 9.
    std::size_t base = 1;
    for (const Mesh& m : faces) {
        for (const gp_Pnt& p : m.corners) out << "v " << p.X() << ' ' << p.Y() << ' ' << p.Z() << '\n';
        for (std::size_t i = 0; i + 2 < m.corners.size(); i += 3)
            out << "f " << base + i << ' ' << base + i + 1 << ' ' << base + i + 2 << '\n';
        base += m.corners.size();
    }
}

// Collects what the faceter reports over one shape. The sets keep each distinct flag word and
// result once, in ascending order, so they show which occurred but not how often; only fallbacks
// is a count.
struct Tries : FacetTrace {
    std::set<int> flags;
    std::set<int> results;
    int fallbacks = 0;
    void OnTry(int f, bool, int result) override { flags.insert(f), results.insert(result); }
    void OnFallback(int) override { ++fallbacks; }
};

std::string Join(const std::set<int>& values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out.empty() ? "-" : out;
}

}  // namespace

int main(int argc, char** argv) {
    ZVToolCommandLine line("zvfacet", kUsage);
    if (!line.Parse(argc, argv, 1, {{"--deflection", 1}, {"--angle", 1}, {"--obj", 1}})) return line.Finish();
    if (line.Words().size() != 1) return line.Wrong("name the suite or one BREP or STEP file");
    char* end = nullptr;
    const std::string deflectionText = line.Value("--deflection", "0.01");
    const double deflection = std::strtod(deflectionText.c_str(), &end);
    // The first test catches text without a number, the second a tail as in 0.01mm, and isfinite
    // catches inf. The comparison is written as !(x > 0) rather than x <= 0 so that nan is refused
    // too.
    if (end == deflectionText.c_str() || *end != 0 || !(deflection > 0) || !std::isfinite(deflection))
        return line.Wrong("--deflection takes a positive number, not " + deflectionText);
    const std::string angleText = line.Value("--angle", "15");
    const double angle = std::strtod(angleText.c_str(), &end);
    if (end == angleText.c_str() || *end != 0 || !(angle > 0 && angle < 180))
        return line.Wrong("--angle takes degrees between 0 and 180, not " + angleText);
    std::filesystem::path objFolder;
    if (line.Has("--obj")) {
        if (const std::optional<std::string> why = zv_tool::MakeFolder(line.Value("--obj"))) return line.Wrong(*why);
        objFolder = line.Value("--obj");
    }

    std::vector<Named> shapes;
    if (line.Words()[0] == "suite") {
        try {
            shapes = Suite();
        } catch (const Standard_Failure& f) {
            std::fprintf(stderr, "zvfacet: the suite could not be built: %s\n",
                         f.GetMessageString() ? f.GetMessageString() : "a kernel failure");
            return 1;
        }
    } else {
        const std::string& path = line.Words()[0];
        if (!std::filesystem::is_regular_file(path)) {
            std::fprintf(stderr, "zvfacet: %s: no such file\n", path.c_str());
            return 1;
        }
        TopoDS_Shape shape;
        std::string why;
        if (!ReadFile(path, shape, why)) {
            std::fprintf(stderr, "zvfacet: %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
        int n = 0;
        // Each solid becomes a row of its own. A file with only loose faces or shells has none and
        // is then measured as one shape under its file name.
        for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next())
            shapes.push_back({"solid " + std::to_string(++n), x.Current()});
        if (shapes.empty()) shapes.push_back({std::filesystem::path(path).filename().string(), shape});
    }

    std::printf("deflection %g, angle %g degrees\n", deflection, angle);
    std::printf("%-28s %5s %-10s %-22s %4s | %8s %10s %8s | %8s %10s %8s\n", "shape", "faces", "results",
                "flag words", "fall", "ours", "deviation", "ms", "kernel", "deviation", "ms");
    bool good = true;
    long oursTotal = 0, theirsTotal = 0;
    double oursTime = 0, theirsTime = 0;
    for (const Named& named : shapes) {
        std::vector<TopoDS_Face> faces;
        for (TopExp_Explorer x(named.shape, TopAbs_FACE); x.More(); x.Next()) faces.push_back(TopoDS::Face(x.Current()));
        // Ours: one context for the shape's faces, as a solid uses it.
        Tries tries;
        // One slot per face on each side, index for index with faces; a face that yields no
        // triangles keeps an empty slot instead of shifting the rest.
        std::vector<Mesh> ours(faces.size()), theirs(faces.size());
        FacetContext context;
        // Must be set before faceting, because exactPoints is read from the outputs below.
        context.KeepExactPoints(true);
        const auto start = std::chrono::steady_clock::now();
        std::vector<FacetMesh::Output> outputs(faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            FacetOptions options;
            InitFacetOptions(options);
            SetFacetSurfaceTolerance(options, deflection);
            SetFacetNormalTolerance(options, angle);
            // The output is taken over at once, before the same context facets the next face.
            if (context.FacetOneFace(ZVModellerShapeAccess::Wrap(faces[i]), nullptr, options, true, &tries) == 0)
                outputs[i] = context.Output();
        }
        const double oursMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        long oursTriangles = 0;
        double oursWorst = 0;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const FacetMesh::Output& o = outputs[i];
            // The list runs in groups of four: a corner count, then three vertex indices, each
            // selecting three consecutive coordinates in exactPoints. The group 3 7 8 9 thus takes
            // its first corner from exactPoints[21] to exactPoints[23]. Groups with another count
            // are passed over.
            for (std::size_t f = 0; f + 3 < o.faces.size(); f += 4) {
                if (o.faces[f] != 3) continue;
                // Measured on the points before their rounding to floats.
                for (int k = 1; k <= 3; ++k) {
                    const std::size_t v = static_cast<std::size_t>(o.faces[f + k]);
                    ours[i].corners.emplace_back(o.exactPoints[3 * v], o.exactPoints[3 * v + 1],
                                                 o.exactPoints[3 * v + 2]);
                }
                ++oursTriangles;
            }
            oursWorst = std::max(oursWorst, Deviation(faces[i], ours[i]));
        }
        // The kernel's: absolute deflection, the same angle, not in parallel, from scratch.
        TopoDS_Shape copy = named.shape;
        // Assigning a TopoDS_Shape copies only a handle, so copy shares its faces with named.shape
        // and Clean strips stored triangles from both. Without it a triangulation that came with a
        // .brep file could be reused, and the time would not be that of a full meshing.
        BRepTools::Clean(copy);
        const auto kernelStart = std::chrono::steady_clock::now();
        BRepMesh_IncrementalMesh mesher(copy, deflection, false, angle * M_PI / 180, false);
        const double theirsMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kernelStart).count();
        long theirsTriangles = 0;
        double theirsWorst = 0;
        std::size_t i = 0;
        // This is the order in which faces was filled, so theirs[i] belongs to faces[i]. The
        // continue below still runs ++i, which keeps the two in step when a face has no
        // triangulation.
        for (TopExp_Explorer x(copy, TopAbs_FACE); x.More() && i < faces.size(); x.Next(), ++i) {
            const TopoDS_Face face = TopoDS::Face(x.Current());
            TopLoc_Location location;
            const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, location);
            if (t.IsNull()) continue;
            for (int k = 1; k <= t->NbTriangles(); ++k) {
                int a = 0, b = 0, c = 0;
                t->Triangle(k).Get(a, b, c);
                // Nodes are stored in the face's own frame; the location moves them to where
                // Deviation's surface lies.
                for (int v : {a, b, c}) theirs[i].corners.push_back(t->Node(v).Transformed(location.Transformation()));
                ++theirsTriangles;
            }
            theirsWorst = std::max(theirsWorst, Deviation(face, theirs[i]));
        }
        std::printf("%-28s %5zu %-10s %-22s %4d | %8ld %10.3g %8.1f | %8ld %10.3g %8.1f\n", named.name.c_str(),
                    faces.size(), Join(tries.results).c_str(), Join(tries.flags).c_str(), tries.fallbacks,
                    oursTriangles, oursWorst, oursMs, theirsTriangles, theirsWorst, theirsMs);
        if (!(oursWorst <= deflection))
            std::printf("%-28s ours strays %.7g beyond the deflection\n", "", oursWorst - deflection);
        // One bad shape settles the exit status, but the remaining shapes are still faceted and
        // printed.
        good = good && tries.fallbacks == 0 && oursWorst <= deflection;
        oursTotal += oursTriangles, theirsTotal += theirsTriangles, oursTime += oursMs, theirsTime += theirsMs;
        if (!objFolder.empty()) {
            std::string stem = named.name;
            for (char& ch : stem)
                if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
            WriteObj(objFolder / (stem + "-ours.obj"), ours);
            WriteObj(objFolder / (stem + "-kernel.obj"), theirs);
        }
    }
    std::printf("%-28s %5s %-10s %-22s %4s | %8ld %10s %8.1f | %8ld %10s %8.1f\n", "total", "", "", "", "", oursTotal,
                "", oursTime, theirsTotal, "", theirsTime);
    // Either divisor can be zero, for example when the kernel produced no triangles; the ratios
    // are then left out.
    if (theirsTime > 0 && theirsTotal > 0)
        std::printf("time ours / kernel %.2f, triangles ours / kernel %.2f\n", oursTime / theirsTime,
                    double(oursTotal) / double(theirsTotal));
    return good ? 0 : 1;
}
