#pragma once
// What the position methods share (ZVPosInput*.cpp only): the bar's saved state, the prompt's own
// selection mask, the texts, new locations in the part's store and the waits.
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "core/ZVCoord.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocPtr.h"
#include "platform/objstore/g_ptr_base.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

class ZVLocation;
class ZVPartView;

namespace zvpos {

// Button mask bits of the conversation bar.
constexpr unsigned long kAccept = 0x800;
constexpr unsigned long kBackup = 0x1000;

// Saves the bar's state and puts it back on every way out.
class BarScope {
public:
    explicit BarScope(ZVMainFrameCore& frame) : frame_(frame) { frame_.PushState(); }
    ~BarScope() { frame_.PopState(); }
    BarScope(const BarScope&) = delete;
    BarScope& operator=(const BarScope&) = delete;

private:
    ZVMainFrameCore& frame_;
};

// The entity kinds a method may pick, as the mask in force while it waits. Its kinds are not
// recorded: the method makes the same mask again when a replayed macro asks it.
class CommandMask {
public:
    CommandMask(std::initializer_list<ZVMaskTypes> kinds) { (void)mask_.SetEntitiesQuietly(kinds); }

private:
    ZVSystemMask mask_;
};

inline std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

inline bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// A new location of kind T in the store of the part the input acts on; the caller's owning
// pointer takes it (the owner it is given to registers it with its entities).
template <typename T, typename... Args>
T* NewLocation(ZVPartDoc& doc, Args&&... args) {
    return doc.GetGDoc().create<T>(std::forward<Args>(args)...);
}

// A temporary marker while a method asks for more; the part may close meanwhile, and then there
// is nothing left to erase.
class MarkerScope {
public:
    MarkerScope(ZVPartDoc& doc, const ZVCoord& point, int symbol) : doc_(&doc) {
        doc.DrawMarker(symbol, point, key_, 0xFFFFFFFFul);
    }
    ~MarkerScope() {
        if (ZVPartDoc* doc = doc_.Get(); doc && key_) doc->EraseEntity(key_, true);
    }
    MarkerScope(const MarkerScope&) = delete;
    MarkerScope& operator=(const MarkerScope&) = delete;

private:
    ZVPartDocPtr doc_;
    long key_ = 0;
};

// The main frame's next event for a position method; a quit of the application ends the method
// as a close does.
// as a close does, and a part closed meanwhile (`alive` emptied) as a change of the active part.
inline Events NextEvent(ZVMainFrameCore& frame, const ZVPartDocPtr& alive, bool mouse, bool toggle,
                        int snapState) {
    const Events e = frame.MessageLoop(mouse, toggle, false, snapState, false);
    if (frame.QuitRequested()) return EvClose;
    return alive ? e : EvDeactivate;
}

// Runs one position method as GetPos and GetPosMethod do (methods 1-9; 0 for anything else).
// `caller` is the method being asked for (7 or 8 for an offset's base point). `freePoint`: as
// ZVPosInput::GetSmartPos has it.
Events RunMethod(ZVPartDoc& doc, int method, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                 bool smart, ZVAnim* anim, unsigned long mask, std::optional<ZVCoord>* freePoint = nullptr);

// A location made on model geometry seen through a drawing view while the command works on the
// sheet holds the model point: the method that made it names the view here, and the prompt takes
// the point to the sheet with it. Taking the note clears it; a note for another location is none.
void NoteSheetView(const ZVLocation* loc, ZVDrawInst* view);
ZVDrawInst* TakeSheetView(const ZVLocation* loc);

}  // namespace zvpos
