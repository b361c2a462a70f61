#pragma once
// A part with a display model and one windowless view of 200 x 200 pixels looking down on the XY
// plane, 10 units across (20 pixels a unit, world (0, 0) at pixel (100, 100)), in a headless main
// frame. What the feedback classes draw is read back from the segment tree.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

class ZVFeedbackFixture : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        frame.SetActivePartDoc(&doc);
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &doc, &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(200, 200);
        view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(10, 10, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();  // the default light follows the camera from here on
        doc.AddView(view.get());
        doc.SetActiveView(view.get());
    }
    void TearDown() override {
        doc.SetActiveView(nullptr);
        doc.RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.SetDisplayModel(nullptr);
        model.reset();
        ZVStandardViews::Release();
        HBaseView::ResetStatics();
        ZVDisplayDB::Reset();
    }

    ZVGraphicsDB& gdb() { return ZVDisplayDB::Get(); }
    std::string Dump(long key) { return gdb().Dump(key); }
    std::string WholeTree() { return gdb().Dump(gdb().RootKey()); }
    long ModelKey() const { return model->GetModelKey(); }

    // The geometry below a segment, one item a line: its kind and its points to four decimals
    // (so that sines of right angles read as 0).
    std::string Drawn(long segment) {
        std::string out;
        for (const ZVGContent& c : gdb().ShowContents(segment, "geometry", true)) {
            const ZVGGeometry* g = gdb().Geometry(c.key);
            if (!g) continue;
            out += zvg::GeomKindName(g->kind);
            for (const ZVGPoint& p : g->points)
                out += " (" + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + ")";
            out += "\n";
        }
        return out;
    }
    static std::string Num(double v) {
        if (std::fabs(v) < 5e-5) v = 0.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", v);
        std::string s = text;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
    }

    ZVHeadlessFrame frame;
    ZVPartDoc doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
};
