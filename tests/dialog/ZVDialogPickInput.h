#pragma once
// The answers a dialog's pick in the model gets in a test: one entity or one position, or an
// ending event, with what was asked noted (the prompt, the flags or the method, and whether the
// dialog was out of the way). Every other prompt answers 29.
#include "app/frame/ZVInputEvent.h"
#include "entities/document/ZVPartDocInput.h"
#include "entities/object/ZVEntity.h"

#include <QWidget>

#include <string>
#include <vector>

class ZVDialogPickInput final : public ZVPartDocInput {
public:
    ZVDialogPickInput() { Set(this); }
    ~ZVDialogPickInput() override { Set(nullptr); }

    struct Asked {
        std::string prompt;
        unsigned long flags = 0;
        int method = 0;
        bool dialogShown = false;
    };
    std::vector<Asked> asked;
    ZVEntity* pick = nullptr;
    ZVCoord position{0, 0, 0};
    int answer = EvNone;  // the event an entity pick ends with
    int posAnswer = 1;    // what GetPos answers: the method used, or an ending event
    QWidget* dialog = nullptr;

    Events GetOneEntity(ZVPartDoc&, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*&,
                        unsigned long flags, int*, double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*,
                        std::string*, zv_ptr_set<ZVEntity>*, const char*, unsigned long) override {
        asked.push_back({prompt, flags, 0, Shown()});
        if (answer == EvNone) entity = zv_ptr<ZVEntity>(pick, 6);
        return static_cast<Events>(answer);
    }
    Events GetPos(ZVPartDoc&, const char* prompt, int& method, ZVCoord& point, const char*, ZVAnim*, int,
                  const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override {
        asked.push_back({prompt, 0, method, Shown()});
        if (posAnswer >= 1 && posAnswer <= 9) {
            point = position;
            method = posAnswer;
        }
        return static_cast<Events>(posAnswer);
    }

    // clang-format off
    Events GetPos(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, ZVAnim*, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override { return No(); }
    Events GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool, ZVAnim*) override { return No(); }
    Events GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) override { return No(); }
    Events GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*, ZVAnim*) override { return No(); }
    Events GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*, ZVAnim*) override { return No(); }
    Events GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*, double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) override { return No(); }
    Events GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) override { return No(); }
    int FindEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, zv_ptr_set<ZVEntity>*) override { return 54; }
    // clang-format on

private:
    bool Shown() const { return dialog && dialog->isVisible(); }
    static Events No() { return static_cast<Events>(29); }
};
