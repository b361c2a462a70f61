// ZVDrawInst: its segments on the sheet (border, model, geometry), the display of its levels, the
// active look, and the display update after changes.
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"

#include "display/HBaseView.h"
#include "display/ZVChildSegment.h"
#include "display/ZVDisplayAttributes.h"
#include "display/ZVUserIndex.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVPartReference.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVProgressCtrl.h"

#include <cstdio>

namespace gfx = zv_entity_graphics;
namespace UI = ZVUserIndex;

namespace {

constexpr const char* kBorder = "Border";
constexpr const char* kModel = "Model";
constexpr const char* kGeometry = "Geometry";
constexpr const char* kHLR = "HLR";
constexpr const char* kNonHLR = "NonHLR";
constexpr const char* kHoopsHLR = "HoopsHLR";
constexpr float kActiveColour = 70.0f;
constexpr float kInactiveColour = 71.0f;
constexpr float kBlankedColour = 67.0f;

// The name of a level's subsegment under "HLR" or "NonHLR": its serial, which names it while the
// program runs and is the same on every run.
std::string LevelSegmentName(const ZVLevel* level) {
    char name[32];
    std::snprintf(name, sizeof name, "%08llX", static_cast<unsigned long long>(level->serial()));
    return name;
}

}  // namespace

ZVMatrix ZVDrawInst::ModelToInst() const {
    ZVMatrix m = view_;
    if (rotation_ != 0.0) m.Rotate(rotation_, ZVCoord(0, 0, 1));
    return m;
}

bool ZVDrawInst::IsActiveInstance() const {
    const ZVLayout* sheet = GetLayout();
    return sheet && sheet->GetActiveInstance() == this;
}

bool ZVDrawInst::IsLevelShown(const ZVLevel* level) const {
    // A displayed level shows only while every level above it is displayed too.
    for (const ZVLevel* l = level; l; l = ZVLevel::downcast(l->Parent()))
        if (!levels_.contains(l)) return false;
    return level != nullptr;
}

int ZVDrawInst::AddToHDB(bool ref) {
    if (ref) return 0;  // a part shown through a reference shows no drawing views
    contentChanged_ = false;
    ZVCollection::AddToHDB(false);
    const long own = GetSegmentKey(false);
    ZVGraphicsDB& db = gfx::DB();
    if (own == 0 || db.OpenSegmentByKey(own) == kZVGFailed) return 0;
    DrawBorder();
    modelKey_ = db.OpenSegment(kModel);
    db.FlushContents(".", "everything");
    db.SetCallback("draw segment tree=DrawInstClip");
    db.SetUserIndex(UI::kDrawInstKey, ZVGUserValue::Int(GenerateKey(false)));
    db.SetUserIndex(UI::kClipHalfWidth, ZVGUserValue::Float(static_cast<float>(halfWidth_)));
    db.SetUserIndex(UI::kClipHalfHeight, ZVGUserValue::Float(static_cast<float>(halfHeight_)));
    modelGeometryKey_ = db.OpenSegment(kGeometry);
    if (display_.bucket_count() < 100) {
        display_.rehash(1193);
        displayKeys_.rehash(1193);
    }
    const ZVMatrix toInst = ModelToInst();
    for (const char* pass : {kHLR, kNonHLR}) {
        db.OpenSegment(pass);
        gfx::SetModellingMatrix(toInst);
        db.CloseSegment();
    }
    db.CreateSegment(kHoopsHLR);
    {
        const std::vector<ZVLevel*> shown = levels_.elements();
        ZVProgressCtrl progress(10784u /* building the display */, static_cast<unsigned>(shown.size()));
        for (ZVLevel* level : shown) {
            if (IsLevelShown(level)) AddLevelToHDB(level);
            progress.Step();
        }
    }
    db.CloseSegment();  // Geometry
    db.CloseSegment();  // Model
    db.CloseSegment();  // own
    DrawHLRData();
    SetRenderingOptions();
    return 0;
}

