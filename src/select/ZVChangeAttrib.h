#pragma once
// The change of attributes that command 43574 makes and the interpreter's SETATTR replays: the
// dialog's choice turned into the entities' values, the change itself over a selection, and the
// DEFATTR and SETATTR lines that record it.
//
// In the model, or for an entity of a layout, the entity itself changes: its level (it moves
// there), colour, line style, width, pen and, for a polyline, its fill colour. With a layout shown,
// a model entity changes only in the active drawing instance of the active layout, through that
// instance's attribute override (fill and level do not apply there); without an active instance
// it stays as it is.
#include "macro/ZVMLAttribChange.h"
#include "select/ZVChangeAttribChoice.h"

#include <string>

class ZVEntity;
class ZVLevel;
class ZVPartDoc;

namespace ZVChangeAttrib {

// The values the choice sets, as the entities hold them: colour unchanged, style index + 1, width
// 2 x index + 1, pen index + 1. An attribute left unchecked, or checked with index -1, is -1.
ZVMLAttribValues ValuesOf(const ZVChangeAttribChoice& choice);

// Changes every entity of `selected` (entities that are gone are passed over). `level`, when not
// null, takes each entity changed in itself. Entities whose reference control forbids a change
// keep what their setters refuse; the rest of the selection still changes.
void Apply(ZVPartDoc& doc, const zv_ptr_set<ZVEntity>& selected, const ZVMLAttribValues& values,
           ZVLevel* level = nullptr);

// The recorded text: "DEFATTR" with the names of the checked attributes and "SETATTR , " with
// their values (colour + 1, style index + 1, width 2 x index + 1, pen index + 1, the fill colour
// in hexadecimal), each line stripped of trailing commas and blanks, then a blank line. The level
// is not recorded.
std::string RecordText(const ZVChangeAttribChoice& choice);

// Registers the interpreter's SETATTR with Apply (once; later calls do nothing).
void Install();

}  // namespace ZVChangeAttrib
