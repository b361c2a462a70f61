#include "entities/document/database/ZVDatabase.h"

#include "entities/document/ZVInstLevelViewLink.h"
#include "entities/document/ZVLevelViewLink.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/object/ZVCopious.h"
#include "entities/planes/ZVDispView.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "modeller/ZVModellerUnits.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVProgressSink.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>

int CPlaneComparator(const ZVCPlane* a, const ZVCPlane* b) {
    return static_cast<int>(a->GetNumber()) - static_cast<int>(b->GetNumber());
}
int DispViewComparator(const ZVDispView* a, const ZVDispView* b) {
    return static_cast<int>(a->GetNumber()) - static_cast<int>(b->GetNumber());
}
int GroupComparator(const ZVGroup* a, const ZVGroup* b) {
    return a->GetID() - b->GetID();
}

void ZVDatabase::ConvertUnits(int from, int to, double& value) {
    ZVModellerUnits::ConvertUnits(from, to, value);
}

ZVDatabase::ZVDatabase(ZVPartDoc* doc) {
    if (doc) ZVBase::OnAddToDocument(doc);
}

ZVDatabase::ZVDatabase(const ZVDatabase& other)
    : zv_stored(other),
      levels_(other.levels_),
      layouts_(other.layouts_),
      copious_(other.copious_),
      cplanes_(other.cplanes_),
      dispviews_(other.dispviews_),
      groups_(other.groups_),
      refs_(other.refs_),
      textures_(other.textures_),
      refBoxKey_(other.refBoxKey_) {
    activeLevel_.set_raw(other.activeLevel_.get_even_ghost());
}

ZVDatabase::~ZVDatabase() = default;

void ZVDatabase::stream(g_stream& s) {
    ZVBase::stream(s);
    const bool undo = s.kind() == g_stream::undo;
    if (undo) {
        std::uint16_t modellerState = modellerStateCounter_;
        s << modellerState;
        if (s.is_reading() && modellerState != modellerStateCounter_) modellerStateFlag_ = true;
        modellerStateCounter_ = modellerState;
        std::uint16_t units = unitsCounter_;
        s << units;
        if (s.is_reading() && units != unitsCounter_ && !unitsFlag_) {
            unitsFlag_ = true;
            previousUnits_ = units_;
            previousUnitScale_ = unitScale_;
        }
        unitsCounter_ = units;
    }
    s << units_ << unitScale_;
    if (!undo) s << activeLevel_;
    s << levels_ << layouts_ << copious_ << cplanes_ << dispviews_ << groups_ << refs_ << solids_;
    s << copiousNames_ << textures_;
    const std::uint16_t version = s.type_version(Type);
    if (version >= 2) s << stateNumber_;
    if (version >= 3 && !undo) s << stateCounter_;
    if (!undo) s << activeLayout_;
    if (undo) s << modellerStateName_;
    // A part file is outside input: damaged units or scales are repaired as cleaning would, before
    // anything converts with them.
    if (s.is_reading() && !undo) {
        if (units_ > 5 && units_ != 9) units_ = 0;
        if (!(unitScale_ >= 1e-8) || unitScale_ > 1e300) unitScale_ = 1.0;
    }
}

void ZVDatabase::initialize() {
    // Displaying a top-level level as it is added waits for the display layer's list callbacks.
}

bool ZVDatabase::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    // The entities join the ID table level by level, so not in ID order: it makes room for those
    // of the top levels at once (the sizes of their sets are known without visiting an entity).
    const std::vector<ZVLevel*> levels = levels_.elements();
    std::size_t entities = 0;
    for (const ZVLevel* l : levels) entities += l->entity_list_size();
    idTable_.reserve(entities);
    for (ZVLevel* l : levels) l->OnAddToDocument(doc);
    for (ZVCPlane* c : cplanes_.elements()) c->OnAddToDocument(doc);
    return true;
}

void ZVDatabase::SetDocument(ZVPartDoc* doc) const {
    if (!CachedDocument() && doc) const_cast<ZVDatabase*>(this)->ZVBase::OnAddToDocument(doc);
}

bool ZVDatabase::OnCleanObject(std::string& log) {
    log += "Model Mode\r\n";
    if (!ZVBase::OnCleanObject(log)) return false;
    for (ZVLevel* l : levels_.elements()) l->OnCleanObject(log);
    for (ZVCopious* c : copious_.elements()) c->OnCleanObject(log);
    for (ZVCPlane* c : cplanes_.elements()) c->OnCleanObject(log);
    for (ZVDispView* v : dispviews_.elements()) v->OnCleanObject(log);
    for (ZVGroup* g : groups_.elements()) g->OnCleanObject(log);
    // Damaged units or scales would make every later conversion wrong.
    if (units_ > 5 && units_ != 9) units_ = 0;
    if (!(unitScale_ >= 1e-8) || unitScale_ > 1e300) unitScale_ = 1.0;
    return true;
}

