#pragma once
// Copies between two open parts: a whole part brought into another under a placement (what paste
// and the part-file import place), and chosen entities and levels written into another part with
// the level tree that holds them (what copy, cut and the part-file export write). Both copy the
// objects' stored images into the other part's store; pointers among the copied objects lead to
// the copies, and every copy ends on a level of its new part or is forgotten. Solids take copies
// of their bodies (their face and edge tables are keyed by the body's face and edge keys, which
// the copy keeps); embedded objects take copies of their items into the other part's storage, and
// one whose item cannot be copied is left out. Neither notes an undo state nor records: the
// commands that call them do both.
#include <vector>

class GAtom;
class ZVComposite;
class ZVEntity;
class ZVLevel;
class ZVMatrix;
class ZVPartDoc;

class ZVPartTransfer {
public:
    // Where an imported part's levels go (the `placement` of ImportPart).
    enum Placement { OnLevel = 0, AsComposite = 1, MergeLevels = 2 };

    // Brings every level of `source` with its entities into `target`, each copied top-level entity
    // moved by `matrix` (a scaled matrix moves with the scaling transform). levelOption: 0 a new
    // level (named by text 221, number 1; none for MergeLevels), 1 the active level, 2 `level`.
    // OnLevel puts the entities on that level; AsComposite makes them the members of one new
    // composite there (returned in `composite`); MergeLevels keeps the source's levels, their
    // positive numbers raised by `levelOffset` (0 when that is not positive), merged into a
    // level of that number under the level (options 1 and 2), else the active sheet, else the
    // part. With `groupName` every copy joins a new sub-group of that group (made when missing).
    // Without `copySolids`, solids are left out. `built` receives the copied top-level entities (the
    // composite for AsComposite). 0 done; 30 no source; 29 the source is the target; 55 option 2
    // without a level. The source does not change.
    static int ImportPart(ZVPartDoc& target, ZVPartDoc* source, const ZVMatrix& matrix,
                          ZVComposite*& composite, int levelOption, ZVLevel* level, int placement,
                          int levelOffset, const char* groupName, bool copySolids,
                          std::vector<ZVEntity*>* built = nullptr);

    // Writes copies of `entities` and of `levels` (each with everything on and below it) into
    // `target`, below copies of the levels that hold them: those ancestor levels keep their
    // number, name, flags and attributes and hold only what is copied. Whatever lies below a
    // given level is copied once, with it. Every copied entity is moved rigidly by `matrix` (as
    // levels move their children) when it is not the identity. Entities or levels that are gone
    // are skipped. 0 done; 29 the target is the source.
    static int CopySelection(ZVPartDoc& source, ZVPartDoc& target, const std::vector<ZVEntity*>& entities,
                             const std::vector<ZVLevel*>& levels, const ZVMatrix& matrix);

    // The solids among `copies` (made by a deep copy of `roots` into `target`'s store, in the
    // copy's order) take copies of their originals' bodies, in one solids state named
    // `stateName`; a copy whose body cannot be copied is reported and forgotten, and copies already
    // forgotten are skipped.
    static void CopySolidBodies(ZVPartDoc& target, const std::vector<GAtom*>& roots,
                                const std::vector<GAtom*>& copies, const char* stateName);

    // The factor that turns lengths of a part in `units` (9: custom, `customScale` per inch) into
    // the target's units, exactly as the two units define them; 1.0 when either is not a length.
    static double UnitsFactor(const ZVPartDoc& target, unsigned char units, double customScale);
};
