#include "entities/object/ZVModellerEntityAttribs.h"

#include "base/ZVNumText.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVLiveRefTable.h"
#include "modeller/ZVModellerAttributes.h"

#include <array>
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

std::string ZVModellerEntityAttribs::MakeAttribText(const ZVBasicAttrib& a) {
    return "Color=" + zv::FormatInt(a.colour) + ", Style=" + zv::FormatInt(a.style) + ", Width=" +
           zv::FormatInt(a.width) + ", Pen=" + zv::FormatInt(a.pen);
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
    if (shape.IsNull()) return;
    if (ZVIndirectEntRef* live = LiveRefFor(entity, ref, table)) ZVModellerAttributes::SetAtom(shape, kLiveRef, live);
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
                                                        ZVBasicAttrib& mod) {
    attrib = ZVBasicAttrib{0, 1, 1, 1};
    mod = ZVBasicAttrib{};
    if (const auto text = ZVModellerAttributes::FindString(shape, kAttr)) (void)ParseAttribText(*text, attrib);
    if (const auto text = ZVModellerAttributes::FindString(shape, kAttrMod)) (void)ParseAttribText(*text, mod);
}

ZVIndirectEntRef* ZVModellerEntityAttribs::GetLiveRef(const ZVModellerShape& shape) {
    return ZVIndirectEntRef::downcast(ZVModellerAttributes::FindAtom(shape, kLiveRef));
}

bool ZVModellerEntityAttribs::ParseAttribText(const std::string& text, ZVBasicAttrib& out) {
    std::array<unsigned char, 4> values{};
    std::string_view rest(text);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (i > 0) {
            if (rest.substr(0, 2) != ", ") return false;
            rest.remove_prefix(2);
        }
        if (rest.substr(0, kFields[i].size()) != kFields[i]) return false;
        rest.remove_prefix(kFields[i].size());
        const std::size_t end = i + 1 < kFields.size() ? rest.find(',') : rest.size();
        if (end == std::string_view::npos) return false;
        const std::optional<long long> v = zv::ParseInt(rest.substr(0, end));
        if (!v || *v < 0 || *v > 255) return false;
        values[i] = static_cast<unsigned char>(*v);
        rest.remove_prefix(end);
    }
    out = ZVBasicAttrib{values[0], values[1], values[2], values[3]};
    return true;
}
