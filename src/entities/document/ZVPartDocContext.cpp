// ZVPartDoc: what the objects of the part ask of it through ZVDocumentContext and that the document
// does not offer under its own name already.
#include "entities/document/ZVPartDoc.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/structure/ZVGroup.h"

// Passes requests from the part's objects on to whichever holder can answer: the database, a group
// looked up by number, the active layout or the part references. Without a database, additions and
// releases do nothing and lookups report false or null, so callers need no check of their own. The
// design file's path comes through a reader function that all documents share.
void ZVPartDoc::AddEntity(ZVEntity* entity) {
    if (database_) database_->add_entity(entity);
}

bool ZVPartDoc::ContainsEntity(const ZVEntity* entity) const {
    return database_ && database_->contains_entity(entity);
}

void ZVPartDoc::EntityGone(const ZVEntity* entity) {
    if (database_) database_->release_id(entity);
}

const char* ZVPartDoc::GetGroupName(int number) const {
    const ZVGroup* g = database_ ? database_->GetGroupByNumber(number) : nullptr;
    return g ? g->GetName() : nullptr;
}

// False means that no group has this number and nothing was added; true says only that the group
// was found and handed the entity.
bool ZVPartDoc::AddGroupMember(int number, ZVEntity* entity) {
    ZVGroup* g = database_ ? database_->GetGroupByNumber(number) : nullptr;
    if (!g) return false;
    g->add_entity(entity);
    return true;
}

bool ZVPartDoc::AddGroupMembers(int number, const std::vector<ZVEntity*>& entities) {
    ZVGroup* g = database_ ? database_->GetGroupByNumber(number) : nullptr;
    if (!g) return false;
    g->add_entities(entities);
    return true;
}

bool ZVPartDoc::RemoveGroupMember(int number, ZVEntity* entity) {
    ZVGroup* g = database_ ? database_->GetGroupByNumber(number) : nullptr;
    if (!g) return false;
    g->remove_entity(entity);
    return true;
}

// Without an active layout, or while its segment key is 0, out is left exactly as the caller
// passed it.
void ZVPartDoc::GetActiveLayoutInstances(std::vector<ZVDrawInst*>& out) const {
    const ZVLayout* layout = GetActiveLayout();
    if (layout && layout->GetSegmentKey() != 0) layout->GetInstances(out, true);
}

void ZVPartDoc::EntityMovedToNewSegment(const ZVEntity* entity) {
    for (ZVPartRef* partRef : partRefs_) partRef->EntityMovedToNewSegment(entity);
}

// A change to an inactive plane needs no redraw. For the active one the matrices are rebuilt with
// the depth kept, whereas SetCPlane would reset it to 0.
void ZVPartDoc::CPlaneChanged(const ZVBase* plane) {
    if (plane && GetActiveCPlane() == plane) UpdateToCPlane();
}

// The pointers keep the order of inContextRefs_ but hold no reference of their own.
std::vector<ZVPartReference*> ZVPartDoc::GetInContextChain() const {
    std::vector<ZVPartReference*> chain;
    chain.reserve(inContextRefs_.size());
    for (const g_ptr<ZVPartRef>& ref : inContextRefs_) chain.push_back(ref.get());
    return chain;
}

namespace {
ZVPartDoc::DesignFilePath g_designFilePath = nullptr;
}  // namespace

void ZVPartDoc::SetDesignFilePathReader(DesignFilePath reader) { g_designFilePath = reader; }

std::string ZVPartDoc::GetDesignFilePath() const {
    return designFile_ && g_designFilePath ? g_designFilePath(*designFile_) : std::string();
}
