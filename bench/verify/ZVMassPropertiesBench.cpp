// ComputeSolidMassProperties against the kernel's own volume properties (through the same
// projection plane at a relative accuracy of 0.005), surface properties at 0.005 and tight box, on
// the same bodies: a 200 x 200 x 20 mm plate with 100 through holes of 8 mm, one and 20 of them.
// Counters: the volume of the first plate, the largest relative difference of the six tensor values
// between the two sides (they must agree within 1e-12), and the volume's difference from the closed
// form 699,469.035085 mm³ in per cent (within 0.5).
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/bodies/ZVModellerMassProps.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/objstore/ZVStore.h"
#include "verify/ZVMassProperties.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <gp_Mat.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kClosedForm = 699469.035085;

ZVModellerShape Plate() {
    std::vector<ZVModellerShape> profiles;
    const ZVCoord c[4] = {{0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}};
    for (int i = 0; i < 4; ++i) profiles.push_back(*ZVModellerEdgeMaker::Line(c[i], c[(i + 1) % 4]));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            profiles.push_back(*ZVModellerEdgeMaker::Ellipse({20.0 * i + 10, 20.0 * j + 10, 0}, {0, 0, 1},
                                                             {4, 0, 0}, 1.0, 0.0, 0.0));
    return *ZVModellerPrimitives::Prism(profiles, {0, 0, 20});
}

const std::vector<ZVModellerShape>& Plates() {
    static const std::vector<ZVModellerShape> plates = [] {
        const ZVModellerShape one = Plate();
        std::vector<ZVModellerShape> all;
        for (int i = 0; i < 20; ++i) all.push_back(*one.Copy());
        return all;
    }();
    return plates;
}

// The kernel's answer for one body, as the record keeps it (tensor about the world origin).
std::array<double, 6> Kernel(const ZVModellerShape& body, double& volume) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const ZVModellerMassProps::Box extent{ZVCoord(x0, y0, z0), ZVCoord(x1, y1, z1)};
    const ZVCoord n = ZVModellerMassProps::ProjectionNormal(extent);
    const gp_Pnt root((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    GProp_GProps props(root);
    (void)BRepGProp::VolumePropertiesGK(shape, props, gp_Pln(root, gp_Dir(n.x(), n.y(), n.z())), 0.005, true,
                                        false, true, true);
    GProp_GProps area;
    (void)BRepGProp::SurfaceProperties(shape, area, 0.005);
    benchmark::DoNotOptimize(area.Mass());
    volume = props.Mass();
    const gp_Pnt g = props.CentreOfMass();
    const gp_Mat m = props.MatrixOfInertia();
    const double v = volume, x = g.X(), y = g.Y(), z = g.Z();
    return {m(1, 1) + v * (y * y + z * z), m(2, 2) + v * (x * x + z * z), m(3, 3) + v * (x * x + y * y),
            -m(1, 2) + v * x * y,          -m(2, 3) + v * y * z,          -m(1, 3) + v * x * z};
}

void Ours(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    ZVStore store;
    std::vector<ZVSolid*> solids;
    for (std::size_t i = 0; i < count; ++i) {
        solids.push_back(store.create<ZVSolid>(nullptr));
        solids.back()->SetBody(Plates()[i]);
    }
    std::vector<ZVMassProperties> records(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            records[i] = ZVMassProperties();
            records[i].entity = solids[i];
            (void)ComputeSolidMassProperties(records[i]);
        }
        benchmark::DoNotOptimize(records.data());
    }
    double volume = 0;
    const std::array<double, 6> kernel = Kernel(Plates()[0], volume);
    double worst = 0;
    for (std::size_t k = 0; k < 6; ++k)
        worst = std::max(worst, std::fabs(records[0].moments[k] - kernel[k]) / std::fabs(kernel[k]));
    state.counters["volume"] = records[0].volume;
    state.counters["tensor_rel_diff"] = worst;
    state.counters["volume_off_pct"] = 100 * std::fabs(records[0].volume - kClosedForm) / kClosedForm;
}

void Peer(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    double volume = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(Kernel(Plates()[i], volume));
    }
    state.counters["volume"] = volume;
    state.counters["volume_off_pct"] = 100 * std::fabs(volume - kClosedForm) / kClosedForm;
}

BENCHMARK(Ours)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