ZVBasicAttrib ZVDrawInst::MergeHLRAttributes(const ZVEntity& e, const ZVAttrib& line,
                                             const ZVIndirectEntRef* way, ZVBasicAttrib& highlighted) const {
    ZVBasicAttrib merged;  // 255 where the line attribute leaves the entity's own value
    if (line.GetColor() != ZVBasicAttrib::kUnset) merged.colour = line.GetColor();
    if (line.GetStyle() != ZVBasicAttrib::kUnset) merged.style = line.GetStyle();
    if (line.GetWidth() != ZVBasicAttrib::kUnset) merged.width = line.GetWidth();
    if (line.GetPen() != ZVBasicAttrib::kUnset) merged.pen = line.GetPen();
    // Seen through part references: what they override and highlight.
    if (way) const_cast<ZVIndirectEntRef*>(way)->GetNetHighlightedAttrib(merged, highlighted);
    // Then what this view overrides, for the entity and, further out, the reference showing it.
    (void)MergeAttribOverrides(&e, merged);
    if (ZVPartReference* head = way ? way->GetPartRef() : nullptr)
        (void)MergeAttribOverrides(&head->AsEntity(), merged);
    return merged;
}

long ZVDrawInst::OpenHiddenLineAttributes(const ZVEntityHLR& r, const ZVAttrib& line) const {
    const ZVEntity* e = r.GetEntity();
    if (e == nullptr) return kZVGFailed;
    ZVBasicAttrib highlighted;
    ZVBasicAttrib normal = MergeHLRAttributes(*e, line, r.GetReference(), highlighted);
    ZVChildDisplay child;
    e->GetNetAttrib(child.net);
    // A highlighted entity, or one inside a highlighted entity, shows its lines highlighted.
    for (const ZVEntity* at = e; at; at = at->GetParentEntity()) {
        if (!at->IsHighlighted()) continue;
        child.highlighted = true;
        child.highlightColour = at->GetCurrentHighlightColor();
        if (const unsigned char w = at->GetCurrentHighlightWidth(); w != 0) child.highlightWidth = w;
    }
    if (const ZVDocumentContext* doc = e->GetDocumentContext())
        child.colourValue = [doc](unsigned char colour) { return doc->GetColorValue(colour, true); };
    const long key = ::CreateSegmentForChild(child, &normal, &highlighted);
    if (key == kZVGFailed || gfx::DB().OpenSegmentByKey(key) == kZVGFailed) return kZVGFailed;
    return key;
}

