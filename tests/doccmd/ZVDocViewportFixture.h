#pragma once
// The document commands' part with more model viewports beside its first view: each new one looks
// down on the XY plane over the same 20 units as the first, and the part's views are numbered in
// the order they were added (the first view is 1). The conversation bar is sampled each time a loop
// waits, so that a test sees what each prompt offered.
#include "app/views/ZVMacroViews.h"
#include "app/views/ZVModelViewCore.h"
#include "app/views/ZVPartViewMacroViews.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <memory>
#include <vector>

class ZVDocViewportFixture : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        wait.onWait = [this] { bars.push_back(core.ConvBar().State()); };
    }
    void TearDown() override {
        wait.onWait = nullptr;
        ZVMacroViews::Set(nullptr);
        doc->SetActiveView(view.get());
        for (Viewport& v : viewports) core.ForgetView(v.view.get());
        viewports.clear();  // each leaves the part as it goes
        ZVDocCommandFixture::TearDown();
    }

    ZVModelViewCore* AddViewport() {
        Viewport v;
        v.hview = std::make_unique<HBaseView>(model.get(), 0);
        v.hview->Init(false, false);
        v.view = std::make_unique<ZVModelViewCore>(doc.get(), &core);
        v.view->SetHView(v.hview.get());
        v.view->SetPixelSize(kPixels, kPixels);
        v.view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
        v.view->SetCamera(&target, &position, &field, &up);
        v.view->Update();
        viewports.push_back(std::move(v));
        return viewports.back().view.get();
    }
    // The part's views in its order (the first view, then the viewports added).
    std::vector<ZVPartViewCore*> Views() const {
        std::vector<ZVPartViewCore*> out{view.get()};
        for (const Viewport& v : viewports) out.push_back(v.view.get());
        return out;
    }
    static ZVCoord Eye(const ZVPartViewCore& v) {
        HPoint p;
        v.GetCamera(nullptr, &p, nullptr, nullptr);
        return ZVCoord(p.x, p.y, p.z);
    }
    static ZVCoord Target(const ZVPartViewCore& v) {
        HPoint p;
        v.GetCamera(&p, nullptr, nullptr, nullptr);
        return ZVCoord(p.x, p.y, p.z);
    }
    static ZVCoord Up(const ZVPartViewCore& v) {
        HPoint p;
        v.GetCamera(nullptr, nullptr, nullptr, &p);
        return ZVCoord(p.x, p.y, p.z);
    }
    // Runs recorded text in the part through the program's views.
    void Replay(const std::string& text) {
        ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message << "\n" << text;
    }

    struct Viewport {
        std::unique_ptr<HBaseView> hview;
        std::unique_ptr<ZVModelViewCore> view;
    };
    std::vector<Viewport> viewports;
    std::vector<ZVMenuState> bars;  // the bar as each wait began
};
