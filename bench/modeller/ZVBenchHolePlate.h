// The plate with a grid of through holes that the benchmarks of solids, faceting, offsets and hidden
// lines work on: a square plate of `side` x `side`, `thickness` thick, standing on z = 0 with a corner at
// the origin, and `count` x `count` holes of `radius`, one in the middle of each square of the grid
// (pitch side / count). Made as one prism of the outline and the hole circles.
#pragma once

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerWires.h"

#include <cstdio>
#include <vector>

// The plate; a null shape, with the modeller's report on stderr, when it cannot be made.
inline ZVModellerShape ZVBenchHolePlate(double side = 200, double thickness = 20, int count = 10, double radius = 4) {
    std::vector<ZVModellerShape> profiles;
    auto outline = ZVModellerWires::Make({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}, {0, 0, 0}});
    if (!outline.ok()) {
        std::fprintf(stderr, "plate outline: %s\n", outline.outcome().ReportText().c_str());
        return {};
    }
    profiles.push_back(*outline);
    const double pitch = side / count;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            auto hole = ZVModellerEdgeMaker::Ellipse({pitch * (i + 0.5), pitch * (j + 0.5), 0}, {0, 0, 1},
                                                     {radius, 0, 0}, 1.0, 0.0, 0.0);
            if (!hole.ok()) {
                std::fprintf(stderr, "plate hole: %s\n", hole.outcome().ReportText().c_str());
                return {};
            }
            profiles.push_back(*hole);
        }
    auto plate = ZVModellerPrimitives::Prism(profiles, {0, 0, thickness});
    if (!plate.ok()) {
        std::fprintf(stderr, "plate: %s\n", plate.outcome().ReportText().c_str());
        return {};
    }
    return *plate;
}

// The key of the plate's first curved face: one hole's wall (0 when there is none).
inline int ZVBenchHoleWallKey(const ZVModellerShape& body) {
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key));
        if (frame.ok() && !frame->has_value()) return key;
    }
    return 0;
}