void ZVDrawInst::DrawHLRData() {
    ZVGraphicsDB& db = gfx::DB();
    if (modelGeometryKey_ == 0 || db.OpenSegmentByKey(modelGeometryKey_) == kZVGFailed) return;
    hiddenLine_.clear();
    hiddenLinesOf_.clear();
    hiddenLineKinds_.clear();
    hiddenLineRecords_.clear();
    const bool shown = IsHiddenLineRendering() && !hlr_.empty();
    // The model's own copies stay out of sight while its hidden-line lines stand for them.
    db.OpenSegment(kHLR);
    if (shown)
        db.SetVisibility("everything=off");
    else
        db.UnsetVisibility();
    db.CloseSegment();
    db.OpenSegment(kHoopsHLR);
    db.FlushContents(".", "everything");
    // Picks of these lines go to the view, which knows the entity each one stands for.
    db.SetUserIndex(UI::kHiddenLineOutput, ZVGUserValue::Int(1));
    if (shown) {
        // By kind of line, with the view's attribute for that kind; a field the view leaves unset takes
        // the entity's own value.
        static constexpr struct {
            ZVHiddenLineKind kind;
            LineKind attrib;
            const char* name;
        } kSets[] = {{ZVHiddenLineKind::kExterior, Exterior, "Exterior"},
                     {ZVHiddenLineKind::kVisible, Visible, "Visible"},
                     {ZVHiddenLineKind::kHidden, Hidden, "Hidden"},
                     {ZVHiddenLineKind::kVisibleTangent, VisibleTangent, "VisibleTangent"},
                     {ZVHiddenLineKind::kHiddenTangent, HiddenTangent, "HiddenTangent"}};
        for (const auto& set : kSets) {
            const ZVAttrib& a = lineAttribs_[set.attrib];
            db.OpenSegment(set.name);
            SetColorAttributes(a.GetColor(), false, 0);
            SetStyleAttributes(a.GetStyle(), false);
            SetWidthAttributes(a.GetWidth(), false);
            for (GAtom* atom : hlr_.elements()) {
                const ZVEntityHLR* r = ZVEntityHLR::downcast(atom);
                if (r == nullptr || r->GetLineSet(set.kind).empty()) continue;
                ZVEntity* e = r->GetEntity();
                // What the lines are listed under: the entity, the entities above it and, through
                // part references, the reference that shows it and those above.
                std::vector<const ZVEntity*> under;
                for (const ZVEntity* at = e; at; at = at->GetParentEntity()) under.push_back(at);
                if (const ZVIndirectEntRef* way = r->GetReference())
                    if (ZVPartReference* head = way->GetPartRef())
                        for (const ZVEntity* at = &head->AsEntity(); at; at = at->GetParentEntity())
                            under.push_back(at);
                // Each entity's lines go in the attribute segment of what they are drawn with.
                const long into = e != nullptr ? OpenHiddenLineAttributes(*r, a) : kZVGFailed;
                for (const ZVHiddenPolyline& line : r->GetLineSet(set.kind)) {
                    std::vector<ZVGPoint> points;
                    points.reserve(line.size());
                    for (const ZVHiddenLinePoint& p : line) points.push_back({p.x, p.y, p.z});
                    const ZVGKey key = db.InsertPolyline(points);
                    if (key != kZVGFailed) {
                        const long k = static_cast<long>(key);
                        hiddenLine_[k] = e;
                        hiddenLineRecords_[k] = r->serial();
                        hiddenLineKinds_[k] = static_cast<unsigned char>(set.attrib);
                        for (const ZVEntity* at : under) hiddenLinesOf_[at].push_back(k);
                    }
                }
                if (into != kZVGFailed) db.CloseSegment();
            }
            db.CloseSegment();
        }
    }
    db.CloseSegment();  // HoopsHLR
    db.CloseSegment();  // Geometry
}

void ZVDrawInst::AddLevelToHDB(ZVLevel* level) {
    if (!level || modelGeometryKey_ == 0 || !levels_.contains(level)) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(modelGeometryKey_) == kZVGFailed) return;
    const std::string name = LevelSegmentName(level);
    levelSegments_[level] = {db.CreateSegment(std::string(kHLR) + "/" + name),
                             db.CreateSegment(std::string(kNonHLR) + "/" + name)};
    db.CloseSegment();
    level->AddToDrawInst(this, IsHiddenLineRendering(), true, preciseDisplay_, nullptr, nullptr);
}

void ZVDrawInst::RemoveLevelFromHDB(ZVLevel* level) {
    const auto it = levelSegments_.find(level);
    if (it == levelSegments_.end()) return;
    ZVGraphicsDB& db = gfx::DB();
    for (const long key : {it->second.first, it->second.second})
        if (key != 0 && db.KindOf(key) == ZVGKeyKind::Segment) db.DeleteByKey(key);
    levelSegments_.erase(it);
    for (ZVEntity* e : level->entities()) {
        if (const auto k = displayKeys_.find(e); k != displayKeys_.end()) {
            display_.erase(k->second.key);
            displayKeys_.erase(k);
        }
    }
}

long ZVDrawInst::GetDrawSegment(const ZVEntity* e) const {
    if (e) {
        for (const ZVLevel* level = e->GetLevel(); level; level = ZVLevel::downcast(level->Parent()))
            if (const auto it = levelSegments_.find(level); it != levelSegments_.end())
                return e->IsHLREnt() ? it->second.first : it->second.second;
    }
    return modelGeometryKey_;
}

