// ZVMLInterpreter's run: what attaching a dimension again records.
// DIMREATTACH id, index, handle: the dimension with that ID takes the handle's location as its
// location `index` (a baseline or coordinate dimension 0, a linear one 0 or 1), or the handle's
// entity (a radius or diameter dimension an arc, a chamfer dimension a line). The dimension gets a
// copy of the location, so the run's variable keeps its own. An angular dimension's forms follow
// below. DIMREATTACH id, 2, arc, angle: a linear dimension measured on an arc (across it or along a
// radius) measures the handle's arc (seen through the drawing instance `inst`, when given) in the
// direction at `angle` degrees in the dimension's plane: DIMREATTACH id, 2, arc, angle[, inst].
// Every field is checked before the dimension changes.
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

void ZVMLInterpreter::Run::DoDimReattach(std::string_view text) {
    ReadArgs(text, 3, 8);
    const double number = Number(0);
    if (number != std::floor(number) || number < 0 || number >= 4294967296.0)
        Fail(Which(0) + ": an entity ID expected");
    ZVDatabase* db = doc_.GetDatabase();
    ZVEntity* entity = db ? db->entity_lookup(static_cast<unsigned long>(number)) : nullptr;
    if (!entity || entity->is_ghost())
        Fail(Which(0) + ": the part has no entity with ID " + zv::FormatShortest(number));
    const int index = Int(1);
    const std::type_info& kind = typeid(*entity);

    if (kind == typeid(ZVLinearDim) && index == 2) {
        ReattachOnArc(static_cast<ZVLinearDim&>(*entity));
        return;
    }
    if (kind != typeid(ZVAngularDim) && args_.size() > 3)
        Fail(Which(3) + ": nothing is read after the handle");
    if (kind == typeid(ZVCircularDim) || kind == typeid(ZVChamferDim)) {
        if (index != 0) Fail(Which(1) + ": 0 expected");
        ZVEntity* given = EntityArg(2).get();
        if (kind == typeid(ZVCircularDim)) {
            auto* arc = dynamic_cast<ZVArc*>(given);
            if (!arc || typeid(*arc) != typeid(ZVArc))
                Fail(Which(2) + ": " + args_[2].text + " refers to no arc");
            static_cast<ZVCircularDim*>(entity)->SetArc(zv_ptr<ZVArc>(arc, kPtrStandard));
            return;
        }
        auto* line = dynamic_cast<ZVLine*>(given);
        if (!line || typeid(*line) != typeid(ZVLine))
            Fail(Which(2) + ": " + args_[2].text + " refers to no line");
        if (static_cast<ZVChamferDim*>(entity)->SetChamferLine(zv_ptr<ZVLine>(line, kPtrStandard)) != 0)
            Fail(Which(2) + ": the chamfer dimension cannot measure this line");
        return;
    }

    if (kind == typeid(ZVAngularDim)) {
        ReattachAngular(static_cast<ZVAngularDim&>(*entity), index);
        return;
    }
    const bool linear = kind == typeid(ZVLinearDim);
    if (!linear && kind != typeid(ZVBaseLinearDim) && kind != typeid(ZVCoordinateDim))
        Fail(Which(0) + ": entity " + zv::FormatShortest(number) +
             " is no dimension that can be attached again");
    if (index < 0 || index > (linear ? 1 : 0))
        Fail(Which(1) + (linear ? ": 0 or 1 expected" : ": 0 expected"));
    auto* source = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(2, "an HLOCATION")->GetLocation());
    if (!source) Fail(Which(2) + ": " + args_[2].text + " refers to no location");
    ZVCoord p;
    if (source->GetCoord(p) != ZVLocation::Valid) Fail(Which(2) + ": the location has no point");
    const std::vector<GAtom*> copies = g_partial_deep_copy({source}, {});
    auto* copy = copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
    if (!copy) Fail(Which(2) + ": the location cannot be copied");
    int result = 0;
    if (linear)
        result = static_cast<ZVLinearDim*>(entity)->SetLocation(static_cast<unsigned>(index), copy);
    else if (kind == typeid(ZVBaseLinearDim))
        result = static_cast<ZVBaseLinearDim*>(entity)->SetLocation(copy);
    else
        result = static_cast<ZVCoordinateDim*>(entity)->SetDimensionLoc(copy);
    if (result != 0) Fail(Which(2) + ": the dimension cannot measure this location");
}