// Under the wait cursor, with one progress step per top-level level; the levels' own scopes
// refine each step.
int ZVDatabase::AddToHDB(bool ref) {
    struct WaitCursor {
        WaitCursor() { ZVProgressSink::Current().WaitCursor(true); }
        ~WaitCursor() { ZVProgressSink::Current().WaitCursor(false); }
    } wait;
    ZVBase::Segment segment(this, ref);
    ZVBase::AddToHDB(ref);
    const auto& levels = levels_.elements();
    ZVProgressCtrl progress(10784u /* building the display */, static_cast<unsigned>(levels.size()));
    for (ZVLevel* l : levels) {
        l->AddToHDB(ref);
        progress.Step();
    }
    return 0;
}

void ZVDatabase::RemovedFromHDB(bool ref) {
    if (GetSegmentKey(ref) != 0)
        for (ZVLevel* l : levels_.elements()) l->RemovedFromHDB(ref);
    ZVBase::RemovedFromHDB(ref);
}

// An object that moves to another parent leaves the list that held it here, so that no two
// owners hold it; listeners hear of it as of any removal.
void ZVDatabase::Reparenting(ZVBase* child) {
    if (auto* l = ZVLevel::downcast(child))
        LetGo(levels_, LevelList, l);
    else if (auto* g = ZVGroup::downcast(child))
        LetGo(groups_, GroupList, g);
    else if (auto* c = ZVCPlane::downcast(child))
        LetGo(cplanes_, CPlaneList, c);
    else if (auto* v = ZVDispView::downcast(child))
        LetGo(dispviews_, DispViewList, v);
    else if (auto* i = ZVCopious::downcast(child))
        LetGo(copious_, CopiousList, i);
    else if (auto* sheet = ZVLayout::downcast(child))
        LetGo(layouts_, LayoutList, sheet);
}

void ZVDatabase::TextOutA(ZVStdioFile& file) {
    for (ZVLevel* l : levels_.elements()) l->TextOutA(file);
}

// ---- units and states ----------------------------------------------------------------------------

// Dimensions and part references follow the units once their subsystems exist.
namespace {

// The unit scale of a reference converts between the units of two parts: the references held
// here and the ones showing this part draw at the new scale.
void RescalePartRefs(const ZVDatabase& db) {
    for (GAtom* a : db.ref_list().elements())
        if (auto* r = dynamic_cast<ZVPartRef*>(a)) r->UpdateScale();
    if (const ZVPartDoc* doc = db.GetDocument())
        for (ZVPartRef* r : doc->GetRegisteredPartRefs()) r->UpdateScale();
}

}  // namespace

int ZVDatabase::SetUnits(unsigned char units) {
    if (units > 5 && units != 9) return ZVDB_BadUnits;
    if (units == units_) return ZVDB_OK;
    backup_units();
    unitsFlag_ = false;
    units_ = units;
    RescalePartRefs(*this);
    return ZVDB_OK;
}

int ZVDatabase::SetUnitScale(double scale) {
    if (!(scale >= 1e-8) || scale > 1e300) return ZVDB_OutOfRange;  // NaN and infinity too
    if (scale == unitScale_) return ZVDB_OK;
    backup();
    unitScale_ = scale;
    RescalePartRefs(*this);
    return ZVDB_OK;
}

void ZVDatabase::backup_units() {
    backup();
    if (!unitsFlag_) {
        ++unitsCounter_;
        unitsFlag_ = true;
    }
}

void ZVDatabase::backup_acis_state() {
    backup();
    if (!modellerStateFlag_) {
        ++modellerStateCounter_;
        modellerStateFlag_ = true;
    }
}

void ZVDatabase::SetAcisStateName(const std::string& name) {
    backup_acis_state();
    modellerStateName_ = name;
}

void ZVDatabase::IncrementStateNumber() const {
    auto* self = const_cast<ZVDatabase*>(this);
    self->backup();
    ++stateCounter_;
    stateNumber_ = stateCounter_;
}

// Rolling the solid modeller back to the stored history state comes with the solids subsystem.
void ZVDatabase::OnUpdate() {
    if (!unitsFlag_) return;
    const int answer = ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, 10997);
    if ((answer & 0xFF) != ZVID::Yes) return;
    double factor = 1.0;
    ZVModellerUnits::ConvertUnits(previousUnits_, units_, factor);
    if (ZVPartDoc* doc = GetDocument()) {
        doc->SetSurfaceDev(doc->GetSurfaceDev() * factor);
        for (int id : {117, 151}) {
            double v = 0;
            if (doc->Get(id, v, true) == 0) doc->Set(id, v * factor, true);
        }
    }
    unitsFlag_ = false;
}