void ZVDrawInst::RemovedFromHDB(bool ref) {
    ZVCollection::RemovedFromHDB(ref);
    if (ref) return;
    display_.clear();
    displayKeys_.clear();
    hiddenLine_.clear();
    hiddenLinesOf_.clear();
    hiddenLineKinds_.clear();
    hiddenLineRecords_.clear();
    levelSegments_.clear();
    blankedDisplay_.clear();
    blankedCopies_.clear();
    modelKey_ = 0;
    modelGeometryKey_ = 0;
    blankedKey_ = 0;
}

void ZVDrawInst::DrawBorder() const {
    const long own = GetSegmentKey(false);
    ZVGraphicsDB& db = gfx::DB();
    if (own == 0 || db.OpenSegmentByKey(own) == kZVGFailed) return;
    db.OpenSegment(kBorder);
    db.FlushContents(".", "geometry");
    // While hidden lines are being computed the border is drawn whole, shown even where it is not drawn
    // otherwise, so that the user sees which views still show older lines.
    const bool computing = IsHiddenLinePending();
    db.SetEdgePattern(computing ? "---" : "- -");
    const bool active = IsActiveInstance();
    db.SetColorByIndex("geometry", active ? kActiveColour : kInactiveColour);
    const float hw = static_cast<float>(halfWidth_), hh = static_cast<float>(halfHeight_);
    db.InsertPolygon({{hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}, {-hw, -hh, 0}});
    db.SetVisibility("geometry = off");
    db.SetRenderingOptions("depth range = (0, 0.1)");  // drawn on top
    if (active || drawBorder_ || computing) db.SetVisibility("edges = on");
    db.CloseSegment();
    if (modelKey_ != 0 && db.OpenSegmentByKey(modelKey_) != kZVGFailed) {
        db.SetUserIndex(UI::kClipHalfWidth, ZVGUserValue::Float(hw));
        db.SetUserIndex(UI::kClipHalfHeight, ZVGUserValue::Float(hh));
        db.CloseSegment();
    }
    db.CloseSegment();
}

void ZVDrawInst::SetActive(bool active) const {
    const long own = GetSegmentKey(false);
    ZVGraphicsDB& db = gfx::DB();
    if (own == 0 || db.OpenSegmentByKey(own) == kZVGFailed) return;
    db.OpenSegment(kBorder);
    if (active || drawBorder_ || IsHiddenLinePending()) {
        db.SetVisibility("edges = on");
        db.SetColorByIndex("geometry", active ? kActiveColour : kInactiveColour);
    } else {
        db.SetVisibility("geometry = off");
    }
    db.CloseSegment();
    db.CloseSegment();
}

void ZVDrawInst::SetRenderingOptions() const {
    ZVGraphicsDB& db = gfx::DB();
    if (modelKey_ == 0 || db.KindOf(modelKey_) != ZVGKeyKind::Segment) return;
    // The model segment is both the view and the scene of its render mode; 0 leaves the sheet's.
    HBaseView::SetRenderMode(rendering_, false, true, modelKey_, modelKey_, true);
    if (db.OpenSegmentByKey(modelKey_) == kZVGFailed) return;
    db.SetUserIndex(UI::kRenderMode, ZVGUserValue::Int(rendering_));
    db.SetUserIndex(UI::kThreadRenderMode, ZVGUserValue::Int(threadRendering_));
    db.SetUserIndex(UI::kTangentEdges, ZVGUserValue::Int(tangentLines_ ? 1 : 0));
    db.CloseSegment();
}

