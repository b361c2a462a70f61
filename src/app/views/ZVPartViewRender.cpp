// Render and screw-thread display modes of a part view: the setters, the commands that switch
// them per view, their menu states, and the faceting that comes before a hidden-line or shaded mode.
#include "app/views/ZVPartViewCore.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "app/commands/ZVMask.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVS.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerInterrupt.h"
#include "entities/document/database/ZVDatabase.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVWinApp.h"

namespace {

// The solids prompt: closed solids and open bodies, selected with the selection flags 16.
constexpr ZVMaskTypes kClosedSolid = static_cast<ZVMaskTypes>(32), kOpenBody = static_cast<ZVMaskTypes>(52);
constexpr unsigned kSolidsPrompt = 10506;
constexpr unsigned long kSolidsSelection = 16;

enum : unsigned {
    kFlat = 43578,
    kHiddenDashed = 43579,
    kHiddenRemoved = 43580,
    kSilhouette = 43581,
    kSmooth = 43582,
    kWire = 43583,
    kSmoothNoWire = 43762,
    kSmoothWire = 43763,
    kThreadNone = 43785,
    kThreadDetailNoHidden = 43789,
    kShadow = 43796,
};

// The render mode of a render command, 0 for another id.
int ModeOf(unsigned id) {
    switch (id) {
        case kWire:
            return 1;
        case kHiddenRemoved:
            return 2;
        case kHiddenDashed:
            return 3;
        case kFlat:
            return 4;
        case kSmooth:
            return 5;
        case kSmoothWire:
            return 6;
        case kSmoothNoWire:
            return 7;
        case kShadow:
            return 9;
        default:
            return 0;
    }
}

bool IsThreadCommand(unsigned id) {
    return id >= kThreadNone && id <= kThreadDetailNoHidden;
}

bool AlwaysFacet() {
    return ZVSolidsSettings::CfgVars().bAlwaysFacet == 1;
}

}  // namespace

void ZVPartViewCore::SetRenderMode(int mode) {
    if (!hview_) return;
    if (frame_) frame_->Window().ShowWaitCursor(true);
    hview_->SetRenderMode(mode);
    Update();
    if (frame_) frame_->Window().ShowWaitCursor(false);
}

void ZVPartViewCore::SetSilhouette(bool on) {
    if (!hview_) return;
    if (frame_) frame_->Window().ShowWaitCursor(true);
    hview_->SetSilhouette(on);
    Update();
    if (frame_) frame_->Window().ShowWaitCursor(false);
}

void ZVPartViewCore::SetThreadRenderMode(int mode) {
    if (!hview_) return;
    hview_->SetThreadRenderMode(mode);
    Update();
}

int ZVPartViewCore::GetRenderMode() const {
    return hview_ ? hview_->GetRenderMode() : -1;
}
bool ZVPartViewCore::GetSilhouette() const {
    return hview_ && hview_->GetSilhouette();
}
int ZVPartViewCore::GetThreadRenderMode() const {
    return hview_ ? hview_->GetThreadRenderMode() : -1;
}

bool ZVPartViewCore::IsRenderCommand(unsigned id) {
    return ModeOf(id) != 0 || id == kSilhouette || IsThreadCommand(id);
}

