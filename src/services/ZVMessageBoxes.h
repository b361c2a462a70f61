#pragma once
// Message boxes: their types and answers, the request a host shows (ZVHost::ShowMessageBox), and
// a way of showing them that a host may be given (the headless program's collects them). Types
// and answers keep the numbering that stored "DontWarn" answers and callers rely on.
#include <string>

namespace ZVMB {
// Box types (low four bits), default button, icons and the "don't ask again" check box.
constexpr unsigned OK = 0x0, OKCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                   RetryCancel = 0x5, CancelTryContinue = 0x6;
constexpr unsigned TypeMask = 0xF;
constexpr unsigned DefButton2 = 0x100, DefButton3 = 0x200, DefButtonMask = 0xF00;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
constexpr unsigned DontAskAgain = 0x80000000u;  // in a type: show the check box; in an answer: it was ticked
}  // namespace ZVMB

namespace ZVID {
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, TryAgain = 10,
              Continue = 11;
}  // namespace ZVID

struct ZVMessageBoxRequest {
    std::string caption;  // "ZOLVEN" before the language texts are loaded, else the application title
    std::string text;
    unsigned type = ZVMB::OK;
    unsigned helpId = 0;
};

class ZVMessageBoxes {
public:
    virtual ~ZVMessageBoxes() = default;
    // Returns the button pressed; with ZVMB::DontAskAgain in the type the answer carries that bit
    // when the user ticked the box.
    virtual int Show(const ZVMessageBoxRequest& request) = 0;

    // The default button of a box type (ZVMB::DefButton2/3 pick the second or third button).
    static int DefaultAnswer(unsigned type);
};
