#pragma once
// The scene of the label pictures: a two-line label at (-10, 25) with two leaders, a surface-texture
// symbol at (35, 5) with two leaders, and a point target of each kind 8 across at y = -35, drawn
// into the holder's segment in the Box font, text height 3. The field (-40..70, -45..35) holds them.
#include "display/ZVPointTargetSymbols.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"

#include <vector>

struct ZVLabelScene {
    static constexpr double kLeft = -40, kRight = 70, kBottom = -45, kTop = 35;

    ZVLabel* label = nullptr;
    ZVSurfaceTexture* texture = nullptr;
    ZVTarget* targets[3] = {};

    static ZVMatrix At(double x, double y) {
        ZVMatrix m;
        m.Translate(ZVCoord(x, y, 0));
        return m;
    }
    // The target symbols are built into `db`'s include library first. False when something could
    // not be drawn.
    bool Build(ZVStore& store, ZVBase* holder, ZVGraphicsDB& db) {
        ZVPointTargetSymbols::Build(db);
        ZVNoteAttrib a;
        a.font = "Box";
        a.height = 3;
        a.aspect = 0.8;
        a.arrowStyle = 1;
        a.leaderSide = 2;
        g_array<ZVLeader> leaders;
        // Tips in the label's own coordinates: it stands at (-10, 25).
        for (const ZVCoord tip : {ZVCoord(-20, -5, 0), ZVCoord(-22, -25, 0)}) {
            ZVLeader leader(g_array<ZVCoord>{tip, tip + ZVCoord(1, 0, 0)}, ZVArrowhead());
            leader.AlignArrow();
            leaders.push_back(leader);
        }
        label = store.create<ZVLabel>(holder, a, At(-10, 25), zv_string("BORE 10\nDEPTH 20"), nullptr,
                                      ZVWitness(), leaders, std::vector<ZVLocation*>(), nullptr);
        ZVSurfaceTexture::Texts texts{"3.2", "1.6", "0.8", "0.1", "0.05", "5", "2"};
        texture = store.create<ZVSurfaceTexture>(a, At(35, 5), 3, 4, 0, 0.0, texts, holder, nullptr, nullptr);
        for (const ZVCoord tip : {ZVCoord(-15, -20, 0), ZVCoord(15, -20, 0)}) {
            ZVLeader leader(g_array<ZVCoord>{tip, tip}, ZVArrowhead());
            texture->AddLeader(leader, nullptr);
        }
        for (unsigned char kind = 0; kind < 3; ++kind)
            targets[kind] = store.create<ZVTarget>(holder, ZVEntityAttrib(), At(-20 + 20 * kind, -35),
                                                   nullptr, 8.0, static_cast<ZVTarget::PointType>(kind));
        if (label->AddToHDB(false) != 0 || texture->AddToHDB(false) != 0) return false;
        for (ZVTarget* t : targets)
            if (t->AddToHDB(false) != 0) return false;
        return true;
    }
};
