#pragma once
// What entities hang on the modeller edges and bodies they hand to hidden-line work, and the way
// back: "ZVAttr" (the entity's net colour, style, width and pen), "ZVAttrMod" (the drawing
// instance's override of them, 255 where it does not override) and "ZVLIVEREF" (the reference
// through which an entity of a referenced part is reached). Stored in ZVModellerAttributes, which
// the solid-model issue replaces with the table kept with each solid.
#include <string>
#include <vector>

#include "display/ZVBasicAttrib.h"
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
    static void AttachLiveRefToENTITY(const ZVEntity& entity, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                                      const ZVModellerShape& shape);
    static void AttachLiveRefToENTITYList(const ZVEntity& entity, const ZVIndirectEntRef* ref,
                                          ZVLiveRefTable* table, const std::vector<ZVModellerShape>& shapes);

    // The shape's attribute and override sets: colour 0, style 1, width 1, pen 1 and 255 in every
    // override field where the shape has no text, or a text that does not read as four numbers.
    static void GetAttribAndModFromENTITY(const ZVModellerShape& shape, ZVBasicAttrib& attrib, ZVBasicAttrib& mod);
    // The live reference on the shape; null when it has none or the table that held it is gone.
    static ZVIndirectEntRef* GetLiveRef(const ZVModellerShape& shape);

    // Reads an attribute text; false (and `out` untouched) unless it holds the four fields in order,
    // each 0-255.
    static bool ParseAttribText(const std::string& text, ZVBasicAttrib& out);
};
