/*
 * Looks up, changes, moves and deletes levels and their entities, and converts level lists and
 * attribute choices to text and back. The functions keep no state between calls; they work on the
 * part or the levels handed in, and in layout mode the part-wide ones turn to the active layout.
 * The four attribute functions share one encoding, with 255 for an inherited value, and must be
 * changed together. No zv_experiment is opened here, so grouping changes into an undo step is left
 * to the caller.
 */
#include "modify/ZVLevelChanges.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/database/ZVPartLevels.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/GAtom.h"

#include <algorithm>
#include <cstdlib>

namespace ZVLevelChanges {

std::string NumberText(const std::vector<ZVLevel*>& levels) {
    std::string text;
    for (const ZVLevel* l : levels) {
        if (!l) continue;
        // Tests the text, not the position, so a null entry at the front leaves no leading comma.
        if (!text.empty()) text += ", ";
        text += l->GetLevelNumberString();
    }
    return text;
}

std::vector<ZVLevel*> Levels(ZVPartDoc& doc, const std::string& text, bool create) {
    std::vector<ZVLevel*> levels;
    StringToLevelList(&doc, text, levels, false, create,
                      doc.InLayoutMode() ? doc.GetActiveLayout() : nullptr);
    return levels;
}

int SetActive(ZVPartDoc& doc, ZVLevel* level) {
    // MoveLevels gives the same 29 when it has no level to work on.
    if (!level) return 29;
    return doc.SetActiveLevel(level, doc.InLayoutMode() ? doc.GetActiveLayout() : nullptr);
}

void SetRefDisplayed(const std::vector<ZVLevel*>& levels, bool on) {
    // Entries must not be null here or in the similar loops below; only NumberText passes nulls
    // over.
    for (ZVLevel* l : levels) l->SetRefDisplayed(on);
}

void Hide(const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) l->SetDisplayed(false);
}

void Show(const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) l->SetDisplayed(true);
}

void Lock(const std::vector<ZVLevel*>& levels) {
    // Locking is the selectable flag turned off, so MakeSelectable is its reverse.
    for (ZVLevel* l : levels) l->SetSelectable(false);
}

AttribChoice AttribStart(const ZVLevel& level) {
    const ZVAttrib& a = level.GetAttrib();
    AttribChoice c;
    // The lowest flag bit marks an inherited attribute, so a clear bit means the level sets it
    // itself.
    c.setColor = !(a.GetColorFlags() & 1);
    c.setPen = !(a.GetPenFlags() & 1);
    c.setStyle = !(a.GetStyleFlags() & 1);
    c.setWidth = !(a.GetWidthFlags() & 1);
    c.colour = c.setColor ? a.GetColor() : 0;
    c.pen = c.setPen ? a.GetPen() - 1 : 0;
    c.style = c.setStyle ? a.GetStyle() - 1 : 0;
    // Integer division turns the odd stored widths into list indexes: 1 gives 0, 5 gives 2.
    c.width = c.setWidth ? a.GetWidth() / 2 : 0;
    return c;
}

void ApplyAttribs(ZVLevel& level, const AttribChoice& c) {
    // Lies above every valid own value, the highest being colour 63, so it cannot be mistaken for
    // one.
    constexpr unsigned char kInherited = 255;
    (void)level.SetColor(c.setColor ? static_cast<unsigned char>(c.colour) : kInherited);
    (void)level.SetPen(c.setPen ? static_cast<unsigned char>(c.pen + 1) : kInherited);
    (void)level.SetStyle(c.setStyle ? static_cast<unsigned char>(c.style + 1) : kInherited);
    (void)level.SetWidth(c.setWidth ? static_cast<unsigned char>(2 * c.width + 1) : kInherited);
}

// Must use the same formulas as ApplyAttribs and the order ParseAttribValues reads. Only colour 7
// chosen gives 7, 255, 255, 255; a width index of 2 gives 5.
std::vector<std::string> AttribValues(const AttribChoice& c) {
    const auto v = [](bool set, int value) { return std::to_string(set ? value : 255); };
    return {v(c.setColor, c.colour), v(c.setPen, c.pen + 1), v(c.setStyle, c.style + 1),
            v(c.setWidth, 2 * c.width + 1)};
}