void ZVMLInterpreter::Run::ReattachOnArc(ZVLinearDim& dim) {
    if (dim.GetCreationStyle() != 1 && dim.GetCreationStyle() != 2)
        Fail(Which(1) + ": 0 or 1 expected (the dimension is not measured on an arc)");
    if (args_.size() < 4 || args_.size() > 5)
        Fail(std::string(keyword_) + ": an arc, an angle and the arc's drawing instance, if any, expected");
    auto* arc = dynamic_cast<ZVArc*>(EntityArg(2).get());
    if (!arc || typeid(*arc) != typeid(ZVArc)) Fail(Which(2) + ": " + args_[2].text + " refers to no arc");
    const double degrees = Number(3);
    if (!std::isfinite(degrees)) Fail(Which(3) + ": a finite angle expected");
    ZVDrawInst* instance = args_.size() > 4 ? InstanceArg(4) : nullptr;
    if (dim.AttachToArc(zv_ptr<ZVArc>(arc, kPtrStandard), instance, degrees * ZVMath::DegToRad) != 0 ||
        dim.is_ghost())
        Fail(Which(2) + ": the dimension cannot measure this arc");
}

// DIMREATTACH id, 4, r1, r2, line1, line2 or DIMREATTACH id, 5, r1, r2, vertex, first, second: an
// angular dimension on the ends of the lines, or on the vertex (both lines start there) and two
// positions; what is left empty stays as it is. r1 (r2) 1 runs the first (second) line from its
// end to its start.
void ZVMLInterpreter::Run::ReattachAngular(ZVAngularDim& dim, int form) {
    if (form != 4 && form != 5) Fail(Which(1) + ": 4 (two lines) or 5 (a vertex and two positions) expected");
    const std::size_t handles = form == 4 ? 2 : 3;
    if (args_.size() > 4 + handles) Fail(Which(4 + handles) + ": nothing is read after the handles");
    bool reversed[2] = {false, false};
    for (std::size_t k : {2u, 3u}) {
        const int flag = Int(k);
        if (flag != 0 && flag != 1) Fail(Which(k) + ": 0 or 1 expected");
        reversed[k - 2] = flag == 1;
    }
    ZVStore& store = doc_.GetGDoc();
    const auto copyOf = [](ZVLocation* loc) -> ZVLocation* {
        const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
        return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
    };
    // Everything is read before a location is made.
    ZVLine* lines[2] = {nullptr, nullptr};
    ZVLocation* given[3] = {nullptr, nullptr, nullptr};
    bool any = false;
    for (std::size_t k = 0; k < handles; ++k) {
        const std::size_t i = 4 + k;
        if (!Given(i)) continue;
        any = true;
        if (form == 4) {
            auto* line = dynamic_cast<ZVLine*>(EntityArg(i).get());
            if (!line) Fail(Which(i) + ": " + args_[i].text + " refers to no line");
            lines[k] = line;
            continue;
        }
        auto* loc = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(i, "an HLOCATION")->GetLocation());
        if (!loc) Fail(Which(i) + ": " + args_[i].text + " refers to no location");
        ZVCoord p;
        if (loc->GetCoord(p) != ZVLocation::Valid) Fail(Which(i) + ": the location has no point");
        given[k] = loc;
    }
    if (!any) Fail(std::string(keyword_) + ": nothing given to attach to");
    ZVLocation* locs[4] = {nullptr, nullptr, nullptr, nullptr};
    if (form == 4) {
        for (int k = 0; k < 2; ++k) {
            if (!lines[k]) continue;
            const zv_ptr<ZVEntity> line(lines[k], kPtrStandard);
            locs[2 * k] = store.create<ZVEndEntLoc>(line, true, 1, nullptr, nullptr);
            locs[2 * k + 1] = store.create<ZVEndEntLoc>(line, false, 1, nullptr, nullptr);
        }
    } else {
        static constexpr int kIndex[3] = {0, 1, 3};
        for (int k = 0; k < 3; ++k)
            if (given[k]) locs[kIndex[k]] = copyOf(given[k]);
        if (given[0]) locs[2] = copyOf(given[0]);
    }
    for (int i = 0; i < 4; ++i) {
        if (locs[i]) continue;
        if (ZVLocation* current = dim.GetLocation(i)) {
            locs[i] = copyOf(current);
        } else {
            ZVCoord p = dim.GetRefLine(i / 2)[i % 2];
            dim.ToWorld(p);
            locs[i] = store.create<ZVLocation>(p, nullptr, nullptr);
        }
        if (!locs[i])
            Fail(std::string(keyword_) + ": the dimension's location " + std::to_string(i) +
                 " cannot be copied");
    }
    if (reversed[0]) std::swap(locs[0], locs[1]);
    if (reversed[1]) std::swap(locs[2], locs[3]);
    if (dim.SetLocations(locs[0], locs[1], locs[2], locs[3]) != 0 || dim.is_ghost())
        Fail(std::string(keyword_) + ": the dimension cannot measure these locations");
}
