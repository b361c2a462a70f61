/*
 * Writes display attributes, entity links and marker strings on modeller shapes and reads them
 * back. Attributes travel as text with four numbers in a fixed order: MakeAttribText writes it and
 * ParseAttribText reads it, so the two have to change together. AttachPair puts two such texts on
 * a shape, the entity's own values under kAttr and the overrides under kAttrMod. A whole body can
 * keep its text in an attribute table, where a level number and name follow the four numbers, and
 * the readers cut that tail off before parsing.
 */
#include "entities/object/ZVModellerEntityAttribs.h"

#include "base/ZVNumText.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVLiveRefTable.h"
#include "modeller/bodies/ZVModellerAttributes.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 4> kFields = {"Color=", "Style=", "Width=", "Pen="};

void AttachPair(const std::string& attr, const std::string& mod, const ZVModellerShape& shape) {
    ZVModellerAttributes::SetString(shape, ZVModellerEntityAttribs::kAttr, attr);
    ZVModellerAttributes::SetString(shape, ZVModellerEntityAttribs::kAttrMod, mod);
}

ZVIndirectEntRef* LiveRefFor(const ZVEntity& entity, const ZVIndirectEntRef* ref, ZVLiveRefTable* table) {
    if (!ref || !table) return nullptr;
    return table->Share(entity.GetEitherKey(true), ref, &entity);
}

}  // namespace

// Colour 5, style 1, width 2 and pen 3 give "Color=5, Style=1, Width=2, Pen=3".
std::string ZVModellerEntityAttribs::MakeAttribText(const ZVBasicAttrib& a) {
    return "Color=" + zv::FormatInt(a.colour) + ", Style=" + zv::FormatInt(a.style) +
           ", Width=" + zv::FormatInt(a.width) + ", Pen=" + zv::FormatInt(a.pen);
}

std::string ZVModellerEntityAttribs::MakeNetAttribText(const ZVEntity& entity) {
    ZVBasicAttrib a;
    a.colour = entity.GetNetColor();
    a.style = entity.GetNetStyle();
    a.width = entity.GetNetWidth();
    a.pen = entity.GetNetPen();
    return MakeAttribText(a);
}

std::string ZVModellerEntityAttribs::MakeOverrideAttribText(const ZVEntity& entity, const ZVDrawInst* inst) {
    // An override's field counts only when its flag is 2 (set in the view); 0 leaves the entity's own
    // value and 1 inherits it, both 255 here.
    constexpr unsigned char kOverridden = 2;
    ZVBasicAttrib mod;  // 255: not overridden
    // Without a drawing instance, or without an override for the entity, all four stay 255. An
    // override with colour 7 and only the colour flag at 2 gives "Color=7, Style=255, Width=255,
    // Pen=255".
    if (const ZVAttrib* o = inst ? ZVDrawInstView::Of(inst)->FindAttribOverride(&entity) : nullptr) {
        if (o->GetColorFlags() == kOverridden) mod.colour = o->GetColor();
        if (o->GetStyleFlags() == kOverridden) mod.style = o->GetStyle();
        if (o->GetWidthFlags() == kOverridden) mod.width = o->GetWidth();
        if (o->GetPenFlags() == kOverridden) mod.pen = o->GetPen();
    }
    return MakeAttribText(mod);
}

void ZVModellerEntityAttribs::AttachAttribAndModToENTITY(const ZVEntity& entity, const ZVDrawInst* inst,
                                                         const ZVModellerShape& shape) {
    AttachPair(MakeNetAttribText(entity), MakeOverrideAttribText(entity, inst), shape);
}

void ZVModellerEntityAttribs::AttachAttribAndModToENTITYList(const ZVEntity& entity, const ZVDrawInst* inst,
                                                             const std::vector<ZVModellerShape>& shapes) {
    if (shapes.empty()) return;
    const std::string attr = MakeNetAttribText(entity);
    const std::string mod = MakeOverrideAttribText(entity, inst);
    for (const ZVModellerShape& shape : shapes) AttachPair(attr, mod, shape);
}

void ZVModellerEntityAttribs::AttachLiveRefToENTITY(const ZVEntity& entity, const ZVIndirectEntRef* ref,
                                                    ZVLiveRefTable* table, const ZVModellerShape& shape) {
    // Tested before LiveRefFor, so that a null shape does not leave a new copy in the table.
    if (shape.IsNull()) return;
    if (ZVIndirectEntRef* live = LiveRefFor(entity, ref, table))
        ZVModellerAttributes::SetAtom(shape, kLiveRef, live);
}

