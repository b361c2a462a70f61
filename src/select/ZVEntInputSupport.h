#pragma once
// What the entity, polygon, window and hatch-border prompts share: the bar's state saved around a
// prompt, the wait for the next event, the silenceable messages and the recorded GETENT text.
#include "app/frame/ZVInputEvent.h"
#include "core/zv_ptr_base.h"

#include <string>

class ZVEntity;
class ZVMainFrameCore;

namespace zv_entinput {

// Saves the conversation bar's state and puts it back on every way out.
class BarScope {
public:
    explicit BarScope(ZVMainFrameCore& frame);
    ~BarScope();
    BarScope(const BarScope&) = delete;
    BarScope& operator=(const BarScope&) = delete;

private:
    ZVMainFrameCore& frame_;
};

// The next event of the frame's loop; a quit of the application reads as a close, so that a
// waiting prompt ends as the window's close would end it.
Events NextEvent(ZVMainFrameCore& frame, bool mouse, bool toggle);

// Text `textId` in a box the user may silence under "DontWarn"\`key` (stop icon); once silenced,
// a stop beep only.
void WarnSilenceable(const char* key, unsigned textId);

// The GETENT statement that asks for the entity again when the macro runs, with its variables
// and error guard (see ZVEntInput::GetOneEntity).
std::string GetEntText(const char* prompt, const std::string& name, unsigned long flags);

// Writes GetEntText while the recorder is on and the name is plain.
void RecordGetEnt(const char* prompt, const char* name, unsigned long flags);

}  // namespace zv_entinput
