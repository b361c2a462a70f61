// FacetBoundaryRecords: a face's coedges as records with shared end vertices.
#include "modeller/facet/FacetBoundaryRecords.h"

#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "modeller/detail/ZVModellerShapeAccess.h"

// Turns a face's wires into a flat list of records, one per coedge after the reserved box sides,
// and numbers the vertices they share. Build fills three lists together; the lookups then go from
// a record through its coedge index to the edge and loop lists kept here, so that index must stay
// unchanged when a caller edits the records.
struct FacetBoundaryRecords::Impl {
    std::vector<TopoDS_Edge> coedges;  // in loop order, oriented as the loop runs
    std::vector<int> loops;            // the loop of each coedge
};

FacetBoundaryRecords::FacetBoundaryRecords() : impl_(std::make_unique<Impl>()) {}
FacetBoundaryRecords::~FacetBoundaryRecords() = default;

int FacetBoundaryRecords::Build(const ZVModellerShape& face, int reserved, int maxRecords) {
    records_.clear();
    impl_->coedges.clear();
    impl_->loops.clear();
    loopCount_ = 0;
    if (face.GetKind() != ZVModellerShape::Kind::kFace || reserved < 0 || reserved > maxRecords) return -1;
    const TopoDS_Face f = TopoDS::Face(ZVModellerShapeAccess::Shape(face));
    // Work goes into local lists, so a return of -1 part way leaves the members empty as cleared
    // above.
    std::vector<FacetBoundaryRecord> records(static_cast<std::size_t>(reserved));
    std::vector<TopoDS_Edge> coedges;
    std::vector<int> loops;
    // Vertex ids in the order the loops meet them: the same order on every run.
    TopTools_IndexedMapOfShape vertices;
    for (TopExp_Explorer wires(f, TopAbs_WIRE); wires.More(); wires.Next()) {
        // Counted before its edges are walked, so a wire that yields no edge still uses up a loop
        // number.
        ++loopCount_;
        for (BRepTools_WireExplorer x(TopoDS::Wire(wires.Current()), f); x.More(); x.Next()) {
            // The limit includes the reserved records: with 4 reserved and 10000 allowed, 9996
            // coedges fit.
            if (static_cast<int>(records.size()) >= maxRecords) {
                loopCount_ = 0;
                return -1;
            }
            const TopoDS_Edge& edge = x.Current();
            FacetBoundaryRecord r;
            r.coedge = static_cast<int>(coedges.size());
            // With 4 reserved, coedge 0 is record 4.
            r.selfIndex = static_cast<int>(records.size());
            const TopoDS_Vertex start = TopExp::FirstVertex(edge, true), end = TopExp::LastVertex(edge, true);
            // Add gives a vertex already in the map its old index, whatever its orientation, so
            // adjoining coedges get the same id. The map counts from 1, the ids from 0.
            r.startVertex = start.IsNull() ? -1 : vertices.Add(start) - 1;
            r.firstVertex = end.IsNull() ? -1 : vertices.Add(end) - 1;
            records.push_back(r);
            coedges.push_back(edge);
            loops.push_back(loopCount_ - 1);
        }
    }
    records_ = std::move(records);
    impl_->coedges = std::move(coedges);
    impl_->loops = std::move(loops);
    // Ids run from 0 to one below this, so a caller can size a table by it.
    return vertices.Extent();
}

bool FacetBoundaryRecords::HasCurve(int record) const {
    // Box sides stop here, before their -1 could index the coedge list.
    if (record < 0 || record >= static_cast<int>(records_.size()) || records_[record].coedge < 0)
        return false;
    const TopoDS_Edge& e = impl_->coedges[static_cast<std::size_t>(records_[record].coedge)];
    return !BRep_Tool::Degenerated(e) && BRep_Tool::IsGeometric(e);
}

ZVModellerShape FacetBoundaryRecords::Coedge(int record) const {
    if (record < 0 || record >= static_cast<int>(records_.size()) || records_[record].coedge < 0) return {};
    return ZVModellerShapeAccess::Wrap(impl_->coedges[static_cast<std::size_t>(records_[record].coedge)]);
}

int FacetBoundaryRecords::Loop(int record) const {
    if (record < 0 || record >= static_cast<int>(records_.size()) || records_[record].coedge < 0) return -1;
    return impl_->loops[static_cast<std::size_t>(records_[record].coedge)];
}