void ZVModellerEntityAttribs::AttachLiveRefToENTITYList(const ZVEntity& entity, const ZVIndirectEntRef* ref,
                                                        ZVLiveRefTable* table,
                                                        const std::vector<ZVModellerShape>& shapes) {
    if (shapes.empty()) return;
    ZVIndirectEntRef* live = LiveRefFor(entity, ref, table);
    if (!live) return;
    for (const ZVModellerShape& shape : shapes) ZVModellerAttributes::SetAtom(shape, kLiveRef, live);
}

void ZVModellerEntityAttribs::GetAttribAndModFromENTITY(const ZVModellerShape& shape, ZVBasicAttrib& attrib,
                                                        ZVBasicAttrib& mod, const ZVModellerAttribTable* owner) {
    // These values remain when no text is found or it does not parse, since ParseAttribText leaves
    // its output alone on failure.
    attrib = ZVBasicAttrib{0, 1, 1, 1};
    mod = ZVBasicAttrib{};
    // The shape's own text, else its body's: from the body's table, else on the body the shape was
    // taken from. A body's "ZVAttr" may go on with the level after the pen.
    const auto read = [&](const char* name, ZVBasicAttrib& out) {
        // A text on the shape itself ends the search even when it does not parse; the body is not
        // asked then.
        if (const auto text = ZVModellerAttributes::FindString(shape, name)) {
            (void)ParseAttribText(*text, out);
            return;
        }
        std::optional<std::string> text;
        if (const std::string* held = owner ? owner->FindString({}, name) : nullptr) text = *held;
        if (!text) text = ZVModellerAttributes::FindString(shape.OwnerBody(), name);
        if (!text) return;
        const std::size_t pen = text->find("Pen=");
        // The cut falls at the first comma after the pen: "Color=5, Style=1, Width=2, Pen=3,
        // Level#4, LevelName:A" is parsed as far as "Pen=3". Without it the last field would run
        // to the end of the text and take the level with it.
        const std::size_t end = pen == std::string::npos ? std::string::npos : text->find(',', pen);
        (void)ParseAttribText(text->substr(0, end), out);
    };
    read(kAttr, attrib);
    read(kAttrMod, mod);
}

ZVIndirectEntRef* ZVModellerEntityAttribs::GetLiveRef(const ZVModellerShape& shape) {
    return ZVIndirectEntRef::downcast(ZVModellerAttributes::FindAtom(shape, kLiveRef));
}

void ZVModellerEntityAttribs::AttachLiveEnt(const ZVModellerShape& shape, const ZVEntity& entity) {
    (void)ZVModellerAttributes::SetAtom(shape, kLiveEnt, const_cast<ZVEntity*>(&entity));
}

ZVEntity* ZVModellerEntityAttribs::GetLiveEnt(const ZVModellerShape& shape) {
    return ZVEntity::downcast(ZVModellerAttributes::FindAtom(shape, kLiveEnt));
}

bool ZVModellerEntityAttribs::ParseAttribText(const std::string& text, ZVBasicAttrib& out) {
    // The values are collected here and copied to out only after all four fields pass, so a bad
    // text never leaves out half filled.
    std::array<unsigned char, 4> values{};
    std::string_view rest(text);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (i > 0) {
            if (rest.substr(0, 2) != ", ") return false;
            rest.remove_prefix(2);
        }
        if (rest.substr(0, kFields[i].size()) != kFields[i]) return false;
        rest.remove_prefix(kFields[i].size());
        // The first three numbers end at the next comma; the last takes all that is left, so a
        // caller has to cut off whatever follows the pen.
        const std::size_t end = i + 1 < kFields.size() ? rest.find(',') : rest.size();
        if (end == std::string_view::npos) return false;
        const std::optional<long long> v = zv::ParseInt(rest.substr(0, end));
        // The range test comes before the cast, which would turn 256 into 0.
        if (!v || *v < 0 || *v > 255) return false;
        values[i] = static_cast<unsigned char>(*v);
        rest.remove_prefix(end);
    }
    out = ZVBasicAttrib{values[0], values[1], values[2], values[3]};
    return true;
}

void ZVModellerEntityAttribs::AttachAttribPairToENTITY(const ZVBasicAttrib& attrib, const ZVBasicAttrib& mod,
                                                       const ZVModellerShape& shape) {
    AttachPair(MakeAttribText(attrib), MakeAttribText(mod), shape);
}

// Writes the values it read as new text, so the edge is given a full pair: a source with no text
// on itself or its body passes on 0, 1, 1, 1 and an override with nothing set. The marker is
// copied separately because it is not part of that text.
void ZVModellerEntityAttribs::CopyAttribAndModToEdge(const ZVModellerShape& source,
                                                     const ZVModellerShape& edge) {
    ZVBasicAttrib attrib, mod;
    GetAttribAndModFromENTITY(source, attrib, mod);
    AttachAttribPairToENTITY(attrib, mod, edge);
    if (AttrIsNotOverridden(source)) DontOverrideAttr(edge);
}

