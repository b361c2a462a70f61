#pragma once
// A part of a million short lines scattered over 2000 x 2000 units, on `levels` levels (one graphics
// segment each), shown in one windowless top view: what the selection benchmarks pick in. The
// random lines are the same in every run.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

struct ZVBigLinePart {
    static constexpr int kLines = 1'000'000;

    ZVHeadlessHost host;
    ZVHeadlessFrame frame;
    std::unique_ptr<ZVPartDoc> doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
    std::mt19937_64 random{11};

    // The view is width x height pixels and shows field (x, y) units around `centre`. `inModel`
    // runs with the model segment open after the part is in it (for segments of the caller's).
    ZVBigLinePart(int levels, int width, int height, const ZVCoord& centre, double fieldX, double fieldY,
                  const std::function<void()>& inModel = {}) {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        doc = std::make_unique<ZVPartDoc>();
        model = std::make_unique<HBaseModel>();
        doc->SetDisplayModel(model.get());
        frame.SetActivePartDoc(doc.get());
        ZVStore& store = doc->GetGDoc(false);
        store.set_undo(false);
        ZVDatabase* db = doc->GetDatabase();
        std::vector<ZVLevel*> made;
        for (int n = 1; n <= levels; ++n) {
            auto* level =
                store.create<ZVLevel>(nullptr, ("L" + std::to_string(n)).c_str(), n, true, true, true);
            db->AddLevel(level);
            made.push_back(level);
        }
        std::uniform_real_distribution<double> coord(-1000.0, 1000.0), length(0.5, 4.0),
            angle(0.0, 6.283185307179586);
        for (int i = 0; i < kLines; ++i) {
            const ZVCoord a(coord(random), coord(random), 0.0);
            const double l = length(random), t = angle(random);
            const ZVCoord b(a.x() + l * std::cos(t), a.y() + l * std::sin(t), 0.0);
            made[static_cast<size_t>(i % levels)]->add_entity(
                store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
        }
        {
            ZVOpenSegment open(model->GetModelKey());
            db->AddToHDB(false);
            if (inModel) inModel();
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(width, height);
        view->InitSegment();
        const HPoint target(float(centre.x()), float(centre.y()), 0),
            position(float(centre.x()), float(centre.y()), 10), field(float(fieldX), float(fieldY), 0),
            up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        doc->AddView(view.get());
        doc->SetActiveView(view.get());
    }
    ~ZVBigLinePart() {
        frame.SetActivePartDoc(nullptr);
        doc->SetActiveView(nullptr);
        doc->RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.reset();
        model.reset();
    }
    ZVBigLinePart(const ZVBigLinePart&) = delete;
    ZVBigLinePart& operator=(const ZVBigLinePart&) = delete;
};
