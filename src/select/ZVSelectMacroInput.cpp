#include "select/ZVSelectMacroInput.h"

#include "app/startup/ZVApplication.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVInputScript.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "select/ZVGenSelSupport.h"
#include "select/ZVPrompts.h"
#include "select/ZVSmartCur.h"

namespace {
// The buttons of the value prompts: accept, back up and escape; of the menu prompts all items too.
constexpr unsigned long kValueButtons = ZVPrompts::kAccept | ZVPrompts::kBackup;
constexpr unsigned long kMenuButtons = ZVPrompts::kMenuBits | ZVPrompts::kBackup;
}  // namespace

ZVSelectMacroInput::ZVSelectMacroInput() = default;

ZVSelectMacroInput::~ZVSelectMacroInput() {
    if (ZVMacroInput::Get() == this) ZVMacroInput::Set(nullptr);
}

ZVSelectMacroInput& ZVSelectMacroInput::Instance() {
    static ZVSelectMacroInput input;
    return input;
}

void ZVSelectMacroInput::Install(ZVApplication& app) {
    app.AddToStep(ZVApplication::Step::BuildMacroSystemVariables, [] {
        ZVMacroInput::Set(&Instance());
        // Typed fields read through the calculator from the start, also in prompts of the layers
        // below (evaluating values), not only once a prompt of this layer has run.
        ZVPrompts::InstallFieldReader();
        return true;
    });
}

void ZVSelectMacroInput::SetViewMaker(ViewMaker maker) {
    Instance().makeView_ = std::move(maker);
}

std::string ZVSelectMacroInput::BeginRun(ZVPartDoc& doc, const ZVInputScript* answers) {
    if (depth_++ > 0) return {};
    given_ = answers && !answers->Steps().empty();
    if (ZVMainFrameCore::Get()) {
        if (given_) {
            --depth_;
            return "answers cannot be given to a macro run while the main frame's own input answers its "
                   "prompts";
        }
        return {};
    }
    player_ = std::make_unique<ZVInputScriptPlayer>(given_ ? answers : nullptr);
    frame_ = std::make_unique<ZVHeadlessFrame>(player_.get());
    frame_->SetActivePartDoc(&doc);
    if (makeView_ && given_) view_ = makeView_(doc, frame_->Core());  // only answers click
    return {};
}

void ZVSelectMacroInput::EndRun() {
    if (depth_ == 0 || --depth_ > 0) return;
    view_.reset();
    frame_.reset();
    player_.reset();
}

std::string ZVSelectMacroInput::AnswersError() const {
    if (!player_ || player_->Error().empty()) return {};
    if (!given_) return "no answers were given, so the waiting prompt was escaped (give an answers file)";
    return player_->Error();
}

bool ZVSelectMacroInput::TakeAnswer(std::string& text, bool& escaped) {
    const ZVInputStep* step = player_ ? player_->TakeAnswer() : nullptr;
    if (!step) return false;
    escaped = step->kind == ZVInputStep::Kind::Escape;
    text = step->kind == ZVInputStep::Kind::Answer ? step->text : std::string();
    return true;
}

int ZVSelectMacroInput::GetString(const std::string& prompt, std::string& value) {
    return ZVPrompts::GetInput(prompt.c_str(), value, nullptr, kValueButtons, "", 0);
}

int ZVSelectMacroInput::GetInt(const std::string& prompt, int& value) {
    return ZVPrompts::GetInput(prompt.c_str(), value, nullptr, kValueButtons, "", 0);
}

int ZVSelectMacroInput::GetDouble(const std::string& prompt, double& value) {
    return ZVPrompts::GetInput(prompt.c_str(), value, nullptr, kValueButtons, "", 0);
}

// The three fields carry the coordinate labels of kind 0.
int ZVSelectMacroInput::Get3Double(const std::string& prompt, double& first, double& second, double& third) {
    ZVCoord point(first, second, third);
    const int rc = ZVPrompts::GetInput(prompt.c_str(), 0, point, nullptr, kValueButtons, "", 0, false);
    if (rc == 0) first = point.x(), second = point.y(), third = point.z();
    return rc;
}

int ZVSelectMacroInput::GetMenu(const std::string& prompt, const std::string& menu, int& choice) {
    return ZVPrompts::GetInput(prompt.c_str(), menu.c_str(), choice, nullptr, kMenuButtons);
}

int ZVSelectMacroInput::GetCursor(const std::string& prompt, double& x, double& y, double& z,
                                  const std::string& menu, int style, bool flag, int place, double extra) {
    return ZVPrompts::GetInput(prompt.c_str(), x, y, z, menu.c_str(), style, flag, place, extra, 0, nullptr,
                               kMenuButtons);
}

int ZVSelectMacroInput::Pause(const std::string& text) {
    return text.empty() ? ZVPrompts::Pause() : ZVPrompts::Pause(text.c_str());
}

int ZVSelectMacroInput::GetPosition(ZVPartDoc& doc, const std::string& prompt, int& method,
                                    g_ptr<ZVLocation>& loc) {
    return doc.GetPos(prompt.c_str(), method, loc);
}

// The statement is replayed, not a new plane of the user: no variable name, nothing recorded.
int ZVSelectMacroInput::GetPlane(ZVPartDoc& doc, const std::string& prompt, ZVMatrix& plane) {
    return doc.DefinePlane(plane, prompt.c_str(), nullptr);
}

int ZVSelectMacroInput::GetEntity(ZVPartDoc& doc, const std::string& prompt, unsigned long flags,
                                  zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, int& segment,
                                  double& parameter) {
    // An answer names the entity by its ID (with the segment and parameter of the pick), as in a
    // run without the program's prompts: a recorded pick does not depend on where a view would
    // show the entity, and a point would be clicked in a view the run may not have.
    if (player_ && player_->AnswerIsNext()) return kNotProvided;
    return doc.GetOneEntity(prompt.c_str(), entity, inst, flags, &segment, &parameter);
}

int ZVSelectMacroInput::GenSel(ZVPartDoc& doc, const std::string& prompt, unsigned long flags,
                               zv_ptr_set<ZVEntity>& selected) {
    // The statement is replayed, not a new selection of the user: it records nothing.
    zv_gensel::RecordingOff quiet;
    return doc.GenSel(prompt.c_str(), selected, flags, 0, nullptr);
}

int ZVSelectMacroInput::SetSelectionSetting(std::string_view keyword, double value) {
    const bool on = value != 0;
    if (keyword == "POSSNAP")
        ZVSmartCur::EnablePos(on);
    else if (keyword == "POSSNAP_PNT")
        ZVSmartCur::EnablePnt(on);
    else if (keyword == "POSSNAP_END")
        ZVSmartCur::EnableEnd(on);
    else if (keyword == "POSSNAP_CTR")
        ZVSmartCur::EnableCtr(on);
    else if (keyword == "POSSNAP_MID")
        ZVSmartCur::EnableMid(on);
    else if (keyword == "POSSNAP_QUAD")
        ZVSmartCur::EnableQuad(on);
    else if (keyword == "POSSNAP_X3D")
        ZVSmartCur::EnableX3d(on);
    else if (keyword == "POSSNAP_X2D")
        ZVSmartCur::EnableX2d(on);
    else if (keyword == "POSSNAP_TT")
        ZVSmartCur::EnableTooltip(on);
    else if (keyword == "POSSNAP_SIZE")
        ZVSmartCur::SetSelProx(value);
    else if (keyword == "SELTOGGLE")
        ZVSmartCur::SetToggleKey(static_cast<unsigned short>(value));
    else
        return kNotProvided;
    return 0;
}
