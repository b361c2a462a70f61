#pragma once
// A part reference as the entity base sees it: the entity that shows another part inside this one.
// Entity references through other parts (ZVIndirectEntRef), picks through their display and the
// display of a moved entity follow part references through this interface, without depending on
// the document floor where the part reference lives; ZVPartRef implements it.
class GAtom;
class ZVEntity;
struct ZVBasicAttrib;

class ZVPartReference {
public:
    // Results of GetRefEnt.
    enum Result : int { Found = 0, NoSuchEntity = 1, NotLoaded = 2, Suppressed = 3, Refused = Suppressed };

    // The part reference that `atom` is; null for null and for every other atom.
    static ZVPartReference* Of(GAtom* atom);

    // The part reference as the entity it is.
    virtual ZVEntity& AsEntity() = 0;
    // The entity with that ID in the referenced part (out is null unless Found).
    virtual int GetRefEnt(unsigned long id, ZVEntity*& out) const = 0;
    // Applies the reference's own attribute overrides and highlight to the values seen through it.
    virtual void GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted) const = 0;
    // Told when an entity of the referenced part moved to another attribute segment: the reference
    // moves its own display of it.
    virtual void EntityMovedToNewSegment(const ZVEntity* e) = 0;

protected:
    ~ZVPartReference() = default;
};
