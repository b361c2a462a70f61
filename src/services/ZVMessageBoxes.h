#pragma once
// Message boxes: their types and answers, the request a host shows (ZVHost::ShowMessageBox), and
// a way of showing them that a host may be given (the headless program's collects them). Types
// and answers keep the numbering that stored "DontWarn" answers and callers rely on. The button
// sets, icon and default-button rules are here as plain tables, so that the box on the screen and
// the headless answers agree.
#include <string>
#include <vector>

namespace ZVMB {
// Box types (low four bits). 0-6 are the usual sets; 7-9 have no buttons of their own (the caller
// adds them); 10-15 add "yes to all" and "no to all".
constexpr unsigned OK = 0x0, OKCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                   RetryCancel = 0x5, CancelTryContinue = 0x6, OwnButtons = 0x7, OwnButtons8 = 0x8,
                   OwnButtons9 = 0x9, YesAllNoNoAll = 0xA, YesNoNoAll = 0xB, YesYesAllNo = 0xC,
                   YesAllNoAllCancel = 0xD, YesNoNoAllCancel = 0xE, YesYesAllNoCancel = 0xF;
constexpr unsigned TypeMask = 0xF;
// The default button: the first to the fourth, when the set has that many.
constexpr unsigned DefButton1 = 0x000, DefButton2 = 0x100, DefButton3 = 0x200, DefButton4 = 0x300,
                   DefButtonMask = 0xF00;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40,
                   IconApplication = 0x70, IconMask = 0xF0;
constexpr unsigned DontAskAgain = 0x80000000u;  // in a type: show the check box; in an answer: it was ticked
}  // namespace ZVMB

namespace ZVID {
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, TryAgain = 10,
              Continue = 11, YesToAll = 14, NoToAll = 15;
}  // namespace ZVID

// One button of a box: the answer it gives and the language text of its caption.
struct ZVMessageBoxButton {
    int id = 0;
    unsigned captionId = 0;
};

struct ZVMessageBoxRequest {
    std::string caption;  // "ZOLVEN" before the language texts are loaded, else the application title
    std::string text;
    unsigned type = ZVMB::OK;
    unsigned helpId = 0;
    // The box's own buttons in place of its type's, the default the one answering `defaultId` (0:
    // the first) and ZVID::Cancel (when among them) the cancel button. Empty: the type's.
    std::vector<ZVMessageBoxButton> buttons{};
    int defaultId = 0;
};

// The buttons of a box type in order, and which of them Enter and Escape press (-1: none).
struct ZVMessageBoxButtonSet {
    std::vector<ZVMessageBoxButton> buttons{};
    int defaultId = -1;
    int cancelId = -1;
};

class ZVMessageBoxes {
public:
    virtual ~ZVMessageBoxes() = default;
    // Returns the button pressed; with ZVMB::DontAskAgain in the type the answer carries that bit
    // when the user ticked the box.
    virtual int Show(const ZVMessageBoxRequest& request) = 0;

    // The set's buttons with the default-button bits applied: DefButton1-4 make that button the
    // default when the set has that many, else the set's own default stays (which may be none).
    static ZVMessageBoxButtonSet ButtonSet(unsigned type);
    // The icon bits a box shows: the type's own, or without any, 0x30 for types 0 and 1, 0x20 for
    // types 3, 4 and 10-15, none (0) for the others.
    static unsigned IconBits(unsigned type);
    // The sound a box of these icon bits makes (ZVHost::Beep): the icon's own, 0 for the
    // application icon, -1 (the plain beep) for none.
    static int BeepType(unsigned iconBits);
    // The answer a box gives without a user: its default button, else its cancel button, else its
    // first button, else OK.
    static int DefaultAnswer(unsigned type);
    // The same for a request: the default of its own buttons when it has any.
    static int DefaultAnswer(const ZVMessageBoxRequest& request);
};