bool ZVPartViewCore::OptionalSelectAndFacetSolids(bool noteState) {
    if (!document_ || document_->InLayoutMode()) return false;
    std::vector<ZVSolid*> toFacet;
    if (ZVSolidsSettings::CfgVars().RenderPromptToSelect != 0) {
        // The user chooses the solids to render: only closed solids and open bodies pass.
        zv_ptr_set<ZVEntity> chosen;
        {
            ZVSystemMask mask;
            (void)mask.AddEntity(kClosedSolid);
            (void)mask.AddEntity(kOpenBody);
            const std::string prompt = ZVWinApp::LoadString(kSolidsPrompt);
            if (document_->GenSel(prompt.c_str(), chosen, kSolidsSelection) != EvNone) return false;
        }
        for (auto it = chosen.begin(); it != chosen.end(); ++it) {
            auto* solid = dynamic_cast<ZVSolid*>(zv_ptr_set<ZVEntity>::element(it));
            if (!solid) continue;
            // Made again from the body when it is rendered.
            solid->SetDirty(true);
            toFacet.push_back(solid);
        }
        if (toFacet.empty()) return false;
        // Their bodies, read from the part file where late loading left them; they are the solids
        // shaded now, the ones picked before go back to their edges.
        for (ZVSolid* solid : toFacet) (void)solid->GetBody(true);
        if (ZVDatabase* db = document_->GetDatabase()) db->SetSolidRendering(toFacet);
    } else if (ZVDatabase* db = document_->GetDatabase()) {
        for (GAtom* atom : db->solid_list().elements())
            if (auto* solid = ZVSolid::downcast(atom)) toFacet.push_back(solid);
    }
    // Solids faceted whenever they are made have their facets already.
    if (AlwaysFacet() || toFacet.empty()) return false;
    if (frame_) frame_->Window().ShowWaitCursor(true);
    bool faceted = false;
    {
        ZVBlockAcisUserInterrupt block;
        for (ZVSolid* solid : toFacet) faceted = solid->FacetUnfacettedFaces() || faceted;
    }
    if (faceted && noteState) document_->NoteState(true);
    if (frame_) frame_->Window().ShowWaitCursor(false);
    return faceted;
}

bool ZVPartViewCore::OnRenderCommand(unsigned id) {
    if (!IsRenderCommand(id)) return false;
    if (id == kWire || IsThreadCommand(id)) {
        RunViewCommand(id, [this, id] {
            if (id == kWire)
                SetRenderMode(1);
            else
                SetThreadRenderMode(static_cast<int>(id - kThreadNone));
        });
        return true;
    }
    // Faceting needs a transaction: while the database is locked, only a part that facets always
    // can switch.
    const bool always = AlwaysFacet();
    if (!always && ZVWinApp::DBLocked()) return true;
    struct AbortOnExit {
        ZVPartDoc* doc;
        bool on;
        ~AbortOnExit() {
            if (on && doc && doc->GetSolids().GetDepth() > 0) doc->GetSolids().AbortState();
        }
    } abort{document_, !always};
    const auto body = [this, id] {
        if (!hview_) return;
        if (id == kSilhouette) {
            const bool on = GetSilhouette();
            if (!on) OptionalSelectAndFacetSolids(true);
            SetSilhouette(!on);
            return;
        }
        OptionalSelectAndFacetSolids(true);
        const int mode = ModeOf(id);
        if ((mode == 2 || mode == 3) && hview_->GetModelKey() != 0) {
            ZVOpenSegment open(hview_->GetModelKey());
            if (open.Key() != kZVGFailed)
                ZVDisplayDB::Get().SetUserIndex(
                    ZVUserIndex::kTangentEdges,
                    ZVGUserValue::Int(ZVSolidsSettings::CfgVars().DrawTangentLines));
        }
        SetRenderMode(mode);
    };
    if (frame_)
        (void)frame_->RunHandler(id, id == kSilhouette ? ZVPreamble::None : ZVPreamble::Light, body);
    else
        body();
    return true;
}

void ZVPartViewCore::OnUpdateRender(ZVCmdUI& ui) const {
    if (!hview_) return;
    const int mode = GetRenderMode(), thread = GetThreadRenderMode();
    const bool hidden = mode == 2 || mode == 3;
    if (const int m = ModeOf(ui.id); m != 0) {
        if (m == 2 || m == 3) ui.Enable(!(document_ && document_->InLayoutMode()));
        ui.SetCheck(mode == m ? 1 : 0);
        return;
    }
    if (ui.id == kSilhouette) {
        ui.Enable(!(hidden || mode == 7));
        ui.SetCheck(GetSilhouette() ? 1 : 0);
        return;
    }
    if (!IsThreadCommand(ui.id)) return;
    const int m = static_cast<int>(ui.id - kThreadNone);
    // None and detail show in every mode but wireframe; the others need hidden lines.
    ui.Enable(m == 0 || m == 3 ? mode != 1 : hidden);
    ui.SetCheck(thread == m ? 1 : 0);
}
