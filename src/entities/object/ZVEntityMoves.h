#pragma once
// The interactive drag move of an entity (ZVEntity::Move and its overrides for planes and lights):
// the user gives a base point, then drags the entity to its new place while it follows the cursor.
// The position prompt and the drag animation live in the selection layer, which registers the
// implementation at start-up; without one Move answers 13 (back up), as for an entity that cannot
// be moved.
//
// A completed move is one undo step and records one statement while the recorder is on:
// "MOVEENT id, dx, dy, dz" with the entity's ID and the world offset it was moved by (for a plane
// already taken into its own XY plane). The macro interpreter replays it with Translate, the same
// change the drag makes, so a replayed move lands where the user's did.
#include "core/ZVCoord.h"
#include "entities/object/ZVS.h"

#include <string>

class ZVEntity;

class ZVEntityMoves {
public:
    // How the drag treats the entity: a plain entity moves freely from the base point the user
    // gives; a plane moves within its own XY plane from its origin; a light moves from its position.
    enum class Kind { Entity, Plane, Light };

    virtual ~ZVEntityMoves() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVEntityMoves* Get() { return Slot(); }
    static void Set(ZVEntityMoves* moves) { Slot() = moves; }

    // The drag move itself: 0 when the entity was moved (or the user put it back where it was),
    // else the event that ended the move (13 back up, 14-17), with the entity unchanged.
    virtual Events Move(ZVEntity& entity, Kind kind, const ZVCoord& pick) = 0;

    // Runs the registered move; 13 without one.
    static Events Run(ZVEntity& entity, Kind kind, const ZVCoord& pick);

    // The kind an entity moves as, from its mask type.
    static Kind KindOf(const ZVEntity& entity);
    // The change a completed move makes, also on replay: a plane is transformed by the translation
    // alone; any other entity is moved through XFormMove (so reference control and the move
    // overlay see it) and then updated with its dependents. An offset of 2^-51 or less, or one
    // that is not finite, changes nothing. 0, or the transform's failure code.
    static int Translate(ZVEntity& entity, const ZVCoord& delta);
    // The statement Translate replays: "MOVEENT id, dx, dy, dz\n\n", the numbers in their shortest
    // exact text.
    static std::string Statement(const ZVEntity& entity, const ZVCoord& delta);

private:
    static ZVEntityMoves*& Slot() {
        static ZVEntityMoves* moves = nullptr;
        return moves;
    }
};
