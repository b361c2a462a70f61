// ZVWinApp: language texts and message boxes.
#include "services/ZVWinApp.h"

#include "services/ZVHost.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "services/ZVSuppressErrors.h"

namespace {
// Supplies language texts and shows message boxes, either through the host or, while errors are
// suppressed, by recording the text and answering in code. The formatting, unknown-exception and
// remembered-answer calls all end in the DoMessageBox that takes a help id, so suppression applies
// to them without a check of their own. Remembered answers pass through the settings calls under
// the section "DontWarn".
constexpr unsigned kUnknownExceptionText = 388;
}

std::string ZVWinApp::LoadString(unsigned id) {
    if (const ZVLanguageCatalog* texts = ZVRes::Current()) return texts->Text(id);
    // The id stays visible when no texts are current: id 388 gives "[missing text 388]".
    return "[missing text " + std::to_string(id) + "]";
}

std::string ZVWinApp::FormatString(unsigned id, std::initializer_list<ZVTextArg> values) {
    if (const ZVLanguageCatalog* texts = ZVRes::Current()) return texts->Format(id, values);
    // An empty catalog still runs the same Format code, so callers get a string even with no texts
    // current.
    return ZVLanguageCatalog().Format(id, values);
}

int ZVWinApp::DoMessageBox(const std::string& text, unsigned type, unsigned helpId) {
    if (ZVSuppressErrors::Active()) {
        // A suppressed Yes/No box is answered Yes and leaves no message. The other kinds,
        // Yes/No/Cancel among them, are recorded and answered OK.
        if ((type & ZVMB::TypeMask) == ZVMB::YesNo) return ZVID::Yes;
        ZVSuppressErrors::AddErrorMessage(text, 0);
        return ZVID::OK;
    }
    // Before the language texts are loaded there is no application title yet; the product name is.
    return ZVHost::Get().ShowMessageBox(
        {GetProductName(), text.empty() ? std::string("[empty message]") : text, type, helpId});
}

int ZVWinApp::DoMessageBox(const std::string& text, unsigned type,
                           const std::vector<ZVMessageBoxButton>& buttons, int defaultId) {
    if (buttons.empty()) return DoMessageBox(text, type, 0u);
    ZVMessageBoxRequest request;
    request.caption = GetProductName();
    request.text = text.empty() ? std::string("[empty message]") : text;
    request.type = type;
    request.buttons = buttons;
    request.defaultId = defaultId;
    // The request is filled in before this test because DefaultAnswer picks the answer from its
    // buttons and default id. Unlike the form without buttons, this one records the text for every
    // kind of box.
    if (ZVSuppressErrors::Active()) {
        ZVSuppressErrors::AddErrorMessage(text, 0);
        return ZVMessageBoxes::DefaultAnswer(request);
    }
    return ZVHost::Get().ShowMessageBox(request);
}

int ZVWinApp::MessageBoxFormat(unsigned type, unsigned textId, std::initializer_list<ZVTextArg> values) {
    return DoMessageBox(FormatString(textId, values), type, 0);
}

int ZVWinApp::MessageBoxFormat(unsigned type, const std::string& text,
                               std::initializer_list<ZVTextArg> values) {
    return DoMessageBox(ZVLanguageCatalog::FormatText(text, values), type, 0);
}

int ReportUnknownException() {
    return ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kUnknownExceptionText), ZVMB::OK | ZVMB::IconError);
}

namespace {
// Whether a stored "don't ask again" answer is one this kind of box can give.
bool AnswerFits(unsigned kind, int answer) {
    switch (kind) {
        case ZVMB::YesNo:
            return answer == ZVID::Yes || answer == ZVID::No;
        case ZVMB::YesNoCancel:
            return answer == ZVID::Yes || answer == ZVID::No || answer == ZVID::Cancel;
        // Other kinds accept whatever number is stored; DontWarnMessageBox then returns it for
        // kinds up to 9 and Yes for higher ones.
        default:
            return true;
    }
}
}  // namespace

int ZVWinApp::DontWarnMessageBox(const char* name, const std::string& text, unsigned type, unsigned helpId) {
    const CKey section("DontWarn", true);
    const unsigned kind = type & ZVMB::TypeMask;
    // 0 stands for "nothing stored", so the box is shown. It is also shown when the stored answer
    // does not fit, such as a Cancel kept under a name now used for a Yes/No box.
    const int stored = GetSetting(section, name, 0);
    // A silenced question gives back the answer the user gave when silencing it (a "No" stays "No").
    if (stored != 0 && AnswerFits(kind, stored)) return kind <= 9 ? stored : ZVID::Yes;
    const int answer = DoMessageBox(text, type | ZVMB::DontAskAgain, helpId);
    // The answer carries the button in its low four bits and the "don't ask again" mark in a
    // separate flag. Only the button is stored and returned, so callers can compare the result
    // with the ZVID values directly.
    if ((unsigned(answer) & ZVMB::DontAskAgain) != 0) (void)PutSetting(section, name, answer & 0xF, 0);
    return answer & 0xF;
}

int ZVWinApp::DontWarnMessageBox(const char* name, unsigned textId, unsigned type, unsigned helpId) {
    return DontWarnMessageBox(name, LoadString(textId), type, helpId);
}