void ZVModellerEntityAttribs::DontOverrideAttr(const ZVModellerShape& shape) {
    // The name doubles as the value, as AttrIsNotOverridden only asks whether the string is there.
    ZVModellerAttributes::SetString(shape, kDontOverride, kDontOverride);
}

bool ZVModellerEntityAttribs::AttrIsNotOverridden(const ZVModellerShape& shape) {
    return ZVModellerAttributes::FindString(shape, kDontOverride).has_value();
}

void ZVModellerEntityAttribs::PreventPHLContribution(const ZVModellerShape& shape) {
    ZVModellerAttributes::SetString(shape, kNoPHL, kNoPHL);
}

bool ZVModellerEntityAttribs::PHLContributionPrevented(const ZVModellerShape& shape) {
    return !shape.IsNull() && ZVModellerAttributes::FindString(shape, kNoPHL).has_value();
}

// Only the fields the caller set are changed. Colour 7 with the rest kUnset turns "Color=5,
// Style=1, Width=2, Pen=3" into "Color=7, Style=1, Width=2, Pen=3"; a shape without readable text
// starts from 0, 1, 1, 1 and ends as 7, 1, 1, 1.
void ZVModellerEntityAttribs::UpdateAttribOnENTITYList(const ZVBasicAttrib& attrib,
                                                       const std::vector<ZVModellerShape>& shapes) {
    for (const ZVModellerShape& shape : shapes) {
        if (shape.IsNull()) continue;
        ZVBasicAttrib now{0, 1, 1, 1};
        if (const auto text = ZVModellerAttributes::FindString(shape, kAttr))
            (void)ParseAttribText(*text, now);
        ZVBasicAttrib written = attrib;  // the caller's set stays as given for the next shape
        if (written.colour == ZVBasicAttrib::kUnset) written.colour = now.colour;
        if (written.style == ZVBasicAttrib::kUnset) written.style = now.style;
        if (written.width == ZVBasicAttrib::kUnset) written.width = now.width;
        if (written.pen == ZVBasicAttrib::kUnset) written.pen = now.pen;
        ZVModellerAttributes::SetString(shape, kAttr, MakeAttribText(written));
    }
}

// The level goes after the four numbers, and RetrieveZVEntityAttribFromBody finds it by the '#'
// and ':' signs. The name has to stay last, as it is read to the end of the text and may hold
// commas: level 2.1 named Walls ends the text with ", Level#2.1, LevelName:Walls".
void ZVModellerEntityAttribs::AttachZVEntityAttribToBody(ZVModellerAttribTable& table,
                                                         const ZVBasicAttrib& attrib,
                                                         const std::string& levelNumber,
                                                         const std::string& levelName) {
    (void)table.Set({}, kAttr, MakeAttribText(attrib) + ", Level#" + levelNumber + ", LevelName:" + levelName,
                    ZVModellerAttribTable::kBodyActions);
}

// Returns false only when the table holds no text for the body. With a text it returns true, and a
// part that is missing or does not parse leaves the caller's value as it was.
bool ZVModellerEntityAttribs::RetrieveZVEntityAttribFromBody(ZVModellerAttribTable& table,
                                                             ZVBasicAttrib& attrib, std::string& levelNumber,
                                                             std::string& levelName, bool remove) {
    const std::string* found = table.FindString({}, kAttr);
    if (!found) return false;
    const std::string text = *found;
    // The four display fields come first; the level parts follow them.
    const std::size_t pen = text.find("Pen=");
    const std::size_t end = pen == std::string::npos ? text.size() : text.find(',', pen);
    ZVBasicAttrib read = attrib;
    if (ParseAttribText(text.substr(0, end == std::string::npos ? text.size() : end), read)) {
        attrib.colour = read.colour, attrib.style = read.style, attrib.width = read.width,
        attrib.pen = read.pen;
    }
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
        // In "Level#2.1, LevelName:Walls" the run of digits and dots ends at the comma and gives
        // "2.1".
        const std::size_t stop = text.find_first_not_of("0123456789.", hash + 1);
        levelNumber = text.substr(hash + 1, stop == std::string::npos ? std::string::npos : stop - hash - 1);
    }
    if (const std::size_t colon = text.find(':'); colon != std::string::npos)
        levelName = text.substr(colon + 1);
    if (remove) (void)table.Remove({}, kAttr);
    return true;
}
