/*
 * Adds a name to a collection, along with checked ways to add, remove and step through members and
 * an export as macro text. AddEntity and RemoveEntity test the burst restriction on both sides and
 * report a result code, then leave the list work to the collection or the parent. Export writes
 * the composite's own commands first and then each member's, since the members are attached
 * through the handle created at the start.
 */
#include "entities/structure/ZVComposite.h"

#include "base/ZVResultCode.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

namespace {
// Owning, and deleting the last member elsewhere deletes the composite.
constexpr std::uint8_t kMemberBehaviours = 7;
}  // namespace

// The base class builds the list with plain owning behaviour, so each constructor has to set the
// composite's flags in its body, after the base is ready.
ZVComposite::ZVComposite() { entities_.behaviors(kMemberBehaviours); }

ZVComposite::ZVComposite(ZVLevel* level) : zv_stored(level) { entities_.behaviors(kMemberBehaviours); }

ZVComposite::ZVComposite(ZVBase* parent, const ZVEntityAttrib& attrib, const char* name)
    : zv_stored(parent, attrib), name_(name ? name : "") {
    entities_.behaviors(kMemberBehaviours);
}

ZVComposite::ZVComposite(ZVBase* parent, const ZVEntityAttrib& attrib, const char* name, const ZVMatrix& m)
    : zv_stored(parent, attrib, m), name_(name ? name : "") {
    entities_.behaviors(kMemberBehaviours);
}

ZVComposite::ZVComposite(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m)
    : zv_stored(attrib, id, m) {
    entities_.behaviors(kMemberBehaviours);
}

ZVComposite::ZVComposite(const ZVComposite& other) : zv_stored(other), name_(other.name_) {
    entities_.behaviors(kMemberBehaviours);
}

void ZVComposite::stream(g_stream& s) {
    ZVCollection::stream(s);
    s << name_;
}

// Null counts as an empty name. An unchanged name returns before the backup, so it leaves no undo
// step.
void ZVComposite::SetName(const char* name) {
    const std::string n = name ? name : "";
    if (n == name_) return;
    backup();
    name_ = n;
}

int ZVComposite::AddEntity(ZVEntity* e) {
    if (!e) return kZVInvalid;
    if (Forbids(ZVS::RC_Burst) || e->Forbids(ZVS::RC_Burst)) return Forbidden;
    if (contains_entity(e)) return AlreadyMember;
    add_entity(e);
    return OK;
}

int ZVComposite::RemoveEntity(ZVEntity* e) {
    if (!e) return kZVInvalid;
    if (Forbids(ZVS::RC_Burst) || e->Forbids(ZVS::RC_Burst)) return Forbidden;
    if (!contains_entity(e)) return NotMember;
    if (ZVBase* parent = Parent()) {
        ZVAtomSet<ZVEntity> moving(2);
        moving.insert(e);
        // Hands the entity to the composite's parent instead of leaving it without an owner.
        // Nothing is erased here; Reparenting is the method that drops a departing child from the
        // list.
        parent->AddEntities(moving);
    } else {
        entities_.erase(zv_ptr_base(e, 2));
    }
    return OK;
}

// With members A, B, C, null gives A, A gives B, and C or a non-member gives null. A walk that
// removes members must fetch the next one before removing the current one.
ZVEntity* ZVComposite::GetNextEntity(const ZVEntity* after) const {
    const std::vector<ZVEntity*> members = entities();
    if (!after) return members.empty() ? nullptr : members.front();
    // Written as i + 1 because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < members.size(); ++i)
        if (members[i] == after) return members[i + 1];
    return nullptr;
}

std::string ZVComposite::GetTypeString() const { return ZVWinApp::LoadString(307); }

int ZVComposite::OnVerifyEntity(std::string& text, int& line) {
    ZVCollection::OnVerifyEntity(text, line);
    text += ZVWinApp::FormatString(10918, {name_});
    text += "\r\n";
    return 0;
}

int ZVComposite::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVCollection::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const ZVLevel* level = GetLevel();
    const std::string handle = level ? level->GetZVMLLevelName() : std::string();
    // The name is written between quotes, so it is escaped first.
    const std::string name = EscapeMacroString(name_);
    ZVEntityAttrib a;
    ZVEntity::GetAttrib(a);
    const ZVBasicAttrib& b = a.basic;
    std::string text = "CLEAR hComposite\nHENTITY hComposite\nCOMPOSITE hComposite, \"" + name + "\", 9, " + handle;
    const bool plain =
        b.colour == 255 && b.style == 255 && b.pen == 255 && b.width == 255 && a.group == 0 && a.subGroup == 0;
    // The six attribute numbers are left out when they all have their default values. With only
    // colour set to 3 the line ends in 3, 255, 0, 0, 255, 255.
    if (!plain) {
        for (int v : {int(b.colour), int(b.style), int(a.group), int(a.subGroup), int(b.pen), int(b.width)})
            text += ", " + std::to_string(v);
    }
    text += "\n\n";
    file->WriteString(text);
    file->WriteString("CLEAR hCompEnt\nHENTITY hCompEnt\n");
    for (ZVEntity* e : entities()) {
        // The member's own text must come before LASTENT, which refers to the entity just made.
        e->Export(file, 0, option);
        file->WriteString("LASTENT hCompEnt\nADDCOMPOSITE hComposite, hCompEnt\n\n");
    }
    file->WriteString("\n");
    return -1;
}

int ZVComposite::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVComposite", item);
    // Passing the new row puts the collection's entries beneath the composite's, next to its name.
    ZVCollection::AddToTree(node, row);
    node->InsertItem("Name", row, name_.c_str());
    return 0;
}
