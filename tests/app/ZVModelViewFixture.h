/*
 * Runs viewport layouts against a real part and display model, with no window.
 * ZVHeadlessModelFrame registers itself with the part, owns up to four ZVTestViewport objects, and
 * replaces them when a layout needs other panes; ZVModelFrameRecord stores and reads that state
 * through the frame. The fixture prepares graphics, standard views and model, but a test creates
 * the frame itself, after SetUp has made the model the frame points to.
 */
#pragma once
// A part with a display model and a model frame without windows: viewports over view objects of
// their own in the graphics tree, laid out as the model frame lays them out (the positions and
// default views of the eight layouts), the standard views built and a recorder at hand.
#include "app/views/ZVModelFrameRecord.h"
#include "app/views/ZVModelViewCore.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/storage/ZVArchive.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <fstream>
#include <memory>
#include <string>

// A viewport that counts the fits a display view asks for.
class ZVTestViewport : public ZVModelViewCore {
public:
    ZVTestViewport(ZVPartDoc* doc, HBaseModel* model) : ZVModelViewCore(doc, nullptr) {
        view_ = std::make_unique<HBaseView>(model, 0);
        view_->Init(true, false);
        SetHView(view_.get());
        SetPixelSize(400, 300);
    }
    // Members are destroyed before the base class, so the base lets go of its raw pointer here,
    // while view_ still owns a live view.
    ~ZVTestViewport() override { SetHView(nullptr); }
    int fits = 0;

protected:
    void FitForDisplayView() override { ++fits; }

private:
    std::unique_ptr<HBaseView> view_;
};

// The model frame's viewport logic without its window.
class ZVHeadlessModelFrame : public ZVModelFrameRecord::Target, public ZVPartFrameLink {
public:
    ZVHeadlessModelFrame(ZVPartDoc& doc, HBaseModel* model) : doc_(doc), model_(model) {
        doc_.SetModelFrame(this);
        // layout_ starts at 99, which no layout uses, so this call always builds the single pane
        // of layout 0. The -1 keeps the tab width at 250, and clearing the counter afterwards
        // leaves only later rebuilds in it.
        LayoutViewports(0, 0, 0, 0, 0, -1);
        rebuilt = 0;
    }
    ~ZVHeadlessModelFrame() override { doc_.SetModelFrame(nullptr); }

    void LayoutViewports(unsigned layout, unsigned first, unsigned second, unsigned third, unsigned fourth,
                         int tabWidth) override {
        static const unsigned kDefaults[8][4] = {{1, 0, 0, 0}, {1, 7, 0, 0}, {1, 7, 0, 0}, {1, 7, 2, 0},
                                                 {1, 7, 5, 0}, {7, 2, 5, 0}, {1, 2, 7, 0}, {1, 7, 2, 5}};
        // Rejected before anything changes, the tab width included; this also keeps the index into
        // kDefaults in range.
        if (layout > 7) return;
        if (tabWidth != -1) this->tabWidth = tabWidth;
        const unsigned asked[4] = {first, second, third, fourth};
        bool want[4] = {true, false, false, false};
        // In layout 0 the requested views decide which panes exist. The first is always there, and
        // a fourth brings in all the others: a request of 1, 0, 0, 5 gives four panes, while 1, 0,
        // 2, 0 gives the first and third.
        if (layout == 0) {
            want[1] = second || fourth;
            want[2] = third || fourth;
            want[3] = fourth != 0;
        } else {
            for (int i = 0; i < 4; ++i) want[i] = kDefaults[layout][i] != 0;
        }
        // In layouts 1 to 7 the number alone fixes the set of panes. Layout 0 can gain or lose
        // panes under the same number, so there the wanted panes are also compared with the
        // existing ones. Without a rebuild the viewports stay and only their display views are set
        // again.
        bool rebuild = layout != layout_;
        for (int i = 0; i < 4; ++i) rebuild = rebuild || (layout == 0 && want[i] != (views[i] != nullptr));
        if (rebuild) {
            ++rebuilt;
            layout_ = layout;
            // A rebuild destroys every viewport, so pointers obtained earlier through GetVPLayout
            // or views are no longer valid.
            for (auto& v : views) v.reset();
            for (int i = 0; i < 4; ++i)
                if (want[i]) views[i] = std::make_unique<ZVTestViewport>(&doc_, model_);
        }
        for (int i = 0; i < 4; ++i) {
            if (!views[i]) continue;
            // A request of 0 falls back to the layout's default, then to view 1. The second pane
            // of layout 3 becomes view 7; in layout 0, a second pane that exists only because of
            // the fourth becomes view 1.
            const unsigned number = asked[i] ? asked[i] : (kDefaults[layout][i] ? kDefaults[layout][i] : 1);
            views[i]->SetDisplayView(number, true);
        }
        if (views[0]) doc_.SetActiveView(views[0].get());
    }
    // Panes that the layout lacks come back as null; the frame keeps ownership of the others.
    void GetVPLayout(unsigned& layout, ZVModelViewCore* (&out)[4], int& width) const override {
        layout = layout_;
        for (int i = 0; i < 4; ++i) out[i] = views[i].get();
        width = tabWidth;
    }
    bool IsLayoutFrame() const override { return false; }
    void SerializeFrame(ZVArchive& ar) override {
        if (ar.IsStoring())
            ZVModelFrameRecord::Write(ar, *this);
        else
            ZVModelFrameRecord::Read(ar, *this);
    }
    void SetFrameTitle(const std::string& t) override { title = t; }

    unsigned Layout() const { return layout_; }
    std::unique_ptr<ZVTestViewport> views[4];
    int tabWidth = 250;
    int rebuilt = 0;
    std::string title;

private:
    ZVPartDoc& doc_;
    HBaseModel* model_;
    unsigned layout_ = 99;
};

class ZVModelViewFixture : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        Line(ZVCoord(-5, -2, 0), ZVCoord(5, 2, 1));
    }
    void TearDown() override {
        // The part is detached before the model goes, because the part belongs to the base fixture
        // and outlives it.
        doc.SetDisplayModel(nullptr);
        model.reset();
        ZVStandardViews::Release();
        HBaseView::ResetStatics();
        ZVPartTestFixture::TearDown();
    }
    ZVGraphicsDB& gdb() { return ZVDisplayDB::Get(); }
    // Returns a copy. Nothing is checked on the way, so the scene segment must already have a
    // camera of its own.
    ZVGCamera Camera(const ZVModelViewCore& v) { return *gdb().Attributes(v.GetSceneKey())->camera; }
    void SetCamera(const ZVModelViewCore& v, const ZVGCamera& c) {
        // The database call takes no key: it acts on the segment held open until this scope ends.
        ZVOpenSegment open(v.GetSceneKey());
        gdb().SetCamera(c);
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        // A failed assertion returns from this method only; the calling test is marked failed but
        // carries on.
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    // What was recorded, without the recorder's comment lines.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("//", 0) != 0) out += line + "\n";
        return out;
    }

    std::unique_ptr<HBaseModel> model;
};
