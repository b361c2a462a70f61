#pragma once
// The command controller of one part's database: the part's interactive creation, modify,
// transform, verify and part-reference commands reach their handlers through it. The part makes
// it after the controllers that extension modules register, so it is offered commands last.
//
// Every handler runs through Run: the restart form (full or short), the main frame's command
// frame with the part's change scope, and for commands that may change solids the check that no
// solids state was left open. A handler drives its prompts with a ZVCommandChain and leaves
// through it. The two services handlers call after building or changing entities: NoteState
// (one completed change, one undo step) and AddNewEntity (a piece a modify command made).
#include "entities/document/ZVController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ZVCoord;
class ZVDatabase;
class ZVEntity;
class ZVMainFrameCore;
class ZVPartFrameLink;
class ZVPartView;

class ZVDBController : public ZVController {
public:
    ZVDBController();
    // What the application registers with the part document class.
    static std::unique_ptr<ZVController> Create() { return std::make_unique<ZVDBController>(); }

    ZVDatabase* GetDatabase() const;

    // Commands whose handlers live in the layers above this one (the measuring commands ...): a
    // layer registers them once at start-up, before or after parts are made, and every database
    // controller answers them after its own. A later registration of an id wins over an earlier.
    using ProvidedHandler = std::function<void(ZVDBController& controller, unsigned id)>;
    static void ProvideCommands(unsigned first, unsigned last, ProvidedHandler handler);
    // Forgets the registrations of exactly first..last (a test's clean-up).
    static void WithdrawCommands(unsigned first, unsigned last);
    // Every id a handler is registered for, ascending, each once.
    static std::vector<unsigned> ProvidedIds();
    // The detailing commands, the command that places a part reference and the one that begins an
    // in-context edit are disabled, and do not run, while the part edits one of its referenced
    // parts in context; the one that ends the edit only while it does.
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;
    static bool IsNotInContextCommand(unsigned id);
    static constexpr unsigned kEditInContext = 41835, kEndInContext = 43659;

    // How a handler starts while another command may wait for input.
    enum class Form {
        Full,         // the waiting command is cancelled first; dropped while a modal dialog runs
        Short,        // from a menu re-posted once, then run at once inside whatever waits
        ShortLocked,  // as Short, but nothing at all while the database is locked
    };
    // What the command may change.
    enum class Changes {
        Nothing,  // it only reads the part
        Model,    // its changes run in the part's change scope (see ZVHandlerOptions::doc)
        Solids,   // as Model, and a solids state it leaves open is rolled back with a message
    };
    // Runs `body` as command `id` of this part. True when the body ran (also when it failed);
    // false when the command was re-posted or dropped, or when there is no main frame or part.
    // Whether the macro recorder runs is sampled as the body starts (Recording).
    bool Run(unsigned id, Form form, Changes changes, const std::function<void()>& body);
    // Whether the recorder ran when the innermost running body of this controller started: a
    // command writes its own statements only then, so that a recording started or stopped in the
    // middle of a command never holds half of one. False outside a body.
    bool Recording() const { return recording_; }

    // The main window's active child frame (the active part's window), null when there is none;
    // and the view of the active part that lines are extended to: its active view, null when the
    // part has none.
    static ZVPartFrameLink* GetActiveChildFrame();
    static ZVPartView* GetActiveChildView();

    // At the start of a command that asks for positions: its remembered position method goes
    // back to 0 when it is a relative one (7 polar, 8 delta offset), and otherwise too unless the
    // user keeps menu defaults ("Misc"\"MaintainMenuDefaults").
    static void ResetPositionMethod(int& method);

    // A change is complete: it becomes one undo step of the part (the part notes its state).
    void NoteState();

    // A point entity at a world position on the active level, with the active attributes: 0, or
    // 29 when no level can be had (message 841 shown, nothing made).
    int AddPoint(const ZVCoord& position);
    static constexpr unsigned kNoLevelMessage = 841;
    // The same for every position in order (nothing for none); 29 and message 841 without a level.
    int AddPoints(const std::vector<ZVCoord>& positions);

    // Sub-group made per former group code during one operation (AddNewEntity's group option 1).
    using SubGroupMap = std::map<std::uint16_t, unsigned char>;
    // Puts an entity that a modify command made into the model: on the document's active level
    // (made when missing) with `useActiveLevel` or when it has no level of its own, else on its
    // own level, and into the composite that is its parent as well. Unless `keepAttributes`, it
    // takes the active colour, style, width, pen and polyline fill. Groups by `groupOption`:
    // 0 back into its own group and sub-group; 1 into one new sub-group of its group per former
    // group code (`subGroups` remembers them across the pieces of one operation); 2 into
    // sub-group 1 of the group named `groupName` (made when missing); otherwise, or when that
    // fails, out of its group.
    void AddNewEntity(ZVEntity* entity, bool useActiveLevel, bool keepAttributes, int groupOption,
                      const char* groupName, SubGroupMap* subGroups);

private:
    bool recording_ = false;
};
