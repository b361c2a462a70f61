/*
 * Copies the solids page's values from the part into plain fields and back. ChangeUnits rescales
 * the fields alone; the part keeps its units until Apply. Apply checks every value before the
 * first write, then stores them and calls `refine` only when a deviation or the edge limit differs
 * from the part's. RefineSolids, the default for `refine`, puts all the faceting into one modeller
 * state, which it ends on success and aborts on failure.
 */
#include "app/documents/ZVSolidsFilePropertiesModel.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerInterrupt.h"

#include <cmath>
#include <exception>

namespace {

bool KnownUnits(int code) {
    return (code >= 0 && code <= 5) || code == 9;
}
bool Positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

// Every solid of the part is faceted again with the part's new refinement, in one modeller state.
bool RefineSolids(ZVPartDoc& doc) {
    ZVDatabase* db = doc.GetDatabase();
    if (!db) return true;
    ZVPartSolids& solids = doc.GetSolids(false);
    if (solids.BeginState() != 0) return false;
    bool ok = true;
    try {
        ZVBlockAcisUserInterrupt block;
        // The call stands before `&& ok`, so the remaining solids are still refined after one has
        // failed; a single failure is enough to abort the state.
        for (GAtom* atom : db->solid_list().elements())
            if (ZVSolid* solid = ZVSolid::downcast(atom)) ok = solid->OnRefinementChanged() && ok;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        (void)solids.AbortState();
        return false;
    }
    (void)solids.EndState(ZVSolidsFilePropertiesModel::kRefineState, true, true);
    return true;
}

}  // namespace

ZVSolidsFilePropertiesModel::ZVSolidsFilePropertiesModel(ZVPartDoc& doc) : refine(RefineSolids), doc_(doc) {}

void ZVSolidsFilePropertiesModel::Load() {
    (void)doc_.Get(147, units);
    const ZVPartSolids::Tolerances& t = doc_.GetSolids(false).GetTolerances();
    splineTolerance = t.spline;
    coincident = t.coincident;
    surfaceDev = doc_.GetSurfaceDev();
    normalDev = t.normalDev;
    maxEdge = t.maxEdgeLength;
    limitEdge = maxEdge != 0.0;
    (void)doc_.Get(117, planeSize);
    (void)doc_.Get(151, vectorSize);
    // The page opens modified: OK always writes what it shows.
    SetModified();
}

bool ZVSolidsFilePropertiesModel::IsEnabled(int controlId) const {
    return controlId != kEdgeLimit || limitEdge;
}

bool ZVSolidsFilePropertiesModel::ChangeUnits(int code) {
    // The current code must be known too, since it is the unit the conversion starts from.
    if (code == units || !KnownUnits(code) || !KnownUnits(units)) return false;
    for (double* length : {&surfaceDev, &maxEdge, &vectorSize, &planeSize})
        ZVDatabase::ConvertUnits(units, code, *length);
    units = code;
    return true;
}

bool ZVSolidsFilePropertiesModel::Apply() {
    if (!KnownUnits(units)) return false;
    for (double value : {splineTolerance, coincident, surfaceDev, normalDev, planeSize, vectorSize})
        if (!Positive(value)) return false;
    if (limitEdge && !Positive(maxEdge)) return false;

    // Starts as the page's units, so a Get that leaves the variable alone counts as no change.
    int storedUnits = units;
    (void)doc_.Get(147, storedUnits);
    const bool unitsChanged = storedUnits != units;
    // Units go first: if they are refused, nothing else has been written.
    if (unitsChanged && doc_.Set(147, units) != 0) return false;

    ZVPartSolids::Tolerances& t = doc_.GetSolids(false).GetTolerances();
    t.spline = splineTolerance;
    t.coincident = coincident;
    const double edge = limitEdge ? maxEdge : 0.0;
    bool refined = false;
    if (doc_.GetSurfaceDev() != surfaceDev) {
        doc_.SetSurfaceDev(surfaceDev);
        refined = true;
    }
    if (t.normalDev != normalDev) {
        t.normalDev = normalDev;
        refined = true;
    }
    // The comparison uses the effective limit: switching off a limit of 5 compares 5 with 0 and
    // re-facets, while editing the length with the limit off changes nothing.
    if (t.maxEdgeLength != edge) {
        t.maxEdgeLength = edge;
        refined = true;
    }
    // `t` refers to the part's own tolerances, so this call comes after the assignments above.
    doc_.GetSolids(false).SetAcisTolerances();
    (void)doc_.Set(117, planeSize);
    (void)doc_.Set(151, vectorSize);

    // A modeller failure while re-faceting keeps the new values: they are what the user chose.
    if (refined && refine)
        (void)refine(doc_);
    else if (unitsChanged)
        doc_.NoteState(true);
    return true;
}
