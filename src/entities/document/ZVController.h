#pragma once
// A command target that the main frame or a part document asks before the standard routing: it
// handles command ids (and their update requests) and window messages. Handlers are registered by
// id or range; a derived controller may also override OnCmdMsg and OnWndMsg. A controller of a
// part document knows its document through a part pointer, so it never holds a stale address.
#include "entities/document/ZVCmdUI.h"
#include "entities/document/ZVPartDocPtr.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZVController {
public:
    ZVController() = default;
    virtual ~ZVController() = default;
    ZVController(const ZVController&) = delete;
    ZVController& operator=(const ZVController&) = delete;

    // True when this controller handled the command (or, with UpdateUI, answered for it in `ui`).
    virtual bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui);
    // True when it handled the window message; `result` (may be null) takes the answer.
    virtual bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                          std::intptr_t* result);

    void SetPartDoc(ZVPartDoc* doc) { doc_ = doc; }
    ZVPartDoc* GetPartDoc() const { return doc_.Get(); }

protected:
    using Handler = std::function<void(unsigned id)>;
    using UpdateHandler = std::function<void(ZVCmdUI& ui)>;
    // Registers the handler of ids first..last (one id: last = first).
    void OnCommand(unsigned first, unsigned last, Handler handler);
    void OnCommand(unsigned id, Handler handler) { OnCommand(id, id, std::move(handler)); }
    void OnUpdate(unsigned first, unsigned last, UpdateHandler handler);
    void OnUpdate(unsigned id, UpdateHandler handler) { OnUpdate(id, id, std::move(handler)); }

    ZVPartDocPtr doc_;

private:
    struct Entry {
        unsigned first;
        unsigned last;
        Handler command;
        UpdateHandler update;
    };
    std::vector<Entry> entries_;
};
