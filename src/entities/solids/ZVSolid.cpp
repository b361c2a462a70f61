#include "entities/solids/ZVSolid.h"

bool g_bSelectingEdges = false;

const ZVSolid::GType ZVSolid::Type;
const ZVSolidFace::GType ZVSolidFace::Type;

std::unique_ptr<GAtom> ZVSolid::GType::construct() const { return std::make_unique<ZVSolid>(); }
std::unique_ptr<GAtom> ZVSolidFace::GType::construct() const { return std::make_unique<ZVSolidFace>(); }

ZVSolid* ZVSolid::downcast(GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<ZVSolid*>(atom) : nullptr;
}

const ZVSolid* ZVSolid::downcast(const GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<const ZVSolid*>(atom) : nullptr;
}

void ZVSolid::SetEdge(const ZVEntity* curve, ZVModellerShape edge) {
    for (auto& [c, e] : edges_)
        if (c == curve) {
            e = std::move(edge);
            return;
        }
    edges_.emplace_back(curve, std::move(edge));
}

const ZVModellerShape* ZVSolid::GetEdge(const ZVEntity* curve) const {
    for (const auto& [c, e] : edges_)
        if (c == curve) return &e;
    return nullptr;
}
