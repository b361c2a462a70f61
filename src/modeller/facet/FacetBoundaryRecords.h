#pragma once
// The boundary of a face as the faceter's records: one record per coedge (a seam edge gives one
// record per side, since it is used twice), each with the ids of its start and end vertices, so
// that coedges meeting at one vertex share one mesh vertex. Periodic faces reserve the first
// records for the four sides of the parameter box.
#include <memory>
#include <vector>

#include "modeller/ZVModellerShape.h"

// One record. A box side has no coedge (-1).
struct FacetBoundaryRecord {
    int coedge = -1;        // index of the coedge in the face's loops, in loop order
    int startVertex = -1;   // while building: the id of the start vertex; later a mesh vertex
    int firstVertex = -1;   // while building: the id of the end vertex; later the next chain vertex
    double startParam = 0;  // curve parameters at the start and the end
    double endParam = 0;
    int dirty = 0;
    bool owned = false;  // takes part in the faceting (a box side may not)
    int side = -1;       // -1 a coedge; 0..3 the box sides u low, u high, v low, v high; 4..7 their pieces
    int nextPiece = -1;
    int selfIndex = -1;
    int constrained = 0;
    int offsetSide = 0;
    int curveMode = 0;
    int paramMode = 0;
};

class FacetBoundaryRecords {
public:
    static constexpr int kMaxRecords = 10000;

    FacetBoundaryRecords();
    ~FacetBoundaryRecords();

    // The records of the face after `reserved` box-side records. The number of distinct vertices,
    // or -1 (nothing kept) for a shape that is no face or more than maxRecords records.
    int Build(const ZVModellerShape& face, int reserved, int maxRecords = kMaxRecords);

    std::vector<FacetBoundaryRecord>& Records() { return records_; }
    const std::vector<FacetBoundaryRecord>& Records() const { return records_; }
    int LoopCount() const { return loopCount_; }
    // The loop (0 on) that the record's coedge belongs to; -1 for a box side.
    int Loop(int record) const;
    // Whether the record's coedge has a 3D curve (degenerated edges at poles have none).
    bool HasCurve(int record) const;
    // The coedge of the record, as a modeller edge in its sense along the loop; null for a box side.
    ZVModellerShape Coedge(int record) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<FacetBoundaryRecord> records_;
    int loopCount_ = 0;
};
