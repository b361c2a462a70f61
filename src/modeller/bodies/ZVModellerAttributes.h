#pragma once
// Named attributes on modeller shapes: what the program hangs on the edges and bodies it hands to
// the modeller so that results can be traced back (display attributes, a drawing instance's
// override, the reference through which an entity was reached). Not for geometry of any kind.
//
// A side table keyed by the kernel shape's identity, for the loose shapes entities make on demand
// (their edges and body copies for hidden-line work and exports): every copy, orientation and placement
// of one kernel shape shares its attributes, and a shape the modeller rebuilds starts bare. A solid's
// own faces and edges keep theirs in the table stored with the solid (ZVModellerAttribTable), carried
// through every operation's history. Loose shapes are always fresh kernel shapes, never a body a model
// holds, so two parts never share an entry. The table is locked for every call and holds each kernel
// shape it names, so an address is never reused while its entry lives; any thread may use it. The
// hidden-line jobs never read it: each job carries its own sources.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "modeller/ZVModellerShape.h"

class GAtom;

class ZVModellerAttributes {
public:
    // Sets (or replaces) a text attribute. Nothing for a null shape.
    static void SetString(const ZVModellerShape& shape, std::string_view name, std::string_view value);
    // The text of the attribute; none when the shape has no text attribute of that name.
    [[nodiscard]] static std::optional<std::string> FindString(const ZVModellerShape& shape, std::string_view name);

    // Sets (or replaces) a link to an atom of a store. The link is weak: once the atom is forgotten
    // it reads as null. False (nothing set) for a null shape, or an atom that is null or in no store.
    static bool SetAtom(const ZVModellerShape& shape, std::string_view name, GAtom* atom);
    // The linked atom; null when there is no link of that name or its atom is gone.
    [[nodiscard]] static GAtom* FindAtom(const ZVModellerShape& shape, std::string_view name);

    // Gives `to` every attribute of `from` (replacing those of the same name): for operations that
    // rebuild a shape which stands for the same thing, such as a scale or a mirror.
    static void Carry(const ZVModellerShape& from, const ZVModellerShape& to);

    // Removes one attribute of either kind; false when the shape had none of that name.
    static bool Remove(const ZVModellerShape& shape, std::string_view name);

    // How many shapes still in use carry attributes. The table lets go of a shape once nothing but
    // the table holds it; asking the count does that first.
    static std::size_t ShapeCount();
};
