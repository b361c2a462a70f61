#pragma once
// The changes the level commands make, each on levels named by number, shared by the commands and by
// the replay of their LEVELS statements: the same change whether the user or a macro asks for it.
#include <string>
#include <vector>

class ZVEntity;
class ZVLevel;
class ZVPartDoc;

namespace ZVLevelChanges {

// The keys of the LEVELS statement.
inline constexpr const char* kActive = "ACTIVE";
inline constexpr const char* kNew = "NEW";
inline constexpr const char* kName = "NAME";
inline constexpr const char* kNumber = "NUMBER";
inline constexpr const char* kRefDisplay = "REFDISPLAY";
inline constexpr const char* kHide = "HIDE";
inline constexpr const char* kShow = "SHOW";
inline constexpr const char* kLock = "LOCK";
inline constexpr const char* kSelectable = "SELECTABLE";
inline constexpr const char* kAttributes = "ATTRIB";
inline constexpr const char* kDelete = "DELETE";
inline constexpr const char* kDeleteEntities = "DELETEENTS";
inline constexpr const char* kMoveLevels = "MOVELEVELS";
inline constexpr const char* kMoveFrom = "MOVEFROM";
inline constexpr const char* kMoveEntities = "MOVEENTS";

// The attribute choice of the level attribute sheet: for colour, pen, line style and width whether
// the levels set it themselves, and the value as the sheet's lists hold it (colour 0..63, pen and
// style index = value - 1, width index = width / 2).
struct AttribChoice {
    bool setColor = false, setPen = false, setStyle = false, setWidth = false;
    int colour = 0, pen = 0, style = 0, width = 0;
};
// Where the sheet starts from a level: each attribute it sets itself chosen with its value, the
// inherited ones not chosen.
AttribChoice AttribStart(const ZVLevel& level);
// Stores the choice on the level: a chosen value as the level's own (pen and style index + 1,
// width 2 x index + 1), an unchosen one inherited.
void ApplyAttribs(ZVLevel& level, const AttribChoice& choice);
// The choice as four entity values (255 for inherited) and back: what LEVELS "ATTRIB" records.
std::vector<std::string> AttribValues(const AttribChoice& choice);
bool ParseAttribValues(const std::vector<std::string>& values, AttribChoice& choice);

// Level numbers run from 1 to 999,999,999.
inline constexpr long long kMaxLevelNumber = 999999999;

// The dotted numbers of the levels, joined by ", " ("2.1, 3"): the text that names them again.
std::string NumberText(const std::vector<ZVLevel*>& levels);
// The levels a number text names in the part (the active layout's in layout mode), made when
// missing with `create`.
std::vector<ZVLevel*> Levels(ZVPartDoc& doc, const std::string& text, bool create);

// Makes the level the active one (of the active layout in layout mode).
int SetActive(ZVPartDoc& doc, ZVLevel* level);
void SetRefDisplayed(const std::vector<ZVLevel*>& levels, bool on);
void Hide(const std::vector<ZVLevel*>& levels);
void Show(const std::vector<ZVLevel*>& levels);
void Lock(const std::vector<ZVLevel*>& levels);
void MakeSelectable(const std::vector<ZVLevel*>& levels);
// Every level of the part (the active layout's in layout mode), each before its sub-levels.
std::vector<ZVLevel*> AllLevels(ZVPartDoc& doc);
// Deletes the levels with their sub-levels and entities; those whose delete check refuses stay.
void DeleteLevels(ZVPartDoc& doc, std::vector<ZVLevel*> levels);
// Deletes the entities directly on the levels; the levels stay.
void DeleteEntities(ZVPartDoc& doc, const std::vector<ZVLevel*>& levels);
// The levels become sub-levels of `destination`: non-zero (nothing changed) when the destination is
// one of them or lies below one of them.
int MoveLevels(ZVLevel* destination, const std::vector<ZVLevel*>& levels);
// The entities directly on the sources (not those of their sub-levels) move to `destination`.
void MoveEntitiesFrom(ZVLevel* destination, const std::vector<ZVLevel*>& sources);
void MoveEntities(ZVLevel* destination, const std::vector<ZVEntity*>& entities);
// Whether any of the levels holds an entity directly.
bool HoldsEntities(const std::vector<ZVLevel*>& levels);

}  // namespace ZVLevelChanges
