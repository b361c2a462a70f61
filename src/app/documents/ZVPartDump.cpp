/*
 * Builds text from a compound file's element tree, a part record or a part's model by appending to
 * one growing string, so that two results can be compared line by line. Tree descends the storages
 * by recursion, Record follows a fixed order of fields, and Model walks levels, entities and
 * layouts in the order the database hands them over. Record and Model send their real numbers
 * through one formatter, so equal doubles give equal text. SameStore makes no text and compares
 * the bytes that two object stores write.
 */
#include "app/documents/ZVPartDump.h"

#include "base/ZVNumText.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/text/ZVNote.h"
#include "services/ZVMacroText.h"
#include "platform/storage/ZVStorage.h"

#include <cmath>

namespace {

// Takes the low 24 bits as six digits, highest first, because the shift runs from 20 down to 0.
// 0xFF8000 gives "0xFF8000", while anything in the top byte is dropped: 0x010000FF gives
// "0x0000FF".
std::string Hex(uint32_t v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    return s;
}

// The shortest form still reads back as the same double, so two values that differ only in their
// last bit also differ in the dump.
std::string Num(double v) {
    return zv::FormatShortest(v);
}

// Calls itself for each storage with two more spaces of indent, so a stream two storages deep
// starts after four spaces. Children keep the order in which the storage lists them.
void TreeInto(const ZVStorage& storage, const std::string& indent, std::string& out) {
    for (const ZVStorage::Entry& e : storage.Children()) {
        std::string shown;
        for (char c : e.name) {
            // Without the cast a byte from 0x80 up could be a negative char, pass the test for
            // control characters and index the digit string out of range.
            const auto u = static_cast<unsigned char>(c);
            // Names in compound files may begin with a control character. Byte 5 is shown as
            // "\x05", which keeps the line printable.
            shown += u < 0x20 ? std::string("\\x") + "0123456789ABCDEF"[u >> 4] + "0123456789ABCDEF"[u & 0xF]
                              : std::string(1, c);
        }
        if (e.isStorage) {
            out += indent + shown + "/\n";
            // The lookup needs the stored name; the escaped one is for display and would not match
            // a name that holds control characters.
            TreeInto(*storage.FindStorage(e.name), indent + "  ", out);
        } else {
            out += indent + shown + "  " + std::to_string(e.size) + "\n";
        }
    }
}

}  // namespace

std::string ZVPartDump::Tree(const ZVStorage& storage) {
    std::string out;
    TreeInto(storage, "", out);
    return out;
}

std::string ZVPartDump::Record(const ZVPartRecord& r) {
    std::string out = "version " + std::to_string(r.contentsVersion) + "\nembedded objects " +
                      std::to_string(r.oleItems.size());
    for (const ZVPartRecord::StoredOleItem& item : r.oleItems)
        out += "\n  item " + std::to_string(item.itemNumber) + " entity " + std::to_string(item.entityId) +
               " " + std::to_string(item.width) + " x " + std::to_string(item.height);
    out += "\npalette";
    // Starts a new line at entries 0, 8, 16 and so on, which gives eight colours to a row.
    for (size_t i = 0; i < r.palette.size(); ++i) out += (i % 8 == 0 ? "\n  " : " ") + Hex(r.palette[i]);
    out += "\nspecial colours";
    // Both ends are included, so eleven colours are listed, each after its own number.
    for (int id = 64; id <= 74; ++id) out += " " + std::to_string(id) + ":" + Hex(r.SpecialColour(id));
    out += "\nconstant 3D " + std::to_string(r.constant3D) + ", world coordinates " +
           std::to_string(r.worldCoordDisplay) + ", layout mode " + std::to_string(r.layoutMode) + "\n";
    out += "construction plane " + std::to_string(r.activeCPlaneNumber) + ", depth " + Num(r.depth) + "\n";
    out += "camera light " + std::to_string(r.cameraLight) + ", light markers " +
           std::to_string(r.lightMarkers) + ", light scaling " + Num(r.lightScaling) + "\n";
    out += "tolerances fit " + Num(r.splineTolerance) + ", absolute " + Num(r.coincidentDist) + ", surface " +
           Num(r.surfaceDev) + ", normal " + Num(r.normalDev) + ", edge " + Num(r.maximumEdgeLen) + "\n";
    out += "property map " + std::to_string(r.propertyMap.size()) + " entries";
    for (const auto& [k, v] : r.propertyMap) out += "\n  " + k + " = " + v;
    // Only the size of the frame layout is given; records whose layouts differ but have the same
    // length read alike here.
    out += "\nframe layout " + std::to_string(r.frameLayout.size()) + " bytes\n";
    return out;
}