void ZVDrawInst::OnUpdate() {
    if (GetSegmentKey(false) == 0) {
        ZVCollection::OnUpdate();
        return;
    }
    ZVGraphicsDB& db = gfx::DB();
    if (geometryChanged_ || (contentChanged_ && IsHiddenLineRendering())) {
        // Rebuilt whole: the model segment goes, and the first display builds it again.
        for (const long key : {modelKey_, blankedKey_})
            if (key != 0 && db.KindOf(key) == ZVGKeyKind::Segment) db.DeleteByKey(key);
        blankedKey_ = 0;
        blankedDisplay_.clear();
        blankedCopies_.clear();
        display_.clear();
        displayKeys_.clear();
        hiddenLine_.clear();
        hiddenLinesOf_.clear();
        hiddenLineKinds_.clear();
        hiddenLineRecords_.clear();
        levelSegments_.clear();
        modelKey_ = modelGeometryKey_ = 0;
        AddToHDB(false);
        borderChanged_ = contentChanged_ = attribChanged_ = geometryChanged_ = false;
        AskForHiddenLines();
        return;
    }
    ZVCollection::OnUpdate();
    if (borderChanged_) {
        DrawBorder();
        borderChanged_ = false;
    }
    if (contentChanged_) {
        if (modelGeometryKey_ != 0 && db.OpenSegmentByKey(modelGeometryKey_) != kZVGFailed) {
            const ZVMatrix toInst = ModelToInst();
            for (const char* pass : {kHLR, kNonHLR}) {
                db.OpenSegment(pass);
                gfx::SetModellingMatrix(toInst);
                db.CloseSegment();
            }
            db.CloseSegment();
        }
        contentChanged_ = false;
    }
    if (attribChanged_) {
        // The line attributes changed: the results are drawn again in the new ones.
        attribChanged_ = false;
        if (IsHiddenLineRendering()) DrawHLRData();
    }
    SetRenderingOptions();
    AskForHiddenLines();
}

void ZVDrawInst::AskForHiddenLines() {
    // Only where a frame takes results in at idle: elsewhere whoever shows the view computes them.
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    if (service.IsAttached() && IsHiddenLineRendering()) (void)service.Request(*this);
}

long ZVDrawInst::GetBlankedCopyKey(const ZVEntity* e) const {
    const auto it = blankedDisplay_.find(e);
    return it == blankedDisplay_.end() ? 0 : it->second;
}

bool ZVDrawInst::ShowBlanked(bool show) {
    ZVGraphicsDB& db = gfx::DB();
    if (blankedKey_ != 0 && db.KindOf(blankedKey_) == ZVGKeyKind::Segment) db.DeleteByKey(blankedKey_);
    blankedKey_ = 0;
    blankedDisplay_.clear();
    blankedCopies_.clear();
    if (blanked_.size() == 0) return false;
    if (!show) return true;  // the copies are gone
    const long own = GetSegmentKey(false);
    if (own == 0 || db.OpenSegmentByKey(own) == kZVGFailed) return false;
    blankedKey_ = db.OpenSegment("");
    // Picks of a copy go through the view, which names the entity it stands for.
    db.SetUserIndex(UI::kDrawInstKey, ZVGUserValue::Int(GenerateKey(false)));
    gfx::SetModellingMatrix(ModelToInst());
    db.SetLinePattern("....");
    db.SetEdgePattern("....");
    db.SetRenderingOptions("attribute lock=(line pattern,edge pattern)");
    db.OpenSegment("b");
    db.SetColorByIndex("geometry", kBlankedColour);
    db.SetRenderingOptions("attribute lock=color");
    for (ZVEntity* e : blanked_.elements()) {
        const long key = db.OpenSegment("");
        blankedDisplay_[e] = key;
        blankedCopies_[key] = e;
        if (const ZVBase* parent = e->Parent()) {
            ZVMatrix world;
            parent->ToWorld(world);
            gfx::SetModellingMatrix(world);
        }
        if (const long segment = e->GetSegmentKey(false); segment != 0) {
            db.IncludeSegmentByKey(segment);
        } else if (const long drawn = e->AddToHDB(); drawn != 0 && drawn != kZVGFailed) {
            if (const long user = e->GenerateKey(false); user != 0) db.RenumberKey(drawn, user, false);
        }
        db.CloseSegment();
    }
    db.CloseSegment();  // b
    db.CloseSegment();  // the copies
    db.CloseSegment();  // own
    return true;
}

// ---- the model's entities as they change while the view is shown

bool ZVDrawInst::DrawsChildrenOf(const ZVBase* parent) const {
    if (parent == nullptr) return false;
    if (const ZVLevel* level = ZVLevel::downcast(const_cast<ZVBase*>(parent)))
        return levelSegments_.count(level) != 0 && IsLevelShown(level);
    const ZVEntity* owner = const_cast<ZVBase*>(parent)->GetEntityPtr();
    return owner != nullptr && displayKeys_.count(owner) != 0;
}

