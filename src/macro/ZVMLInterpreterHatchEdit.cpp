// ZVMLInterpreter's run: the changes of the detail and hatch edit commands on annotations already
// in the part. HATCHBORDER gives a hatch the current selection as more borders or takes it away;
// HATCHDATA gives the hatches of the current selection a pattern, spacing and angle;
// UpdateDetailEnts gives the current selection the active detail settings. Every field is read and
// checked before anything changes.
#include "app/commands/ZVDetailUpdate.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxTypes = 1u << 12;

}  // namespace

// HATCHBORDER hatch, add: the entities of the selection made before it (GENSEL) join the borders of
// the hatch the handle names (add 1) or leave them (add 0); the hatch fills its borders again.
void ZVMLInterpreter::Run::DoHatchBorder(std::string_view text) {
    ReadArgs(text, 2, 2);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    auto* hatch = dynamic_cast<ZVHatch*>(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!hatch) Fail(Which(0) + ": " + args_[0].text + " refers to no hatch");
    const int add = Int(1);
    if (add != 0 && add != 1) Fail(Which(1) + ": 1 (add) or 0 (remove) expected");
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the borders)");
    zv_ptr_set<ZVEntity> borders;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it) {
        ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
        if (e && !e->is_ghost() && e != hatch) borders.insert(*it);
    }
    if (add == 1)
        hatch->AddBorderEntities(borders);
    else
        hatch->RemoveBorderEntities(borders);
}

// HATCHDATA pattern, spacing, angle [, "name", line types, double flag]: every hatch of the
// selection made before it (GENSEL) takes the pattern number, |spacing|, the angle in radians and,
// for a pattern of the user's own (0, or past the built-in ones), its name, line types (an INT array
// of codes 0 to 4) and double flag; each fills its borders again.
void ZVMLInterpreter::Run::DoHatchData(std::string_view text) {
    ReadArgs(text, 3, 6);
    const int pattern = Int(0);
    if (pattern < 0 || pattern > 255) Fail(Which(0) + ": a pattern number from 0 to 255 expected");
    const double spacing = Number(1), angle = Number(2);
    if (!std::isfinite(spacing) || !(std::fabs(spacing) > 1e-8))
        Fail(Which(1) + ": the spacing must not be 0");
    if (!std::isfinite(angle)) Fail(Which(2) + ": the angle must be a finite number");
    const std::string name = Given(3) ? Text(3) : std::string();
    ZVHatch::Types types;
    if (Given(4)) {
        const std::vector<int>& codes = Ints(4);
        if (codes.size() > kMaxTypes) Fail(Which(4) + ": more line types than a pattern can hold");
        for (int c : codes) {
            if (c < 0 || c > 4) Fail(Which(4) + ": line types 0 to 4 expected");
            types.push_back(static_cast<std::uint8_t>(c));
        }
    }
    const int doubleFlag = IntOr(5, 0);
    if (doubleFlag != 0 && doubleFlag != 1) Fail(Which(5) + ": the double-hatch flag 0 or 1 expected");
    if (pattern == 0 && name.empty()) Fail(Which(3) + ": a pattern of the user's own needs its name");
    if (pattern > 18 && types.empty()) Fail(Which(4) + ": a pattern of the user's own needs its line types");
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the hatches)");
    std::vector<ZVHatch*> hatches;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it)
        if (auto* h = dynamic_cast<ZVHatch*>(zv_ptr_set<ZVEntity>::element(it)); h && !h->is_ghost())
            hatches.push_back(h);
    if (hatches.empty()) Fail(std::string(keyword_) + ": the selection holds no hatch");
    for (ZVHatch* h : hatches)
        if (h->SetHatchData(static_cast<unsigned char>(pattern), types, name, std::fabs(spacing), angle,
                            doubleFlag == 1) != 0)
            Fail(std::string(keyword_) + ": the hatch refuses the pattern");
}

// UpdateDetailEnts: the annotations of the selection made before it (GENSEL) take the part's
// active detail settings, as the detail update command gave them.
void ZVMLInterpreter::Run::DoUpdateDetailEnts(std::string_view text) {
    ReadArgs(text, 0, 0);
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the annotations)");
    std::vector<ZVEntity*> entities;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) entities.push_back(e);
    ZVDetailUpdate::Apply(doc_, entities);
}
