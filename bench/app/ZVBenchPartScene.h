// A part with its display model and one windowless model view, as the benchmarks of commands, drags
// and views set it up. A benchmark derives its scene from this, opens the part, fills it, opens the
// view (after the part's geometry went into the display database, where that matters) and closes
// everything in its own destructor while what it owns (the host, animations) still lives.
#pragma once

#include "app/views/ZVPartViewCore.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/ZVStore.h"

#include <memory>

struct ZVBenchPartScene {
    std::unique_ptr<ZVPartDoc> doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;

    ZVBenchPartScene() = default;
    ZVBenchPartScene(const ZVBenchPartScene&) = delete;
    ZVBenchPartScene& operator=(const ZVBenchPartScene&) = delete;
    ~ZVBenchPartScene() { ClosePart(); }

    // A new part drawn into its own display model, with undo recording off. Returns its store.
    ZVStore& OpenPart() {
        doc = std::make_unique<ZVPartDoc>();
        model = std::make_unique<HBaseModel>();
        doc->SetDisplayModel(model.get());
        ZVStore& store = doc->GetGDoc(false);
        store.set_undo(false);
        return store;
    }

    // The model view of `width` by `height` pixels; `initSegment` gives it its own segment. The view
    // is not yet one of the part's views (see ShowView), so a camera can be set first.
    void OpenView(int width, int height, bool initSegment = true) {
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), nullptr);
        view->SetHView(hview.get());
        view->SetPixelSize(width, height);
        if (initSegment) view->InitSegment();
    }

    // Adds the view to the part's views, and makes it the active one when `activate`.
    void ShowView(bool activate = true) {
        doc->AddView(view.get());
        if (activate) doc->SetActiveView(view.get());
    }

    // Takes the view away and closes the part; nothing happens a second time.
    void ClosePart() {
        if (!doc) return;
        if (view) doc->RemoveView(view.get());  // also stops it being the active view
        view.reset();
        hview.reset();
        doc->SetDisplayModel(nullptr);
        doc.reset();
        model.reset();
    }
};