void ZVDrawInst::DrawModelEntity(const ZVEntity* e) {
    if (modelGeometryKey_ == 0 || e == nullptr) return;
    e->AddToDrawInst(this, IsHiddenLineRendering(), true, preciseDisplay_, nullptr, nullptr);
}

void ZVDrawInst::DropModelCopy(const ZVEntity* e) {
    const auto it = displayKeys_.find(e);
    if (it == displayKeys_.end()) return;
    const long key = it->second.key;
    displayKeys_.erase(it);
    display_.erase(key);
    ZVGraphicsDB& db = gfx::DB();
    const ZVGKeyKind kind = db.KindOf(key);
    if (kind == ZVGKeyKind::None) return;
    db.DeleteByKey(key);
    if (kind != ZVGKeyKind::Segment) return;
    // A collection's copy held its members' copies.
    for (auto k = displayKeys_.begin(); k != displayKeys_.end();) {
        if (db.KindOf(k->second.key) == ZVGKeyKind::None) {
            display_.erase(k->second.key);
            k = displayKeys_.erase(k);
        } else {
            ++k;
        }
    }
}

void ZVDrawInst::ModelChanged() {
    if (!IsHiddenLineRendering()) return;
    // The lines are looked at once the change is over: an edit of what the view does not show leaves
    // them as they are.
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    if (service.IsAttached()) service.MarkStale(*this);
}

void ZVDrawInst::UpdateModelGeometry(const ZVEntity* e) {
    ++updates_[e];
    if (e == nullptr || modelGeometryKey_ == 0) return;
    const bool drawsIt = DrawsChildrenOf(e->Parent());
    if (const auto it = displayKeys_.find(e); it != displayKeys_.end()) {
        if (!drawsIt) {
            DropModelCopy(e);  // now on a level the view does not show
        } else if (it->second.stamp != e->ChangeStamp()) {
            // Drawn before its geometry or matrix changed: drawn again from what it is now.
            DropModelCopy(e);
            DrawModelEntity(e);
        } else {
            // The copy follows the entity into its new attribute segment inside this view.
            const_cast<ZVEntity*>(e)->MoveToProperSegment(false, this);
        }
    } else if (drawsIt) {
        DrawModelEntity(e);  // new in the model, or back through undo
    }
    // Its hidden lines follow it into the attributes it is drawn with now.
    if (IsHiddenLineRendering()) RestyleHiddenLines(e);
    ModelChanged();
}

void ZVDrawInst::RestyleHiddenLines(const ZVEntity* e) {
    const auto lines = hiddenLinesOf_.find(e);
    const ZVStore* store = molecule();
    if (lines == hiddenLinesOf_.end() || store == nullptr) return;
    ZVGraphicsDB& db = gfx::DB();
    for (const long key : lines->second) {
        const auto record = hiddenLineRecords_.find(key);
        const auto kind = hiddenLineKinds_.find(key);
        if (record == hiddenLineRecords_.end() || kind == hiddenLineKinds_.end()) continue;
        const ZVEntityHLR* r = ZVEntityHLR::downcast(store->live_atom(record->second));
        if (r == nullptr || db.KindOf(key) != ZVGKeyKind::Geometry) continue;
        // The segment of its kind of line holds the attribute segment that holds the line.
        const long set = db.ShowOwner(db.ShowOwner(key));
        if (set == 0 || set == kZVGFailed || db.OpenSegmentByKey(set) == kZVGFailed) continue;
        const long target = OpenHiddenLineAttributes(*r, lineAttribs_[kind->second]);
        if (target != kZVGFailed) {
            db.CloseSegment();
            if (db.ShowOwner(key) != target) db.MoveByKey(key, target);
        }
        db.CloseSegment();
    }
}

void ZVDrawInst::ModelEntityGone(const ZVEntity* e) {
    if (e == nullptr || modelGeometryKey_ == 0) return;
    DropModelCopy(e);
    ModelChanged();
}
