#pragma once
// Picking queries and their hits. Regions are given in window coordinates of the camera
// (ZVGProjection): -1..1 across the field. Hits come closest first.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGPoint.h"

#include <cstdint>
#include <utility>
#include <vector>

struct ZVGPickQuery {
    enum class Kind { Point, Window, Polygon, Polyline };
    Kind kind = Kind::Point;
    ZVGCamera camera;
    int width = 1000, height = 1000;               // window size in pixels (aspect and pixel tolerances)
    std::vector<std::pair<double, double>> region;  // point: 1; window: 2 corners; polygon/polyline: n
    double proximity = 0.01;                       // window units (y direction): point and polyline picks
    bool inside = false;                           // window/polygon: only items wholly inside
    size_t limit = 0;                              // 0: all hits
};

struct ZVGPickHit {
    std::vector<ZVGKey> path;  // segments (and include keys) from the picked root down to the owner
    ZVGKey geometry = kZVGNoKey;
    double distance = 0.0;     // window units from the pick point (0 inside an area)
    double depth = 0.0;        // distance in front of the camera at the closest point
    ZVGPoint world;            // on the view ray through the pick point (an area's centre) at `depth`
    // The visit of the geometry's segment that found it, unique among the picks of the program:
    // hits of one visit have the same path, so a pass over many hits learns what a path says
    // once a visit without reading the path again. 0: not known (a hit made elsewhere).
    std::uint64_t visit = 0;
};
