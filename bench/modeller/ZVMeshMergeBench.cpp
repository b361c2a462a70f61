// Welding a mesh of 1,000,000 unwelded triangles (a 500 by 1,000 grid of squares on a gently curved
// sheet, each triangle with three points of its own): our weld, which the mesh entity's Optimize runs,
// against the kernel's node merger alone with the same distance (half the shortest edge) and angle (20
// degrees). Both report the node count they end with, so the results read beside the times.
#include "modeller/display/ZVModellerMeshMerge.h"

#include <Poly_MergeNodesTool.hxx>
#include <Poly_Triangulation.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kColumns = 500, kRows = 1000;

ZVModellerMeshMerge::Mesh Sheet() {
    ZVModellerMeshMerge::Mesh mesh;
    const auto at = [](int i, int j) {
        const double x = i, y = j;
        return ZVCoord(x, y, 0.001 * (x * x + y * y) / 1000.0);
    };
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            const ZVCoord a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            for (const ZVCoord* t : {&a, &b, &c, &a, &c, &d}) mesh.points.push_back(*t);
        }
    for (int k = 0; k < static_cast<int>(mesh.points.size()); k += 3) mesh.faces.insert(mesh.faces.end(), {3, k, k + 1, k + 2});
    return mesh;
}

const ZVModellerMeshMerge::Mesh& SharedSheet() {
    static const ZVModellerMeshMerge::Mesh mesh = Sheet();
    return mesh;
}

void Ours(benchmark::State& state) {
    const ZVModellerMeshMerge::Mesh& mesh = SharedSheet();
    std::size_t nodes = 0;
    for (auto _ : state) {
        const auto welded =
            ZVModellerMeshMerge::Weld(mesh, ZVModellerMeshMerge::HalfShortestEdge(mesh), 20.0, false);
        nodes = welded.ok() ? welded->points.size() : 0;
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

void KernelAlone(benchmark::State& state) {
    const ZVModellerMeshMerge::Mesh& mesh = SharedSheet();
    const double tolerance = 0.5;  // half the shortest edge of the sheet
    std::size_t nodes = 0;
    for (auto _ : state) {
        Poly_MergeNodesTool tool(20.0 * std::numbers::pi / 180.0, tolerance, static_cast<int>(mesh.faces.size() / 4));
        for (std::size_t k = 0; k < mesh.points.size(); k += 3) {
            const gp_XYZ nodesOf[3] = {gp_XYZ(mesh.points[k].x(), mesh.points[k].y(), mesh.points[k].z()),
                                       gp_XYZ(mesh.points[k + 1].x(), mesh.points[k + 1].y(), mesh.points[k + 1].z()),
                                       gp_XYZ(mesh.points[k + 2].x(), mesh.points[k + 2].y(), mesh.points[k + 2].z())};
            tool.AddTriangle(nodesOf);
        }
        const Handle(Poly_Triangulation) result = tool.Result();
        nodes = result.IsNull() ? 0 : static_cast<std::size_t>(result->NbNodes());
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(KernelAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
