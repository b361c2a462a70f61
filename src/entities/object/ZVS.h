#pragma once
// Small enumerations the entity layer shares with its callers: transform commands and types, the
// reference-control bits that extension data sets on entities, and the entity mask types.
#include <cstdint>

namespace ZVS {
// What kind of transform a command applies: rigid, uniform scale, non-uniform scale, projection onto a
// plane, reflection. Entity classes decide what each type means for their geometry; the entity base
// applies only Rigid. The numbers reach modules and recordings and never change.
enum XFormType : int { Rigid = 0, Scale = 1, NonUniform = 2, Project = 3, Mirror = 4 };

// The three transform commands whose use extension data can forbid.
enum XFormCmd : int { MoveCmd = 0, CopyCmd = 1, CopyJoinCmd = 2 };

// Bits of an entity's reference control: operations that extension data forbids.
enum RefControl : std::uint32_t {
    RC_Attrib = 0x1,
    RC_Burst = 0x2,
    RC_Trim = 0x4,
    RC_TrimDouble = 0x10,
    RC_TrimPos = 0x20,
    RC_TrimPlane = 0x40,
    RC_Break = 0x80,
    RC_BreakDouble = 0x200,
    RC_BreakPos = 0x400,
    RC_BreakPlane = 0x800,
    RC_XForm0 = 0x1000,
    RC_XForm1 = 0x10000,
    RC_XForm2 = 0x100000,
    RC_Delete = 0x2000000,
};
}  // namespace ZVS

// The entity kind that GetMaskType returns and selection masks test.
enum ZVMaskTypes : int {
    ZVMask_None = 0,
    ZVMask_Point = 1,
    ZVMask_Line = 2,
    ZVMask_Arc = 3,
    ZVMask_Polyline = 4,
    ZVMask_Conic = 5,
    ZVMask_Spline = 6,
    ZVMask_NURBS = 7,
    ZVMask_Composite = 8,
    ZVMask_Note = 9,
    ZVMask_PartRef = 26,
    ZVMask_Plane = 27,
    ZVMask_Vector = 30,
    ZVMask_Light = 59,
};

// Result of interactive operations: 0 done, else the event that ended them (13 back up,
// 14 escape, 15 cancel, 16 close, 17 active document changed). The codes are named where the
// input loop lives (app/frame/ZVInputEvent.h); this declaration lets the model layer pass them on.
enum Events : int;
