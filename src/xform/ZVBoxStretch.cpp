/*
 * Carries out the box stretch on two entity sets and writes its macro text. Prune comes first: it
 * clears the sets of null, deleted and doubly carried entities, which Stretch relies on because it
 * uses each pointer unchecked. Stretch then moves one set, stretches the other, tells extension
 * modules and updates dependants within one undo step. RecordText builds the statement from the
 * same inputs and changes nothing.
 */
#include "xform/ZVBoxStretch.h"

#include "base/ZVNumText.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVS.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVComposite.h"
#include "services/ZVCallbackLists.h"

#include <cmath>
#include <map>
#include <unordered_set>

namespace {

// Goes down into nested collections, so the result holds members at each depth and not just the
// direct ones.
void Members(const ZVCollection& c, std::unordered_set<const ZVEntity*>& out) {
    for (ZVEntity* e : c.entities()) {
        out.insert(e);
        if (const auto* inner = dynamic_cast<const ZVCollection*>(e)) Members(*inner, out);
    }
}

void Drop(std::vector<ZVEntity*>& set, const std::unordered_set<const ZVEntity*>& doomed) {
    std::erase_if(set, [&](const ZVEntity* e) { return doomed.contains(e); });
}

std::string Join(const std::vector<double>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + zv::FormatShortest(values[i]);
    return out;
}

// For the values 1 and 2.5 the last line ends in [2] = {1, 2.5}. The array is cleared and declared
// anew first, so the text can be run repeatedly.
std::string Array(const std::string& name, const std::vector<double>& values) {
    return "CLEAR " + name + "\nDOUBLE " + name + "[0]\nARRAY " + name + "[" + std::to_string(values.size()) +
           "] = {" + Join(values) + "}\n";
}

// The IDs become doubles because Array writes DOUBLE arrays.
std::vector<double> Ids(const std::vector<ZVEntity*>& set) {
    std::vector<double> out;
    for (const ZVEntity* e : set) out.push_back(static_cast<double>(e->GetID()));
    return out;
}

}  // namespace

bool ZVBoxStretch::Prune(std::vector<ZVEntity*>& inside, std::vector<ZVEntity*>& crossing) {
    for (auto* set : {&inside, &crossing})
        std::erase_if(*set, [](const ZVEntity* e) { return !e || e->is_ghost(); });
    bool manualDim = false;
    std::unordered_set<const ZVEntity*> carried;
    // Dimensions are looked at before anything is dropped, so one that is also a member of a
    // chosen composite still raises the question.
    for (const ZVEntity* e : crossing) {
        if (const auto* c = dynamic_cast<const ZVComposite*>(e)) Members(*c, carried);
        if (const auto* d = dynamic_cast<const ZVDimension*>(e); d && d->GetUsedValueType() != 0)
            manualDim = true;
    }
    // Crossing composites go first and win: an inside composite that belongs to one is dropped
    // here, before its own members are gathered below.
    Drop(inside, carried);
    Drop(crossing, carried);
    carried.clear();
    for (const ZVEntity* e : inside)
        if (const auto* c = dynamic_cast<const ZVComposite*>(e)) Members(*c, carried);
    Drop(inside, carried);
    // A member of an inside composite travels with it, so stretching it as well would shift it
    // twice.
    Drop(crossing, carried);
    return manualDim;
}

int ZVBoxStretch::Stretch(ZVPartDoc& doc, const std::vector<ZVEntity*>& inside,
                          const std::vector<ZVEntity*>& crossing, const ZVMatrix& axes,
                          const std::vector<ZVCoord>& polygon, const ZVCoord& v) {
    // Tested before the undo step opens, so a refused call leaves no step behind.
    if ((inside.empty() && crossing.empty()) || !std::isfinite(v.x()) || !std::isfinite(v.y()) ||
        !std::isfinite(v.z()))
        return 29;
    zv_experiment step(&doc);
    ZVMatrix move;
    move.Translate(v);
    // An entity that forbids the transform stays where it is, and a failed move does not stop the
    // others.
    for (ZVEntity* e : inside)
        if (!e->Forbids(ZVS::RC_XForm0)) (void)e->XFormMove(move, ZVS::Rigid);
    for (ZVEntity* e : crossing)
        if (!e->Forbids(0x1000000)) (void)e->BoxMove(axes, polygon, v);
    // Modules that keep data on a crossing entity hear of the stretch, also where the entity
    // refused it.
    ZVRefOverlayValues values;
    double m[16];
    axes.GetValues(m);
    values.matrix = ZVSMatrix(m);
    for (const ZVCoord& p : polygon) values.points.emplace_back(p.x(), p.y(), p.z());
    values.point = ZVSCoord(v.x(), v.y(), v.z());
    // Runs after the whole stretch loop, so a module sees all crossing entities in their final
    // state. Only the entity changes from call to call.
    for (ZVEntity* e : crossing) {
        values.entity = e;
        ZVCallbackLists::CallRefOverlay(RefOverlay::BoxMove, &doc, e->copious_list().elements(), values);
    }
    // Each dependant is updated once, however many of its entities moved.
    std::vector<std::pair<ZVBase*, const ZVEntity*>> pairs;
    for (const auto* set : {&inside, &crossing})
        for (ZVEntity* e : *set) {
            // The moved entities bring themselves up to date first, because their dependants are
            // updated from them afterwards.
            e->Update(nullptr);
            e->GetReferences(pairs);
        }
    std::map<ZVBase*, const ZVEntity*> dependants;
    // emplace keeps the first entry per dependant: the pairs (A, e1), (A, e2), (B, e2) lead to one
    // update of A with e1 and one of B with e2.
    for (const auto& [dependant, changed] : pairs) dependants.emplace(dependant, changed);
    for (const auto& [dependant, changed] : dependants) dependant->Update(changed);
    step.note_state();
    return 0;
}

std::string ZVBoxStretch::RecordText(const std::vector<ZVEntity*>& inside,
                                     const std::vector<ZVEntity*>& crossing, const ZVMatrix& axes,
                                     const std::vector<ZVCoord>& polygon, const ZVCoord& v) {
    double m[16];
    axes.GetValues(m);
    std::vector<double> boundary;
    // Points are laid out flat, x, y, z in turn, so a window's four corners give 12 numbers.
    for (const ZVCoord& p : polygon) boundary.insert(boundary.end(), {p.x(), p.y(), p.z()});
    // An empty set is left out of the statement.
    std::string text = Array("adBoxAxes", std::vector<double>(m, m + 16)) + Array("adBoxBoundary", boundary);
    if (!inside.empty()) text += Array("adBoxInside", Ids(inside));
    if (!crossing.empty()) text += Array("adBoxCrossing", Ids(crossing));
    // An empty set leaves its place between the commas blank, so the other arguments keep their
    // positions: with nothing inside, the line ends in ", , adBoxCrossing".
    return text + "BOXMOVE adBoxAxes, adBoxBoundary, " + zv::FormatShortest(v.x()) + ", " +
           zv::FormatShortest(v.y()) + ", " + zv::FormatShortest(v.z()) + ", " +
           (inside.empty() ? "" : "adBoxInside") + ", " + (crossing.empty() ? "" : "adBoxCrossing") + "\n";
}