// Each entity gets one line of common attributes, extended by what its class adds. Part references
// and section views get a second line of their own.
std::string ZVPartDump::Model(const ZVPartDoc& part) {
    std::string out;
    const ZVDatabase* db = part.GetDatabase();
    for (const ZVLevel* l : db->query_level(nullptr))
        out += "level " + std::to_string(l->GetLevelNumber()) + " \"" + l->GetDescriptor() + "\"\n";
    // Passing null asks for the first entity, and passing an entity asks for the one after it;
    // null ends the walk.
    for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e)) {
        // An entity may have no level; it is then shown as "-" so that the columns that follow
        // stay in place.
        const ZVLevel* level = e->GetLevel();
        out += "entity " + std::to_string(e->GetID()) + " " + e->GetTypeString() + " level " +
               (level ? std::to_string(level->GetLevelNumber()) : std::string("-")) + " colour " +
               std::to_string(e->GetColor()) + " style " + std::to_string(e->GetStyle()) + " width " +
               std::to_string(e->GetWidth()) + " pen " + std::to_string(e->GetPen());
        // An identity matrix is left out, so a line without "matrix" means the entity has no
        // transformation.
        if (!e->GetMatrix().IsIdentity()) {
            out += " matrix";
            for (double v : e->GetMatrix().StoredValues()) out += " " + Num(v);
        }
        // The class tests from here on are separate ifs that add to the same unfinished line; the
        // line break comes after the last of them.
        if (const ZVLine* line = dynamic_cast<const ZVLine*>(e))
            for (const ZVCoord& c : {line->GetStart(), line->GetEnd()})
                out += " (" + Num(c.x()) + "," + Num(c.y()) + "," + Num(c.z()) + ")";
        if (const ZVHatch* hatch = dynamic_cast<const ZVHatch*>(e))
            out += " lines " + std::to_string(hatch->GetNumLines());
        // A text's text form, escaped as the macros write it, so that it stays on its line.
        if (const ZVNote* note = dynamic_cast<const ZVNote*>(e))
            out += " text \"" + EscapeMacroString(static_cast<std::string>(note->GetText())) + "\"";
        if (const ZVGeoTol* tol = dynamic_cast<const ZVGeoTol*>(e))
            out += " rows " + std::to_string(tol->GetNumFrames());
        // A dimension's text form and its value in the shortest text that reads back the same double.
        if (const ZVDimension* dim = ZVDimension::downcast(e))
            out += " text \"" + EscapeMacroString(static_cast<std::string>(dim->GetText())) + "\" value " +
                   Num(dim->GetMeasuredValue());
        out += "\n";
        if (const ZVPartRef* ref = dynamic_cast<const ZVPartRef*>(e)) {
            const auto point = [](const ZVCoord& c) {
                return "(" + Num(c.x()) + "," + Num(c.y()) + "," + Num(c.z()) + ")";
            };
            // The leading space is part of the result, so the labels joined to it must not end in
            // one.
            const auto flag = [](bool b) { return b ? std::string(" 1") : std::string(" 0"); };
            // The last flag tells whether the referenced document is in memory now. It is state of
            // the running program, so the same part can give different texts before and after its
            // references load.
            out += "partref " + std::to_string(ref->GetID()) + " \"" + EscapeMacroString(ref->GetName()) +
                   "\" \"" + EscapeMacroString(ref->GetReferencedPart()) + "\" relative" +
                   flag(ref->AllowsRelativePaths()) + " hidden" + flag(ref->IsHidden()) + " suppressed" +
                   flag(ref->IsSuppressed()) + " exploded" + flag(ref->IsExploded()) + " box " +
                   point(ref->GetBoxMin()) + " " + point(ref->GetBoxMax()) + " loaded" +
                   flag(ref->GetPartRefDoc() != nullptr) + "\n";
        }
    }
    for (const ZVLayout* sheet : db->layout_list().elements()) {
        std::vector<ZVDrawInst*> views;
        sheet->GetInstances(views, true);
        out += "layout \"" + sheet->GetName() + "\" paper " + std::to_string(sheet->GetPaperSize()) + " " +
               Num(sheet->GetPaperXSize()) + " x " + Num(sheet->GetPaperYSize()) + " in scale " +
               Num(sheet->GetScale()) + " instances " + std::to_string(views.size()) + "\n";
        for (const ZVDrawInst* view : views) {
            const ZVCoord at = view->GetMatrix().GetOffset();
            // The rotation is held in radians and printed in degrees, acos(-1) being pi: pi / 2
            // becomes 90.
            out += "instance \"" + view->GetName() + "\" at " + Num(at.x()) + " " + Num(at.y()) +
                   " rotation " + Num(view->GetRotation() * 180.0 / std::acos(-1.0)) + " scale " +
                   Num(view->GetScale()) + " rendering " + std::to_string(view->GetRendering()) + " levels " +
                   std::to_string(view->level_list_size()) + " results " +
                   std::to_string(view->hlr_list_size()) + "\n";
            // A section view is also a drawing instance, so this line follows its "instance" line
            // instead of replacing it.
            if (const ZVSectionView* section = ZVSectionView::downcast(view))
                out += "section view \"" + section->GetName() + "\" planes " +
                       std::to_string(section->GetNumPlanes()) + " solids " +
                       std::to_string(section->GetSectionedSolids().size()) + " other " +
                       std::to_string(section->GetOtherSolids().size()) + " hatches " +
                       std::to_string(section->GetNumHatches()) + " entities " +
                       std::to_string(section->entity_list_size()) + " recut " +
                       (section->IsRecutPending() ? "1" : "0") + "\n";
        }
    }
    return out;
}

bool ZVPartDump::SameStore(const ZVPartDoc& a, const ZVPartDoc& b) {
    // Both stores are written out in full in memory before the comparison, so the cost grows with
    // the size of both parts. Any difference in the bytes counts, including data that Model does
    // not print.
    return a.GetGDoc(false).write(g_encoding::binary) == b.GetGDoc(false).write(g_encoding::binary);
}
