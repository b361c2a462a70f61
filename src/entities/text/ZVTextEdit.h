#pragma once
// The sheets that edit annotations (a dimension's detail settings, a coordinate dimension, a
// balloon, the note editor, and the kinds the annotation entities add): one runner per kind,
// which the dialog layer registers at start-up, as it does the entities' generic edit sheet.
// Run opens the part's transaction, shows the sheet on the entity and keeps what it changed as
// one undo step when it ends with OK; a cancelled sheet leaves the part as it was. Without a
// runner (or outside a part) nothing is shown or changed and the answer is 13 (back up).
#include "entities/object/ZVS.h"

#include <cstddef>

class ZVEntity;

class ZVTextEdit {
public:
    enum class Sheet : std::size_t {
        DetailSettings,
        CoordinateDimension,
        Balloon,
        NoteEditor,
        SurfaceTexture,
        GeometricTolerance,
        Datum,
        DatumTarget,
        Hatch,  // pattern, angle and spacing (ZVHatch::SetHatchData)
        Welding,
        SectionView,       // a section view's own sheet
        CuttingPlaneLine,  // a cutting-plane line's sheet
        Count
    };
    // Shows the sheet on the entity; true when it ended with OK.
    using Runner = bool (*)(ZVEntity& entity);

    static void Register(Sheet sheet, Runner runner);  // null: none
    static Runner Get(Sheet sheet);

    // 13 without a runner or a part; else `okAnswer` after OK and 13 after cancel.
    static Events Run(Sheet sheet, ZVEntity& entity, Events okAnswer);
};
