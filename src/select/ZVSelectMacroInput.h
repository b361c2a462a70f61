#pragma once
// The program's prompts as the macro interpreter's input statements reach them (ZVMacroInput):
// each statement runs the matching prompt of ZVPrompts in the main frame in charge. A run without
// a main frame (the headless macro runner) gets a frame of its own for its length, whose loops
// wait on the run's answers, played as an input script; with no answers its prompts end as
// escaped, and the run stops naming the statement. GETPOS, GETENT and GENSEL ask the part's own
// position and entity prompts and its general selection; the smart cursor's settings go through
// its setters. An answer step (not a click) at GETENT names the entity by its ID, as in a run
// without the prompts.
#include "app/commands/ZVMacroInput.h"

#include <functional>
#include <memory>

class ZVApplication;
class ZVHeadlessFrame;
class ZVInputScriptPlayer;
class ZVMainFrameCore;

class ZVSelectMacroInput final : public ZVMacroInput {
public:
    ZVSelectMacroInput();
    ~ZVSelectMacroInput() override;

    // The program's one instance.
    static ZVSelectMacroInput& Instance();
    // Registers the instance when the application builds the macro language's system variables
    // (the start-up step whose registers the input statements set), and the calculator's reading
    // of typed fields.
    static void Install(ZVApplication& app);
    // A run without a main frame that is given answers clicks in the view this makes (and frees at
    // the run's end) for the part: without one, the answers' clicks have no view to land in and
    // their window selections take nothing.
    using ViewMaker = std::function<std::shared_ptr<void>(ZVPartDoc&, ZVMainFrameCore&)>;
    static void SetViewMaker(ViewMaker maker);

    std::string BeginRun(ZVPartDoc& doc, const ZVInputScript* answers) override;
    void EndRun() override;
    std::string AnswersError() const override;
    bool TakeAnswer(std::string& text, bool& escaped) override;

    int GetString(const std::string& prompt, std::string& value) override;
    int GetInt(const std::string& prompt, int& value) override;
    int GetDouble(const std::string& prompt, double& value) override;
    int Get3Double(const std::string& prompt, double& first, double& second, double& third) override;
    int GetMenu(const std::string& prompt, const std::string& menu, int& choice) override;
    int GetCursor(const std::string& prompt, double& x, double& y, double& z, const std::string& menu,
                  int style, bool flag, int place, double extra) override;
    int Pause(const std::string& text) override;
    // The part's position and entity prompts (ZVPartDoc::GetPos, GetOneEntity), unrecorded.
    int GetPosition(ZVPartDoc& doc, const std::string& prompt, int& method, g_ptr<ZVLocation>& loc) override;
    int GetPlane(ZVPartDoc& doc, const std::string& prompt, ZVMatrix& plane) override;
    int GetEntity(ZVPartDoc& doc, const std::string& prompt, unsigned long flags, zv_ptr<ZVEntity>& entity,
                  ZVDrawInst*& inst, int& segment, double& parameter) override;
    // The part's general selection (ZVPartDoc::GenSel), unrecorded.
    int GenSel(ZVPartDoc& doc, const std::string& prompt, unsigned long flags,
               zv_ptr_set<ZVEntity>& selected) override;
    // The smart cursor's setters, which store the setting and record it as the user's change would.
    int SetSelectionSetting(std::string_view keyword, double value) override;

private:
    int depth_ = 0;
    bool given_ = false;  // the outermost run was given answers
    std::unique_ptr<ZVInputScriptPlayer> player_;
    std::unique_ptr<ZVHeadlessFrame> frame_;
    std::shared_ptr<void> view_;
    ViewMaker makeView_;
};
