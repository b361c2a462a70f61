#pragma once
// Hidden-line removal for one view: the bodies a view shows, seen along -Z of the view's own coordinates,
// become five kinds of lines per source entity, as float polylines in those coordinates.
//
// A job is filled on the thread that owns the model's shapes: Add copies each body (moved into view
// coordinates), so that Run, on any thread, touches nothing the model holds. The job knows the program's
// entities only as the plain pointers of a table from each face and edge key (ZVModellerBodyKeys) to its
// source; it never follows them. Run keeps all its collecting state in itself, so several jobs may run
// at once.
//
// Two ways of computing: the exact one on the bodies' surfaces and curves, and a faster one on their
// triangulation (the lines are then exact only up to the triangulation's deflection). Silhouettes count as
// visible lines in both; the exterior set is never filled by the computation.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/ZVMatrix.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kHiddenLine = "api_phlv5_compute";
inline constexpr const char* kPolyHiddenLine = "api_phl_compute";
}  // namespace ZVModellerOperation

// Whom a line belongs to: the entity and, for geometry seen through a part reference, the reference that
// shows it. Both are only carried through.
struct ZVHiddenLineSource {
    const void* entity = nullptr;
    const void* reference = nullptr;

    bool operator==(const ZVHiddenLineSource&) const = default;
    bool IsNull() const { return entity == nullptr; }
};

// The five kinds of lines, in the order the view's records keep them.
enum class ZVHiddenLineKind : int { kExterior = 0, kVisible, kHidden, kVisibleTangent, kHiddenTangent };

struct ZVHiddenLinePoint {
    float x = 0, y = 0, z = 0;
};
using ZVHiddenPolyline = std::vector<ZVHiddenLinePoint>;

// The lines of one source.
struct ZVHiddenLineSets {
    ZVHiddenLineSource source;
    std::array<std::vector<ZVHiddenPolyline>, 5> lines;  // by ZVHiddenLineKind

    std::vector<ZVHiddenPolyline>& operator[](ZVHiddenLineKind k) { return lines[static_cast<int>(k)]; }
    const std::vector<ZVHiddenPolyline>& operator[](ZVHiddenLineKind k) const {
        return lines[static_cast<int>(k)];
    }
};

// One piece of a line as a modeller edge (a piece of the source edge's own curve on the exact way, a
// straight edge on the triangulated one), in view coordinates.
struct ZVHiddenLineEdge {
    ZVHiddenLineSource source;
    ZVHiddenLineKind kind = ZVHiddenLineKind::kVisible;
    ZVModellerShape edge;
};

struct ZVHiddenLineOptions {
    bool exact = true;          // on the surfaces; false: on the triangulation
    bool hiddenLines = false;   // also the hidden and hidden tangent lines
    bool tangentLines = true;   // smooth edges as tangent lines; off, they are left out (a smooth edge whose
                                // face is seen edge-on stays an ordinary line) and edges between faces
                                // meeting within cos⁻¹ 0.95 count as smooth too
    int curveResolution = 20;   // polylines (and triangles) turn by at most 2π / resolution per step
};

class ZVHiddenLineJob {
public:
    // Flags of one face or edge of a body.
    static constexpr unsigned char kNoHiddenLines = 1;  // the face neither hides nor shows; the edge shows
                                                        // no line
    static constexpr unsigned char kSmooth = 2;         // the edge is a tangent edge whatever its faces

    struct Body {
        ZVModellerShape shape;                      // as the model holds it
        ZVHiddenLineSource whole;                   // for faces and edges without a source of their own
        std::vector<ZVHiddenLineSource> faces;      // by face key - 1; missing entries have none
        std::vector<ZVHiddenLineSource> edges;      // by edge key - 1
        std::vector<unsigned char> faceFlags;       // by face key - 1
        std::vector<unsigned char> edgeFlags;       // by edge key - 1
    };

    // `toView` takes model coordinates to the view's (a similarity; ZVGeomConvert::ToTrsf).
    ZVHiddenLineJob(const ZVMatrix& toView, const ZVHiddenLineOptions& options);
    ~ZVHiddenLineJob();
    ZVHiddenLineJob(ZVHiddenLineJob&&) noexcept;
    ZVHiddenLineJob& operator=(ZVHiddenLineJob&&) noexcept;

    // On the thread that owns the model's shapes. A body without faces (a wire body) is shown as it is,
    // visible and hidden by nothing. Fails
    // (the job unchanged) for a null shape or a view matrix the modeller cannot hold.
    [[nodiscard]] ZVModellerOutcome Add(const Body& body);
    int BodyCount() const;

    // The lines, one entry per source in the order sources first produce lines. `cancel`, when given, is
    // polled between steps (kInterrupted); `progress` hears percentages. Fails with the kernel's outcome,
    // named kHiddenLine or kPolyHiddenLine.
    [[nodiscard]] ZVModellerResult<std::vector<ZVHiddenLineSets>> Run(
        const std::atomic<bool>* cancel = nullptr, const std::function<void(int)>& progress = {}) const;

    // The same lines as modeller edges, for commands that turn them into curves. On the exact way
    // `progress` hears a step as each body's lines are read, and `cancel` is polled after each.
    [[nodiscard]] ZVModellerResult<std::vector<ZVHiddenLineEdge>> RunEdges(
        const std::atomic<bool>* cancel = nullptr, const std::function<void(int)>& progress = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
