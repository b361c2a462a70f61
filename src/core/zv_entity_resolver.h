#pragma once
// What the entity pointers of the core (zv_ptr_base and its containers) need to know of the entity
// classes of the model above it: which atoms are entities, which are entity references, and what a
// reference answers. The model implements it once and installs it with its type registration
// (ZVRegisterEntityTypes, through zv_ptr_base::set_entity_resolver); until then no atom is an
// entity or a reference.
class GAtom;
class g_type;

class zv_entity_resolver {
public:
    // The types every entity and every entity reference derive from.
    virtual const g_type& entity_type() const = 0;
    virtual const g_type& ent_ref_type() const = 0;

    // The answers of a reference (an atom of ent_ref_type()).
    virtual GAtom* entity_of(GAtom& ref) const = 0;  // null when it does not resolve
    virtual int status_of(GAtom& ref) const = 0;      // its result code, 0 when reached
    // Two different references that stand for the same entity; and the order of two references.
    virtual bool same_entity(GAtom& a, GAtom& b) const = 0;
    virtual int compare(GAtom& a, GAtom& b) const = 0;
    // A pointer embedded in `holder` has taken in the reference: the holder, when it is an object of
    // the model, becomes the reference's parent.
    virtual void held_by(GAtom& ref, GAtom& holder) const = 0;

protected:
    ~zv_entity_resolver() = default;
};
