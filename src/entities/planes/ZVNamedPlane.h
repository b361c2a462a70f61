#pragma once
// What construction planes and display views share: a name, a number (0 until numbered; 1 to 8
// are the application's standard ones, a part's own start at 9) and the plane entity they own,
// whose matrix gives their axes. Not a stored class of its own: each subclass registers its type
// on ZVBase and streams the ZVBase part, then these fields, then its own.
#include "entities/object/ZVBase.h"

#include <cstdint>
#include <string>

class ZVPlane;

class ZVNamedPlane : public ZVBase {
public:
    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);
    unsigned long GetNumber() const { return number_; }
    void SetNumber(unsigned long number);  // only while unnumbered
    // Gives a numbered item a new number, recorded for undo. The caller keeps the database's list
    // in number order (renumbering its items in their order does).
    void Renumber(unsigned long number) { ChangeNumber(number); }
    ZVPlane* GetPlane() const;
    // Moves the external reference from the old plane to the new one, then runs the update callbacks.
    void SetPlane(ZVPlane* plane);
    int AddToTree(ZVDoctorNode* node, int item) const override;  // name, number, plane

protected:
    ZVNamedPlane() = default;
    ZVNamedPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVNamedPlane(const ZVNamedPlane& other);
    void StreamNamedPlane(g_stream& s);  // the ZVBase part, name, number, plane
    void ChangeNumber(unsigned long number);

private:
    std::string name_;
    std::uint32_t number_ = 0;
    g_ptr<ZVBase> plane_{7};
};
