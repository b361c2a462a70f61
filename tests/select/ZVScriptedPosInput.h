#pragma once
// A stand-in for the part's position prompt that answers each GetPos from a list: the answer's
// result, the cursor positions the user drags through (each fed to the prompt's animation as a
// mouse move) and the position taken. Every other prompt answers 29.
#include "app/commands/ZVAnim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocInput.h"
#include "entities/locations/ZVLocation.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct ZVScriptedPosition {
    int result = 9;             // the prompt's result: 1-9 a position taken, 13-17 an ending event
    std::vector<ZVCoord> drag;  // the cursor positions the user moves through first
    ZVCoord point;              // the position taken
};

class ZVScriptedPosInput final : public ZVPartDocInput {
public:
    std::deque<ZVScriptedPosition> answers;
    std::vector<std::string> prompts;        // every position prompt, in order
    std::function<void()> afterEachMove;     // called after each drag position
    std::function<void(ZVAnim&)> afterDrag;  // called with the prompt's animation after its drag
    // Answers the general selection when set (else it answers as no input would).
    std::function<Events(zv_ptr_set<ZVEntity>& result, weak_ptr_set<ZVLevel>* levels)> genSel;
    bool sawAnimation = false;

    Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, ZVCoord& point, const char*, ZVAnim* anim,
                  int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*,
                  bool) override {
        prompts.push_back(prompt ? prompt : "");
        if (answers.empty()) return static_cast<Events>(14);
        const ZVScriptedPosition a = answers.front();
        answers.pop_front();
        if (anim) {
            sawAnimation = true;
            anim->SmartPosBegin(&doc);
            for (const ZVCoord& p : a.drag) {
                anim->SmartPosUpdate(EvMouseMove, p);
                if (afterEachMove) afterEachMove();
            }
            if (afterDrag) afterDrag(*anim);
            anim->SmartPosEnd();
        }
        if (a.result >= 1 && a.result <= 9) {
            point = a.point;
            method = a.result;
        }
        return static_cast<Events>(a.result);
    }
    // With `locations`, the location form answers from the same list with a plain location at the
    // position taken, and keeps the name it would be recorded under; else it answers 29.
    bool locations = false;
    std::vector<std::string> names;
    Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                  ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                  ZVPartView** view, unsigned long mask, const char* menu, bool smart) override {
        if (!locations) return No();
        names.push_back(name ? name : "");
        ZVCoord p;
        const Events rc =
            GetPos(doc, prompt, method, p, name, anim, rbType, rbPoints, rbValue, view, mask, menu, smart);
        if (rc >= 1 && rc <= 9) loc = doc.GetGDoc().create<ZVLocation>(p, nullptr, nullptr);
        return rc;
    }
    Events GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool,
                        ZVAnim*) override {
        return No();
    }
    Events GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) override {
        return No();
    }
    Events GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*,
                        ZVAnim*) override {
        return No();
    }
    Events GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*,
                            ZVAnim*) override {
        return No();
    }
    Events GetOneEntity(ZVPartDoc&, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*,
                        double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*, std::string*,
                        zv_ptr_set<ZVEntity>*, const char*, unsigned long) override {
        return No();
    }
    Events GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&,
                          ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*,
                          double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) override {
        return No();
    }
    Events GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int,
                     std::vector<ZVCoord>&, ZVPartView**) override {
        return No();
    }
    Events GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                  unsigned long buttons, weak_ptr_set<ZVLevel>* levels) override {
        if (genSel) return genSel(result, levels);
        return ZVPartDocInput::GenSel(doc, prompt, result, flags, buttons, levels);
    }
    Events HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) override { return No(); }
    int FindEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*,
                double*, zv_ptr_set<ZVEntity>*) override {
        return 54;
    }

private:
    static Events No() { return static_cast<Events>(29); }
};
