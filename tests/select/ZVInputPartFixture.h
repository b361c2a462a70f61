#pragma once
// A small part to pick, snap and measure in, for the tests of the selection layer's input: a
// headless main frame, a part with one level holding
//
//   two crossing lines   LineA (0, 0)-(4, 4) and LineB (0, 4)-(4, 0), crossing at (2, 2)
//   an arc               centre (-5, 2), radius 2, from 0 to 180 degrees: ends (-3, 2), (-7, 2)
//   a point              (-5, -3)
//   a polyline           (1, -2), (3, -4), (5, -2)
//   a plane              origin (6, 5), display scale 1: its symbol runs to (8, 5) and (6, 6)
//   a composite          of MemberA (-8, -6)-(-4, -6) and MemberB (-4, -6)-(-4, -8)
//
// all in the XY plane, shown in one windowless view of 400 x 400 pixels looking down on the XY
// plane, 20 units across (20 pixels a unit, world (0, 0) at pixel (200, 200)). Nothing lies near
// kEmpty. ZVSelectInput is installed, so the part's input members reach the selection layer.
//
// Input comes either as queued events (MoveTo, ClickAt: the input record is written first, as the
// view does) or as an input script (Play: each step runs when a loop waits with nothing queued).
// With ZV_TEST_CATALOG defined the program's texts are loaded (prompts, messages).
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVInputScript.h"
#include "app/views/ZVPartViewCore.h"
#include "app/frame/ZVScriptedWaitSource.h"
#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVSelectInput.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class ZVInputPartFixture : public ZVHeadlessFixture {
public:
    // The entities of the part, by what the tests use them for.
    enum class Role { LineA, LineB, Arc, Point, Polyline, Plane, Composite, MemberA, MemberB };
    static constexpr int kPixels = 400;     // the view's width and height
    static constexpr double kField = 20.0;  // units across the view
    static inline const ZVCoord kEmpty{8, -8, 0};

