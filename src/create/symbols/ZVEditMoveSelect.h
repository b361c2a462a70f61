#pragma once
// Picking a placed annotation of one kind to edit or move it, as the symbol placing commands offer
// from their sheets: one entity of the given mask type is picked and its Edit or Move runs at the
// pick. An Edit or Move the user backs out of (13) offers the pick again; the answer is 0 after one
// edit or move, else the pick's ending event (13 to 17) or the edit's or move's own.
#include "app/frame/ZVInputEvent.h"
#include "entities/object/ZVS.h"

class ZVPartDoc;

Events EditSelect(ZVPartDoc& doc, ZVMaskTypes type, unsigned promptId);
Events MoveSelect(ZVPartDoc& doc, ZVMaskTypes type, unsigned promptId);
