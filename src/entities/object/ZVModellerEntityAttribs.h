#pragma once
// What entities hang on the modeller edges and bodies they hand to hidden-line work, and the way
// back: "ZVAttr" (the entity's net colour, style, width and pen), "ZVAttrMod" (the drawing
// instance's override of them, 255 where it does not override) and "ZVLIVEREF" (the reference
// through which an entity of a referenced part is reached). Loose shapes keep them in
// ZVModellerAttributes; a body's own table is ZVModellerAttribTable.
#include <string>
#include <vector>

#include "display/ZVBasicAttrib.h"
#include "modeller/bodies/ZVModellerAttribTable.h"
#include "modeller/ZVModellerShape.h"

class ZVDrawInst;
class ZVEntity;
class ZVIndirectEntRef;
class ZVLiveRefTable;

class ZVModellerEntityAttribs {
public:
    static constexpr const char* kAttr = "ZVAttr";
    static constexpr const char* kAttrMod = "ZVAttrMod";
    static constexpr const char* kLiveRef = "ZVLIVEREF";
    static constexpr const char* kLiveEnt = "ZVLIVEENT";
    static constexpr const char* kDontOverride = "ZVDontOverrideAttr";
    static constexpr const char* kNoPHL = "ZVNOPHL";

    // "Color=%d, Style=%d, Width=%d, Pen=%d".
    static std::string MakeAttribText(const ZVBasicAttrib& attrib);
    static std::string MakeNetAttribText(const ZVEntity& entity);
    // 255 in every field unless the instance overrides the entity: then each field whose override
    // flag has bit 0 set takes the instance's value.
    static std::string MakeOverrideAttribText(const ZVEntity& entity, const ZVDrawInst* inst);

    // "ZVAttr" and "ZVAttrMod" on the shape(s); the texts are made once for a list.
    static void AttachAttribAndModToENTITY(const ZVEntity& entity, const ZVDrawInst* inst,
                                           const ZVModellerShape& shape);
    static void AttachAttribAndModToENTITYList(const ZVEntity& entity, const ZVDrawInst* inst,
                                               const std::vector<ZVModellerShape>& shapes);
    // "ZVLIVEREF" on the shape(s): a copy of `ref` pointed at the entity, kept in the table under
    // the entity's display key and shared by every shape made for the entity through that
    // reference. Nothing when the reference or the table is null.
    static void AttachLiveRefToENTITY(const ZVEntity& entity, const ZVIndirectEntRef* ref,
                                      ZVLiveRefTable* table, const ZVModellerShape& shape);
    static void AttachLiveRefToENTITYList(const ZVEntity& entity, const ZVIndirectEntRef* ref,
                                          ZVLiveRefTable* table, const std::vector<ZVModellerShape>& shapes);

    // "ZVAttr" from the first set and "ZVAttrMod" from the second.
    static void AttachAttribPairToENTITY(const ZVBasicAttrib& attrib, const ZVBasicAttrib& mod,
                                         const ZVModellerShape& shape);
    // The source's attribute and override sets onto the edge, and "ZVDontOverrideAttr" when the source
    // carries it.
    static void CopyAttribAndModToEdge(const ZVModellerShape& source, const ZVModellerShape& edge);
    // Results made from the shape keep their own attributes: a drawing instance's overrides skip them.
    static void DontOverrideAttr(const ZVModellerShape& shape);
    static bool AttrIsNotOverridden(const ZVModellerShape& shape);
    // The shape takes no part in precise hidden-line removal; asked of the shape itself only.
    static void PreventPHLContribution(const ZVModellerShape& shape);
    static bool PHLContributionPrevented(const ZVModellerShape& shape);
    // Writes the set as "ZVAttr" on every shape. A field of 255 keeps the value the shape has (read
    // with the defaults colour 0, style 1, width 1, pen 1); the caller's set is not changed.
    static void UpdateAttribOnENTITYList(const ZVBasicAttrib& attrib,
                                         const std::vector<ZVModellerShape>& shapes);

    // The body form of "ZVAttr" in a body's attribute table: the solid's colour, style, width and pen,
    // its level's number ("1.2") and name. The name may hold anything, a colon included.
    static void AttachZVEntityAttribToBody(ZVModellerAttribTable& table, const ZVBasicAttrib& attrib,
                                           const std::string& levelNumber, const std::string& levelName);
    // Reads the body form back: false without one. Only the four display fields of `attrib` are set; a
    // level part the text lacks leaves its output as it was. With `remove` the attribute goes.
    static bool RetrieveZVEntityAttribFromBody(ZVModellerAttribTable& table, ZVBasicAttrib& attrib,
                                               std::string& levelNumber, std::string& levelName, bool remove);

    // The shape's attribute and override sets. Where the shape has no text of its own, the body it
    // belongs to speaks for it: `owner`, that body's table (its body form of "ZVAttr", "ZVAttrMod"),
    // else the texts on the body the shape was taken from (a body copy made for hidden-line work).
    // Colour 0, style 1, width 1, pen 1 and 255 in every override field where neither has a text, or
    // the text does not read as four numbers.
    static void GetAttribAndModFromENTITY(const ZVModellerShape& shape, ZVBasicAttrib& attrib,
                                          ZVBasicAttrib& mod, const ZVModellerAttribTable* owner = nullptr);
    // The live reference on the shape; null when it has none or the table that held it is gone.
    static ZVIndirectEntRef* GetLiveRef(const ZVModellerShape& shape);
    // "ZVLIVEENT" on a face or edge of a body copy: the face or edge entity it was copied from, so
    // that lines of the copy find their entity. Read back as null once the entity is gone.
    static void AttachLiveEnt(const ZVModellerShape& shape, const ZVEntity& entity);
    static ZVEntity* GetLiveEnt(const ZVModellerShape& shape);

    // Reads an attribute text; false (and `out` untouched) unless it holds the four fields in order,
    // each 0-255.
    static bool ParseAttribText(const std::string& text, ZVBasicAttrib& out);
};
