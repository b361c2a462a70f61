// ZVPartDoc: the plane and direction input, handed to the implementation the selection layer
// registers (ZVPartDocInput), and the recording of the matrix form.
#include "entities/document/ZVPartDocInput.h"

#include "base/ZVNumText.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVPlane.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

constexpr Events kNoInput = static_cast<Events>(29);
constexpr unsigned kDefaultPrompt = 10237;

// The statements that give `name` the plane again on replay. Input-recording mode (a paused
// recording) asks again; otherwise the values are written in the shortest text that reads back
// to the same double, so that the replayed plane is the same to the last bit.
std::string PlaneText(const ZVMatrix& matrix, const char* prompt, const std::string& name) {
    if (ZVWinApp::IsPaused()) {
        const std::string shown = prompt && *prompt ? std::string(prompt) : ZVWinApp::LoadString(kDefaultPrompt);
        return "CLEAR " + name + "\nGETPLANE \"" + EscapeMacroString(shown) + "\", " + name + "\n\n";
    }
    return ZVPartDoc::PlaneVariableText(matrix, name);
}

}  // namespace

std::string ZVPartDoc::PlaneVariableText(const ZVMatrix& matrix, const std::string& name) {
    std::string text = "CLEAR " + name + "\nDOUBLE " + name + "[0]\nARRAY " + name + "[16]\n";
    double m[4][4];
    matrix.GetValues(m);
    for (int i = 0; i < 16; ++i) {
        char index[8];
        std::snprintf(index, sizeof index, "[%2d]", i);
        text += name + index + " = " + zv::FormatShortest(m[i / 4][i % 4]) + "\n";
    }
    return text + "\n";
}

Events ZVPartDocInput::DefinePlane(ZVPartDoc&, g_ptr<ZVPlane>&, const char*, const char*, unsigned long,
                                   std::string*) {
    return kNoInput;
}

Events ZVPartDocInput::DefineDirection(ZVPartDoc&, ZVCoord&, bool, const char*) {
    return kNoInput;
}

Events ZVPartDoc::DefinePlane(g_ptr<ZVPlane>& plane, const char* prompt, const char* menu, unsigned long buttons,
                              std::string* text) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->DefinePlane(*this, plane, prompt, menu, buttons, text) : kNoInput;
}

Events ZVPartDoc::DefinePlane(ZVMatrix& matrix, const char* prompt, const char* name) {
    g_ptr<ZVPlane> plane;
    const Events e = DefinePlane(plane, prompt, nullptr, 0, nullptr);
    if (e != Events{}) return e;
    ZVPlane* taken = plane.get();
    if (!taken) return kNoInput;
    matrix = taken->GetMatrix();
    // Only the matrix is wanted: a plane made for it (one of no level) goes again in this step, so
    // that neither a save nor undo finds it; a picked plane is the part's own and stays.
    plane.set(nullptr);
    if (!taken->Parent() && !ContainsEntity(taken)) g_forget(taken);
    if (ZVWinApp::IsRecording() && PlainMacroName(name)) (void)ZVWinApp::MacroWrite(PlaneText(matrix, prompt, name));
    return Events{};
}

Events ZVPartDoc::DefineDirection(ZVCoord& direction, bool normalise, const char* prompt, const char*) {
    ZVPartDocInput* in = ZVPartDocInput::Get();
    return in ? in->DefineDirection(*this, direction, normalise, prompt) : kNoInput;
}
