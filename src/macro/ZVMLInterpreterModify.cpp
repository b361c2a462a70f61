// ZVMLInterpreter's run: MODIFYENT, the edit a curve's modify sheet accepted, applied to the entity
// the edit command picked through the page's own model. Every value is read and checked before the
// entity changes, so that a refused statement leaves it as it was.
#include "app/commands/ZVModCurveModels.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <cstddef>
#include <string>

namespace {

struct Kind {
    const char* name;
    std::size_t values;
};
constexpr Kind kKinds[] = {{"LINE", 6}, {"POINT", 3}, {"ARC", 6}};

}  // namespace

// MODIFYENT h, KIND, values.
void ZVMLInterpreter::Run::DoModifyEnt(std::string_view args) {
    ReadArgs(args, 2, 2 + 6);
    const zv_ptr<ZVEntity> entity = EntityArg(0);
    const std::string& kind = Name(1);
    const Kind* known = nullptr;
    for (const Kind& k : kKinds)
        if (kind == k.name) known = &k;
    if (!known) Fail(Which(1) + ": " + kind + " is not a kind of curve MODIFYENT changes");
    if (args_.size() != 2 + known->values)
        Fail(std::string(keyword_) + ": " + kind + " takes " + std::to_string(known->values) +
             " values, not " + std::to_string(args_.size() - 2));
    double v[6] = {};
    for (std::size_t i = 0; i < known->values; ++i) v[i] = Number(2 + i);

    if (known == &kKinds[0]) {
        auto* line = dynamic_cast<ZVLine*>(entity.get());
        if (!line) Fail(Which(0) + ": " + Name(0) + " is not a line");
        ZVModLineModel model(*line);
        model.Load();
        model.start = ZVCoord(v[0], v[1], v[2]);
        model.end = ZVCoord(v[3], v[4], v[5]);
        if (!model.Apply()) Fail(std::string(keyword_) + ": the line's ends must be finite and apart");
    } else if (known == &kKinds[2]) {
        auto* arc = dynamic_cast<ZVArc*>(entity.get());
        if (!arc) Fail(Which(0) + ": " + Name(0) + " is not an arc");
        ZVModArcModel model(*arc);
        model.Load();
        model.start = v[0];
        model.end = v[1];
        model.radius = v[2];
        model.centre = ZVCoord(v[3], v[4], v[5]);
        if (!model.Apply())
            Fail(std::string(keyword_) + ": the arc's radius must be positive and every value finite");
    } else {
        auto* point = dynamic_cast<ZVPoint*>(entity.get());
        if (!point) Fail(Which(0) + ": " + Name(0) + " is not a point");
        ZVModPointModel model(*point);
        model.Load();
        model.position = ZVCoord(v[0], v[1], v[2]);
        if (!model.Apply()) Fail(std::string(keyword_) + ": the point must be finite");
    }
    closeStep_ = true;  // one undo step, as OK of the sheet made
}
