#pragma once
// The detail text settings bar without its window: five fields for the active part's note height,
// note aspect, note angle (shown and typed in degrees), dimension height and dimension aspect.
// At idle each field shows the part's value, rewritten only when it differs from what that field
// showed last (one table for the whole program), so that text being typed stays. Leaving a field,
// or accepting while it has the focus, reads its text through the calculator, sets the value and
// records its SET line with the value as typed, whether or not it changed.
#include <optional>
#include <string>

class ZVPartDoc;

namespace ZVSettingsBarModel {

enum Field : int { kNoteHeight = 1622, kNoteAspect = 1623, kNoteAngle = 1386, kDimHeight = 1624, kDimAspect = 1625 };
inline constexpr Field kFields[] = {kNoteHeight, kNoteAspect, kNoteAngle, kDimHeight, kDimAspect};

// Fields are enabled only with an active part.
inline bool Enabled(const ZVPartDoc* doc) { return doc != nullptr; }
// The text a field shows now; nothing when it keeps its text (no part, or the value it showed last).
std::optional<std::string> Show(const ZVPartDoc* doc, Field field);
// Applies the field's text (an expression gives its value, written back into `text`): false when
// the calculator refused it (told) or there is no part; nothing is set then.
bool Apply(ZVPartDoc* doc, Field field, std::string& text);
// Forgets what the fields showed last (a new main frame).
void ResetShown();

}  // namespace ZVSettingsBarModel