// The choice is written only after all four values have passed, so a false return leaves it as it
// was.
bool ParseAttribValues(const std::vector<std::string>& values, AttribChoice& c) {
    if (values.size() != 4) return false;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long v = std::strtol(values[i].c_str(), &end, 10);
        // Refuses text without digits, such as an empty string, and text with something after the
        // number, such as 12a. A number too large for long is clamped by strtol and fails the
        // upper limit.
        if (end == values[i].c_str() || *end != '\0' || v < 0 || v > 255) return false;
        n[i] = static_cast<int>(v);
    }
    // Lets 255 through for each attribute, whatever its range. Widths must also be odd: 15 is
    // accepted and becomes index 7, 4 is refused.
    const auto in = [](int v, int low, int high) { return v == 255 || (v >= low && v <= high); };
    if (!in(n[0], 0, 63) || !in(n[1], 1, 8) || !in(n[2], 1, 4) || !in(n[3], 1, 15) ||
        (n[3] != 255 && n[3] % 2 == 0))
        return false;
    c.setColor = n[0] != 255, c.colour = c.setColor ? n[0] : 0;
    c.setPen = n[1] != 255, c.pen = c.setPen ? n[1] - 1 : 0;
    c.setStyle = n[2] != 255, c.style = c.setStyle ? n[2] - 1 : 0;
    c.setWidth = n[3] != 255, c.width = c.setWidth ? n[3] / 2 : 0;
    return true;
}

void MakeSelectable(const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) l->SetSelectable(true);
}

std::vector<ZVLevel*> AllLevels(ZVPartDoc& doc) {
    std::vector<ZVLevel*> top;
    // Layout mode without an active layout falls back to the database's levels; without a database
    // the result is empty.
    if (doc.InLayoutMode() && doc.GetActiveLayout())
        top = doc.GetActiveLayout()->GetLevels();
    else if (ZVDatabase* db = doc.GetDatabase())
        top = db->level_list().elements();
    std::vector<ZVLevel*> all;
    for (ZVLevel* l : top) {
        all.push_back(l);
        for (ZVLevel* below : l->GetChildLevels()) all.push_back(below);
    }
    return all;
}

// The list is a copy, so the caller's own vector stays as it was whatever OnDeleteAny does to this
// one.
void DeleteLevels(ZVPartDoc& doc, std::vector<ZVLevel*> levels) {
    if (ZVDatabase* db = doc.GetDatabase()) db->OnDeleteAny(levels);
    // A level below another chosen one goes with its parent.
    for (ZVLevel* l : levels)
        if (!l->is_ghost()) g_forget(l);
}

void DeleteEntities(ZVPartDoc& doc, const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) {
        // Copied first, so the loop does not walk the level's own list while its entities are
        // being deleted.
        std::vector<ZVEntity*> doomed = l->entities();
        if (ZVDatabase* db = doc.GetDatabase()) db->OnDeleteAny(doomed);
        for (ZVEntity* e : doomed)
            if (!e->is_ghost()) g_forget(e);
    }
}

int MoveLevels(ZVLevel* destination, const std::vector<ZVLevel*>& levels) {
    if (!destination) return 29;
    return destination->AppendLevels(levels);
}

// The destination must not be null, unlike in MoveLevels. When it is also among the sources it is
// passed over, since its entities are already in place.
void MoveEntitiesFrom(ZVLevel* destination, const std::vector<ZVLevel*>& sources) {
    for (ZVLevel* source : sources)
        if (source != destination) destination->entity_list_append(source->entities());
}

void MoveEntities(ZVLevel* destination, const std::vector<ZVEntity*>& entities) {
    destination->entity_list_append(entities);
}

// False for an empty list.
bool HoldsEntities(const std::vector<ZVLevel*>& levels) {
    return std::any_of(levels.begin(), levels.end(), [](const ZVLevel* l) { return !l->entities().empty(); });
}

}  // namespace ZVLevelChanges
