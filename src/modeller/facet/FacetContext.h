#pragma once
// The face faceter: turns one modeller face into triangles within the caller's tolerances, by a
// Delaunay mesh of its scaled parameter plane (FacetMesh), its boundary records and the retry
// schedule. One context serves every face of one call; it keeps the mesh between faces.
// A face this faceter cannot facet fails its tries, and the caller facets it with the modeller's own
// mesher. A face that closes round a periodic surface is cut open along its seam: one period of
// the parameter plane is a box whose four corners are the first mesh vertices and whose sides are
// the first four boundary records; the seam's coedges are pieces of those sides, the low side's
// points are made once and copied to the high side (the mesh's partners), and a pole's or an
// apex's coedge lies along a singular side. So built: cylinders, cones (through their apex on a
// grid of generators), spheres and tori (on a parameter grid); the other periodic faces go to the
// modeller's mesher.
#include <memory>
#include <vector>

#include "modeller/ZVModellerShape.h"
#include "modeller/facet/FacetBoundaryRecords.h"
#include "modeller/facet/FacetMesh.h"
#include "modeller/facet/FacetOptions.h"
#include "modeller/facet/FacetSchedule.h"

// Receives a faceted face: points, unit normals and texture parameters (three floats a vertex)
// and the face list (3 and three vertex indices a triangle, 4 and four for a seam quad).
class FacetSink {
public:
    virtual ~FacetSink() = default;
    virtual void SetFacetData(int pointCount, const float* points, const float* normals,
                              const float* parameters, int faceListLength, const int* faces) = 0;
    virtual void ScaleTextureParameters() {}
};

class FacetContext {
public:
    // Refinement stops past this many vertices (result FacetTooLarge).
    static constexpr int kMaxVertices = 1000000;

    FacetContext();
    ~FacetContext();
    FacetContext(const FacetContext&) = delete;
    FacetContext& operator=(const FacetContext&) = delete;

    // Facets the face under the retry schedule; the last result (0 on success). With a sink the
    // result goes to it; without a sink and without wantOutput nothing is output and the mesh
    // stays for the caller. The options come back as they were given.
    int FacetOneFace(const ZVModellerShape& face, FacetSink* sink, FacetOptions& options, bool wantOutput,
                     FacetTrace* trace = nullptr);
    // One try with options.flags; rerootedPlane re-roots a planar face's parameters at the plane's
    // point nearest the world origin (the face itself is not changed).
    FacetTryReport RunFacetStages(const ZVModellerShape& face, FacetSink* sink, FacetOptions& options,
                                  bool wantOutput, bool rerootedPlane);

    const FacetMesh* Mesh() const { return mesh_.get(); }
    // With keep on, each try leaves its boundary records and their coedges (null for a box side)
    // for LastRecords and LastCoedge, whatever its result; off by default, since it costs a copy.
    void KeepRecords(bool keep) { keepRecords_ = keep; }
    const std::vector<FacetBoundaryRecord>& LastRecords() const { return lastRecords_; }
    const ZVModellerShape& LastCoedge(int record) const {
        return lastCoedges_[static_cast<std::size_t>(record)];
    }
    // Faces given to FacetOneFace since start-up, in every context.
    static long FacedCount();
    // The last try's refinement: the grid points it inserted (-1 when it used no grid) and the
    // triangles it split.
    struct Refinement {
        int gridPoints = -1;
        int splits = 0;
    };
    const Refinement& LastRefinement() const { return lastRefinement_; }
    // What the last successful output stage made.
    const FacetMesh::Output& Output() const { return output_; }
    // Whether Output() holds the points before rounding too (off: the faces drawn need none).
    void KeepExactPoints(bool on) { keepExact_ = on; }

private:
    struct Try;
    std::unique_ptr<FacetMesh> mesh_;
    FacetMesh::Output output_;
    bool keepRecords_ = false;
    bool keepExact_ = false;
    Refinement lastRefinement_;
    std::vector<FacetBoundaryRecord> lastRecords_;
    std::vector<ZVModellerShape> lastCoedges_;
};
