#pragma once
// The reference to an entity inside a referenced part: the part reference of this part at the
// head, then a chain of IDs inside the referenced part (the IDs of nested part references from
// the outermost in, then the target entity's ID). It resolves lazily, caches what it met and
// listens to those objects; when a cached target is lost, or a change in another part cannot be
// taken over without touching this part's undo history, it marks itself suppressed and tells its
// owner (its parent).
#include "entities/object/ZVEntRef.h"
#include "platform/objstore/g_ptr_base.h"

#include <cstdint>
#include <set>
#include <vector>

class ZVCoord;
class ZVMatrix;
class ZVPartReference;
struct ZVBasicAttrib;

class ZVIndirectEntRef : public zv_stored<ZVIndirectEntRef, ZVEntRef> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVIndirectEntRef", "IER", 1};

    ZVIndirectEntRef() = default;
    ZVIndirectEntRef(ZVPartReference* partRef, const std::vector<std::uint32_t>& ids);
    ZVIndirectEntRef(ZVBase* parent, ZVPartReference* partRef, const std::vector<std::uint32_t>& ids);
    // The head and the IDs; caches empty, not suppressed.
    ZVIndirectEntRef(const ZVIndirectEntRef& other);
    ~ZVIndirectEntRef() override;

    // A new copy in the same store; null outside a store.
    ZVIndirectEntRef* Copy() const;

    void stream(g_stream& s) override;  // the base part, the head, the IDs
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    int GetStatus() override;
    int GetEntity(const ZVEntity*& out) override;
    int GetEntity(ZVEntity*& out) override;
    bool operator==(const ZVEntRef& other) const override;
    bool operator!=(const ZVEntRef& other) const override { return !(*this == other); }
    int compare(const ZVEntRef* other) const override;

    // The head; null when the stored head is gone or is no part reference.
    ZVPartReference* GetPartRef() const;
    const std::vector<std::uint32_t>& GetIDs() const { return ids_; }
    void SetPartRef(ZVPartReference* partRef);
    void SetIDs(const std::vector<std::uint32_t>& ids);
    void AppendID(std::uint32_t id);
    void SetToEntity(std::uint32_t id);  // replaces the last ID (no undo backup)
    int SetToEntity(const ZVEntity* entity);
    // False when the reference does not resolve or there is nothing to step out to.
    bool SetToParentEntity();
    ZVIndirectEntRef* ParentEntityCopy() const;  // null when SetToParentEntity fails
    // The head followed by the nested part references met (empty when it does not resolve).
    void GetPartRefs(std::vector<ZVPartReference*>& out);

    // Between the coordinates of the innermost referenced part and this part's; the status when
    // the reference does not resolve.
    int ToLocalCoords(ZVCoord& p);
    int FromLocalCoords(ZVCoord& p);
    int ToLocal(ZVMatrix& m);
    int FromLocal(ZVMatrix& m);
    void GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted);
    // Only for a reference outside any document: starts one nesting level further in.
    void RemoveHead();

    bool IsSuppressed() const { return suppressed_; }
    void Unsuppress() const;

protected:
    void ClearCache() const;
    void NotifyOwner() const;

private:
    void Listen(GAtom* atom) const;
    void Unlisten(GAtom* atom) const;
    static void LoseCallback(GAtom* lost, void* data, void* context);
    void OnEntityLose(GAtom* lost) const;

    // The head and the nested references are part references; a stored head is checked as it is
    // followed, since a damaged file may name any entity there.
    mutable std::vector<g_ptr<ZVEntity>> chain_;  // not stored
    mutable g_ptr<ZVEntity> entity_{kPtrStandard};           // not stored
    g_ptr<ZVEntity> partRef_{kPtrDependency};
    std::vector<std::uint32_t> ids_;
    mutable bool suppressed_ = false;                // not stored
    mutable std::set<std::uint64_t> listening_;      // atoms (by serial) that call us when lost
};