protected:
    void SetUp() override {
#ifdef ZV_TEST_CATALOG
        std::ifstream in(ZV_TEST_CATALOG, std::ios::binary);
        std::stringstream texts;
        texts << in.rdbuf();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(texts.str());
#endif
        ZVSelectInput::Install();
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        model = std::make_unique<HBaseModel>();
        doc->SetDisplayModel(model.get());
        frame.SetActivePartDoc(doc.get());
        BuildPart();
        {
            ZVOpenSegment open(model->GetModelKey());
            doc->GetDatabase()->AddToHDB(false);
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(kPixels, kPixels);
        view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
        doc->AddView(view.get());
        doc->SetActiveView(view.get());
    }
    void TearDown() override {
        frame.SetActivePartDoc(nullptr);
        doc->SetActiveView(nullptr);
        doc->RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.reset();  // the entities' displays go while the graphics tree is still there
        model.reset();
        ZVStandardViews::Release();
        HBaseView::ResetStatics();
        ZVDisplayDB::Reset();
    }

    // ---- the part
    ZVEntity* Entity(Role r) const {
        return roles.at(r);
    }
    template <typename T>
    T* As(Role r) const {
        return dynamic_cast<T*>(Entity(r));
    }
    // An entity pointer as the pick services hand them out.
    zv_ptr<ZVEntity> Ptr(Role r) const {
        return zv_ptr<ZVEntity>(Entity(r), 2);
    }
    static zv_ptr<ZVEntity> Ptr(ZVEntity* e) {
        return zv_ptr<ZVEntity>(e, 2);
    }
    ZVStore& store() {
        return doc->GetGDoc();
    }
    // Another entity on the part's level (shown at once).
    template <typename T>
    T* Add(T* e) {
        level->add_entity(e);
        return e;
    }
    ZVLine* AddLine(const ZVCoord& a, const ZVCoord& b) {
        return Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
    }

    // ---- input
    // The window position (pixels, y down) of a world point in the view.
    ZVCoord Pixels(ZVCoord p) const {
        view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p);
        return p;
    }
    // The cursor moves to / clicks at a world point of the view, queued as the view posts them.
    void MoveTo(const ZVCoord& p) {
        core.Post(ZVQueuedInput::Call([this, p] { core.SetLastWorldCoord(view.get(), p); }));
        core.PostEvent(EvMouseMove);
    }
    void ClickAt(const ZVCoord& p) {
        core.Post(ZVQueuedInput::Call([this, p] {
            core.SetLastWorldCoord(view.get(), p);
            core.SetLastWorldPick(view.get(), p);
        }));
        core.PostEvent(EvButtonDown);
        core.PostEvent(EvButtonUp);
        core.PostEvent(EvClick);
    }
    // From now on the waiting loops play this input script ("move active 4 4 0", "click active
    // ...", "key tab", "hold shift", "escape" ...; see ZVInputScript.h). A script that fails or runs
    // out while a prompt waits escapes that prompt; Player()->Error() says why.
    void Play(const std::string& text) {
        ZVResult<ZVInputScript> s = ZVInputScript::Parse(text, "test.script");
        ASSERT_TRUE(s.ok()) << s.error().message;
        player = std::make_unique<ZVInputScriptPlayer>(std::move(*s));
        wait.player = player.get();
    }
    ZVInputScriptPlayer* Player() {
        return player.get();
    }

    // The waits of the frame's loops: the script when one is played, else the frame's own steps.
    struct Wait final : ZVWaitSource {
        ZVInputScriptPlayer* player = nullptr;
        ZVScriptedWaitSource own;
        std::function<void()> onWait;  // called as each loop starts to wait, to look at the state then
        Woken WaitForInput(ZVMainFrameCore& f) override {
            if (onWait) onWait();
            return player ? player->WaitForInput(f) : own.WaitForInput(f);
        }
        Woken Poll(ZVMainFrameCore& f) override { return WaitForInput(f); }
        void Wake() override {}
        int QuitCode() const override { return 1; }
    };

    Wait wait;
    std::unique_ptr<ZVInputScriptPlayer> player;
    ZVHeadlessFrame frame{&wait};
    ZVMainFrameCore& core = frame.Core();
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
    ZVLevel* level = nullptr;
    std::map<Role, ZVEntity*> roles;

private:
    void BuildPart() {
        level = store().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
        doc->GetDatabase()->AddLevel(level);
        const ZVEntityAttrib a;
        roles[Role::LineA] = AddLine(ZVCoord(0, 0, 0), ZVCoord(4, 4, 0));
        roles[Role::LineB] = AddLine(ZVCoord(0, 4, 0), ZVCoord(4, 0, 0));
        ZVMatrix at;
        at.Translate(ZVCoord(-5, 2, 0));
        roles[Role::Arc] = Add(store().create<ZVArc>(nullptr, a, at, 2.0, 0.0, ZVMath::PI));
        roles[Role::Point] = Add(store().create<ZVPoint>(nullptr, a, ZVCoord(-5, -3, 0)));
        roles[Role::Polyline] = Add(store().create<ZVPolyline>(
            nullptr, a, std::vector<ZVCoord>{{1, -2, 0}, {3, -4, 0}, {5, -2, 0}}, false, false));
        ZVMatrix planeAt;
        planeAt.Translate(ZVCoord(6, 5, 0));
        roles[Role::Plane] = Add(store().create<ZVPlane>(nullptr, a, planeAt, 1.0));
        auto* composite = Add(store().create<ZVComposite>(nullptr, a, "Frame"));
        roles[Role::Composite] = composite;
        roles[Role::MemberA] = store().create<ZVLine>(nullptr, a, ZVCoord(-8, -6, 0), ZVCoord(-4, -6, 0));
        roles[Role::MemberB] = store().create<ZVLine>(nullptr, a, ZVCoord(-4, -6, 0), ZVCoord(-4, -8, 0));
        composite->add_entity(roles[Role::MemberA]);
        composite->add_entity(roles[Role::MemberB]);
    }
};
