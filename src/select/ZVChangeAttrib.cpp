/*
 * Carries a choice of attributes over to a selection and writes the macro text that repeats it.
 * ValuesOf converts picker indexes to entity values, with -1 for "leave alone"; Apply then sends
 * each entity either to a direct change or to an override in the active drawing instance. The
 * interpreter reaches the same Apply through a registered object, so the command and a replayed
 * macro follow the same rules.
 */
#include "select/ZVChangeAttrib.h"

#include "entities/curves/ZVPolyline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVAttrib.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"

#include <cstdio>
#include <vector>

namespace {

// The flag that marks a field of a drawing instance's override as overriding the entity's value.
constexpr unsigned char kOverrides = 2;

// Each setter is called on its own and its result dropped, so a refusal of one attribute does not
// stop the others.
void ChangeEntity(ZVEntity& e, const ZVMLAttribValues& v, ZVLevel* level) {
    if (level) level->add_entity(&e);
    if (v.colour != -1) (void)e.SetColor(static_cast<unsigned char>(v.colour));
    if (v.style != -1) (void)e.SetStyle(static_cast<unsigned char>(v.style));
    if (v.width != -1) (void)e.SetWidth(static_cast<unsigned char>(v.width));
    if (v.pen != -1) (void)e.SetPen(static_cast<unsigned char>(v.pen));
    if (v.setFill)
        if (auto* polyline = dynamic_cast<ZVPolyline*>(&e)) polyline->SetFillColor(v.fill);
}

// Collects the change in a fresh ZVAttrib and flags only the fields whose setter returned 0. A
// field left out or refused stays unflagged and so does not override the entity's own value.
void ChangeInInstance(ZVDrawInst& inst, ZVEntity& e, const ZVMLAttribValues& v) {
    ZVAttrib change;
    if (v.colour != -1 && change.SetColor(static_cast<unsigned char>(v.colour)) == 0)
        change.SetColorFlags(kOverrides);
    if (v.style != -1 && change.SetStyle(static_cast<unsigned char>(v.style)) == 0)
        change.SetStyleFlags(kOverrides);
    if (v.width != -1 && change.SetWidth(static_cast<unsigned char>(v.width)) == 0)
        change.SetWidthFlags(kOverrides);
    if (v.pen != -1 && change.SetPen(static_cast<unsigned char>(v.pen)) == 0) change.SetPenFlags(kOverrides);
    inst.AddAttribMod(&e, change);
    inst.UpdateModelGeometry(&e);
}

// Passes no level, so a replayed SETATTR leaves entities on the level they have.
class MacroChange final : public ZVMLAttribChange {
public:
    void Apply(ZVPartDoc& doc, const zv_ptr_set<ZVEntity>& selected,
               const ZVMLAttribValues& values) override {
        ZVChangeAttrib::Apply(doc, selected, values);
    }
};

// Drops trailing commas and blanks.
void StripTrailing(std::string& s) {
    while (!s.empty() && (s.back() == ',' || s.back() == ' ')) s.pop_back();
}

}  // namespace

// For example, style index 0 becomes 1, width index 3 becomes 7 and pen index 0 becomes 1, while
// colour 2 stays 2. Fill has no -1 marker, so its check box travels along as setFill.
ZVMLAttribValues ZVChangeAttrib::ValuesOf(const ZVChangeAttribChoice& c) {
    ZVMLAttribValues v;
    if (c.setColor && c.color != -1) v.colour = c.color;
    if (c.setStyle && c.style != -1) v.style = c.style + 1;
    if (c.setWidth && c.width != -1) v.width = 2 * c.width + 1;
    if (c.setPen && c.pen != -1) v.pen = c.pen + 1;
    v.setFill = c.setFill;
    v.fill = c.fillColor;
    return v;
}

void ZVChangeAttrib::Apply(ZVPartDoc& doc, const zv_ptr_set<ZVEntity>& selected,
                           const ZVMLAttribValues& values, ZVLevel* level) {
    const bool layout = doc.InLayoutMode();
    const ZVLayout* active = layout ? doc.GetActiveLayout() : nullptr;
    // Stays null outside layout mode or without an active layout or instance; model entities are
    // then passed over while a layout is shown.
    ZVDrawInst* inst = active ? active->GetActiveInstance() : nullptr;
    // Null and ghost entries are filtered here, so both loops below can hand over whatever they
    // find.
    const auto change = [&](ZVEntity* e) {
        if (!e || e->is_ghost()) return;
        if (!layout || e->GetLayout() != nullptr)
            ChangeEntity(*e, values, level);
        else if (inst)
            ChangeInInstance(*inst, *e, values);
    };
    if (!level) {
        for (auto it = selected.begin(); it.valid(); ++it) change(zv_ptr_set<ZVEntity>::element(it));
        return;
    }
    // A level change reparents the entities: they are held apart from the set while it runs.
    std::vector<zv_ptr<ZVEntity>> entities;
    entities.reserve(selected.size());
    for (auto it = selected.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) entities.emplace_back(zv_ptr_base(e, 6));
    // The pointer is fetched at the moment of the change, and one that has become null is skipped
    // by the lambda.
    for (const zv_ptr<ZVEntity>& held : entities) change(held.get());
}

// Colour 2 and width index 3 give "DEFATTR COLOR, LINEWIDTH" and "SETATTR , 3, 7". Names and
// values are added in step, because they match only by position. Colour is written one higher than
// ValuesOf gives it. With nothing checked, stripping leaves the bare words DEFATTR and SETATTR.
std::string ZVChangeAttrib::RecordText(const ZVChangeAttribChoice& c) {
    std::string def = "DEFATTR ";
    std::string set = "SETATTR , ";
    char number[32];
    const auto add = [&](bool on, const char* word, int value) {
        if (!on) return;
        def += word;
        std::snprintf(number, sizeof number, "%d, ", value);
        set += number;
    };
    add(c.setColor, "COLOR, ", c.color + 1);
    add(c.setStyle, "LINETYPE, ", c.style + 1);
    add(c.setWidth, "LINEWIDTH, ", 2 * c.width + 1);
    add(c.setPen, "PEN, ", c.pen + 1);
    if (c.setFill) {
        def += "FCOLOR, ";
        std::snprintf(number, sizeof number, "%x", c.fillColor);
        set += number;
        set += ", ";
    }
    StripTrailing(def);
    StripTrailing(set);
    return def + "\n" + set + "\n\n";
}

void ZVChangeAttrib::Install() {
    // Static because its address stays registered after this function returns.
    static MacroChange change;
    ZVMLAttribChange::Set(&change);
}
