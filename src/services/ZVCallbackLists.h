#pragma once
// The named callback lists through which extension modules follow document events ("ovl_...") and
// the modify operations of entities that carry copious data ("rf_..."). The lists exist from
// RegisterCallbacks (early in start-up) to DeregisterCallbacks; modules join them as they load.
//
// Events and what they pass:
//   ovl_mdi_activate, ovl_mdi_deactivate, ovl_note_state, ovl_part_close, ovl_part_loaded,
//   ovl_part_postsave, ovl_part_presave, ovl_purge_undo            Doc
//   ovl_undo_redo                                                  DocInt (-n undo, +n redo)
//   ovl_part_presave_ex                                            DocPath (path, 1 while auto-saving)
//   ovl_file_backup                                                Paths (design file, backup copy)
//   ovl_print                                                      Print
// Overlays (ZVRefOverlayValues fields):
//   rf_boxmove                                   matrix, points, point
//   rf_break/trim_divide, rf_break/trim_double   entity, matrix, other, third, matrix2, matrix3, point,
//   point2 rf_break/trim_entity                         entity, matrix, other, matrix2, point
//   rf_break/trim_plane                          entity, matrix, point
//   rf_break/trim_position                       entity, matrix, point, point2
//   rf_change_attrib                             attrib
//   rf_copy_entity                               entity, matrix, transformType, copy lists
//   rf_delete, rf_verify_entity                  nothing
//   rf_delete_plane                              matrix
//   rf_move                                      matrix, transformType
#include "services/ZVCallbackEvent.h"
#include "services/ZVRefOverlayValues.h"

#include <functional>
#include <string>
#include <vector>

class ZVCopious;

enum class RefOverlay {
    BoxMove,
    BreakDivide,
    BreakDouble,
    BreakEntity,
    BreakPlane,
    BreakPosition,
    ChangeAttrib,
    CopyEntity,
    Delete,
    DeletePlane,
    Move,
    TrimDivide,
    TrimDouble,
    TrimEntity,
    TrimPlane,
    TrimPosition,
    VerifyEntity,
};

// One function of a module in a list.
struct ZVXCallback {
    static constexpr unsigned kFirst = 0x1000;         // joins at the front of its list
    static constexpr unsigned kPlaceholder = 0x40000;  // holds a place; never called

    std::string name;
    unsigned flags = 0;
    std::function<void(const ZVCallbackEvent&)> onEvent;
    std::function<void(ZVPartDoc*, const std::vector<ZVCopious*>&, ZVRefOverlayValues&)> onOverlay;
};

using ZVXCallbackList = std::vector<ZVXCallback>;

class ZVCallbackLists {
public:
    // The 29 names, overlays first in RefOverlay order.
    static const std::vector<std::string>& Names();

    static void RegisterCallbacks();  // once; later calls do nothing
    static void DeregisterCallbacks();
    static bool Registered();

    // Adds a function to the named list (false when there is no such list); kFirst puts it in front.
    static bool Add(const std::string& list, ZVXCallback function);
    // Removes every function of that name from the list; false when none was there.
    static bool Remove(const std::string& list, const std::string& functionName);
    static const ZVXCallbackList* Find(const std::string& list);

    // Calls every function of the list in order with the event; an unknown list does nothing.
    static void CallCallbackList(const std::string& list, const ZVCallbackEvent& event);
    // Calls the overlay's functions in order with the document, the entity's copious records and the
    // values. Nothing happens for an overlay out of range, an entity without records or an empty list.
    // After each call of rf_copy_entity with both copy lists, both lists are cut to the shorter one.
    static void CallRefOverlay(RefOverlay which, ZVPartDoc* doc, const std::vector<ZVCopious*>& records,
                               ZVRefOverlayValues& values);
};
