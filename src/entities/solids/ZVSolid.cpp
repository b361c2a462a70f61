#include "entities/solids/ZVSolid.h"

bool g_bSelectingEdges = false;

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
