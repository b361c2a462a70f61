#pragma once
// The scene of the annotation pictures: a welding symbol with two reference lines at the origin
// (text height 1, lines 10 long, 4 apart) and the horizontal cutting-plane line with an offset
// step, four text heights a unit, at x = 24 under standard 0 and at x = 34 under standard 2
// (arrowheads 1.2 long on 0.8 shafts), drawn into the holder's segment.
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "platform/objstore/ZVStore.h"

#include <memory>
#include <tuple>

struct ZVAnnotationScene {
    ZVWeldingSymbol* weld = nullptr;
    ZVCuttingPlaneLine* lines[2] = {};

    // False when something could not be built or drawn.
    bool Build(ZVStore& store, ZVBase* holder) {
        ZVTextAttrib a;
        a.height = 1;
        a.arrowHeight = 1;
        a.arrowStyle = 1;
        weld = static_cast<ZVWeldingSymbol*>(
            store.adopt(std::make_unique<ZVWeldingSymbol>(holder, a, ZVMatrix(), 10.0, 4.0, nullptr)));
        WeldRefLine first;
        WeldSymbol fillet(WeldSymbol::Fillet, true, true);
        fillet.SetArrowString("6", 0);
        fillet.SetArrowString("50-150", 1);
        fillet.SetOtherString("8", 0);
        fillet.SetOtherContour(WeldSymbol::Convex);
        first.AddReplaceWeldSymbol(fillet);
        first.SetAllAround(true);
        first.SetFieldUp(true);
        first.SetTopTailText("GTAW");
        WeldRefLine second;
        WeldSymbol groove(WeldSymbol::VGroove, false, true);
        groove.SetOtherString("10", 0);
        groove.SetOtherString("60", 2);
        second.AddReplaceWeldSymbol(groove);
        second.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::Spot, true, false));
        second.SetTail(false);
        if (weld->ReplaceRefLine(first, 0) != 0 || weld->AddRefLine(second, -1) != 0 ||
            weld->AddToHDB(false) != 0)
            return false;
        for (int i = 0; i < 2; ++i) {
            ZVMatrix m;
            m.Translate(ZVCoord(24 + 10 * i, 8, 0));
            ZVTextAttrib ta;
            ta.height = 1;
            ZVEntityAttrib own;
            own.basic.style = 3;
            lines[i] = static_cast<ZVCuttingPlaneLine*>(store.adopt(std::make_unique<ZVCuttingPlaneLine>(
                holder, i == 0 ? 0 : 2, ZVCuttingPlaneLine::Horizontal, "A", 0, ta, own, ZVEntityAttrib(),
                ZVEntityAttrib(), ZVEntityAttrib(), true, 1.2, 0.8, m, nullptr)));
            for (const auto& [x, y, use] :
                 {std::tuple{1.0, 0.0, 0}, {0.0, -0.5, 1}, {0.25, -1.0, 2}, {0.5, -1.5, 1}, {1.0, -2.0, 0}})
                lines[i]->AddSamplePosition(x, y, static_cast<unsigned char>(use));
            if (lines[i]->AddToHDB(false) != 0) return false;
        }
        return true;
    }
};
