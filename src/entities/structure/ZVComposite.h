#pragma once
// A named group entity that the user makes on a level from other entities. Deleting its last
// member deletes the composite.
#include "entities/structure/ZVCollection.h"

#include <string>

class ZVLevel;

class ZVComposite : public zv_stored<ZVComposite, ZVCollection> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVComposite", "CMP", 1};

    // Result codes of AddEntity and RemoveEntity.
    enum Result : int { OK = 0, Forbidden = 40, AlreadyMember = 35, NotMember = 36 };

    ZVComposite();
    explicit ZVComposite(ZVLevel* level);
    ZVComposite(ZVBase* parent, const ZVEntityAttrib& attrib, const char* name);
    ZVComposite(ZVBase* parent, const ZVEntityAttrib& attrib, const char* name, const ZVMatrix& m);
    ZVComposite(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m);
    ZVComposite(const ZVComposite& other);

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);

    int AddEntity(ZVEntity* e);
    // The entity moves to the composite's parent (or just leaves the list without one).
    int RemoveEntity(ZVEntity* e);
    // The first member for null, else the one after `after`; null at the end or for a non-member.
    ZVEntity* GetNextEntity(const ZVEntity* after) const;

    void stream(g_stream& s) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // Mode 0: the matrix block, the COMPOSITE statement on the level's handle, then each member's
    // own export added to it. The name is escaped, so that it can never end the literal.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Composite; }

private:
    std::string name_;
};