ZVLevel* ZVDatabase::GetActiveLevel() const {
    return activeLevel_.get();
}

bool ZVDatabase::RestoreActiveLevel() {
    if (activeLevel_.get() != nullptr || activeLevel_.get_even_ghost() == nullptr) return false;
    while (!formerActiveLevels_.empty()) {
        ZVLevel* level = formerActiveLevels_.back().get();
        formerActiveLevels_.pop_back();
        if (level && level->GetDocument() == GetDocument() && !level->GetLayout()) {
            // Not a change of the part: the undo step that took the level stays as it was.
            activeLevel_.set_raw(level);
            const std::vector<ZVLevelViewLink*> views = levelViews_;
            for (ZVLevelViewLink* view : views) view->UpdateActiveLevel();
            return true;
        }
    }
    return false;
}

int ZVDatabase::SetActiveLevel(ZVLevel* level) {
    if (level && ((level->GetDocument() != GetDocument()) || level->GetLayout())) return ZVDB_Refused;
    if (ZVLevel* was = activeLevel_.get(); was && was != level) {
        constexpr std::size_t kRemembered = 16;
        std::erase_if(formerActiveLevels_, [was](const g_ptr<ZVLevel>& p) { return p.get() == was || !p.get(); });
        if (formerActiveLevels_.size() >= kRemembered) formerActiveLevels_.erase(formerActiveLevels_.begin());
        formerActiveLevels_.emplace_back(was, kPtrStandard);
    }
    activeLevel_.set(level);
    // Over a copy: a pane may leave while it is told.
    const std::vector<ZVLevelViewLink*> views = levelViews_;
    for (ZVLevelViewLink* view : views) view->UpdateActiveLevel();
    return ZVDB_OK;
}

void ZVDatabase::LayoutActiveLevelChanged(ZVLayout&) const {
    const std::vector<ZVLevelViewLink*> views = levelViews_;
    for (ZVLevelViewLink* view : views) view->UpdateActiveLevel();
}

void ZVDatabase::LayoutActiveInstanceChanged(ZVLayout&) const {
    if (instLevelView_) instLevelView_->InstancesChanged();
}

void ZVDatabase::RegisterLevelView(ZVLevelViewLink* view) const {
    if (view && std::find(levelViews_.begin(), levelViews_.end(), view) == levelViews_.end())
        levelViews_.push_back(view);
}

void ZVDatabase::UnRegisterLevelView(ZVLevelViewLink* view) const {
    std::erase(levelViews_, view);
}

ZVLayout* ZVDatabase::GetActiveLayout() const {
    return activeLayout_.get();
}

// Only a sheet of this part can be the one it shows; not an undo step of its own.
void ZVDatabase::SetActiveLayout(ZVLayout* layout) const {
    if (!layout || layouts_.contains(layout)) activeLayout_.set(layout);
}

namespace {
template <typename T>
void ListRows(ZVDoctorNode* node, int item, const char* label, const std::vector<T*>& list) {
    const int row = node->InsertItem(label, item, static_cast<int>(list.size()));
    for (const T* e : list) node->AddNode(row, e);
}
}  // namespace

int ZVDatabase::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVBase::AddToTree(node, item);
    node->InsertItem("Units", item, static_cast<int>(units_));
    node->InsertItem("UnitConv", item, unitScale_);
    const int active = node->InsertItem("Active Level", item);
    node->SetItemText(active, 1, ZVDoctorNode::TreeText(activeLevel_.get()));
    ListRows(node, item, "Levels", levels_.elements());
    ListRows(node, item, "Layouts", layouts_.elements());
    ListRows(node, item, "Copious", copious_.elements());
    ListRows(node, item, "CPlanes", cplanes_.elements());
    ListRows(node, item, "DispViews", dispviews_.elements());
    ListRows(node, item, "Groups", groups_.elements());
    ListRows(node, item, "PartRefs", refs_.elements());
    ListRows(node, item, "Solids", solids_.elements());
    const int names =
        node->InsertItem("Copious Names", item, static_cast<int>(copiousNames_.entries().size()));
    for (const auto& n : copiousNames_.entries()) node->InsertItem(n.name, names, static_cast<int>(n.code));
    ListRows(node, item, "Texture Images", textures_.elements());
    const int layout = node->InsertItem("Active Layout", item);
    node->SetItemText(layout, 1, ZVDoctorNode::TreeText(activeLayout_.get()));
    return 0;
}
