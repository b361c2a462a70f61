/*
 * Works out a message box's buttons, icon, sound and default answer from the bits of its type.
 * SetOf holds the table of button sets, ButtonSet applies the default-button bits to it, and
 * DefaultAnswer picks from the result. Nothing is stored between calls, so the results depend on
 * the arguments alone.
 */
#include "services/ZVMessageBoxes.h"

namespace {

constexpr unsigned kOK = 890, kCancel = 891, kYes = 892, kNo = 893, kYesToAll = 894, kNoToAll = 895,
                   kAbort = 11028, kRetry = 11029, kIgnore = 11030, kTryAgain = 11031, kContinue = 11032;

ZVMessageBoxButtonSet SetOf(unsigned kind) {
    using B = ZVMessageBoxButton;
    const B ok{ZVID::OK, kOK}, cancel{ZVID::Cancel, kCancel}, yes{ZVID::Yes, kYes}, no{ZVID::No, kNo},
        yesAll{ZVID::YesToAll, kYesToAll}, noAll{ZVID::NoToAll, kNoToAll};
    switch (kind) {
        case ZVMB::OK:
            return {{ok}, ZVID::OK, ZVID::OK};
        case ZVMB::OKCancel:
            return {{ok, cancel}, ZVID::OK, ZVID::Cancel};
        case ZVMB::AbortRetryIgnore:
            return {{{ZVID::Abort, kAbort}, {ZVID::Retry, kRetry}, {ZVID::Ignore, kIgnore}}, -1, -1};
        case ZVMB::YesNoCancel:
            return {{yes, no, cancel}, -1, ZVID::Cancel};
        case ZVMB::YesNo:
            return {{yes, no}, -1, -1};
        case ZVMB::RetryCancel:
            return {{{ZVID::Retry, kRetry}, cancel}, -1, ZVID::Cancel};
        case ZVMB::CancelTryContinue:
            return {{cancel, {ZVID::TryAgain, kTryAgain}, {ZVID::Continue, kContinue}}, -1, ZVID::Cancel};
        case ZVMB::YesAllNoNoAll:
            return {{yes, yesAll, no, noAll}, -1, -1};
        case ZVMB::YesNoNoAll:
            return {{yes, no, noAll}, -1, -1};
        case ZVMB::YesYesAllNo:
            return {{yes, yesAll, no}, -1, -1};
        case ZVMB::YesAllNoAllCancel:
            return {{yes, yesAll, no, noAll, cancel}, -1, ZVID::Cancel};
        case ZVMB::YesNoNoAllCancel:
            return {{yes, no, noAll, cancel}, -1, ZVID::Cancel};
        case ZVMB::YesYesAllNoCancel:
            return {{yes, yesAll, no, cancel}, -1, ZVID::Cancel};
        default:  // 7, 8 and 9: the caller adds its own
            return {};
    }
}

}  // namespace

ZVMessageBoxButtonSet ZVMessageBoxes::ButtonSet(unsigned type) {
    ZVMessageBoxButtonSet set = SetOf(type & ZVMB::TypeMask);
    // Type 0x203 gives 2, so the third button, Cancel, becomes the default. Without such bits the
    // value is 0 and the first button is taken, even where the table says -1. That -1 remains only
    // when the set has too few buttons, as with 0x304, which wants the fourth button of a Yes/No
    // box.
    const unsigned wanted = (type & ZVMB::DefButtonMask) >> 8;
    if (wanted < 4 && wanted < set.buttons.size()) set.defaultId = set.buttons[wanted].id;
    return set;
}

unsigned ZVMessageBoxes::IconBits(unsigned type) {
    const unsigned own = type & ZVMB::IconMask;
    if (own != 0) return own;
    switch (type & ZVMB::TypeMask) {
        case ZVMB::OK:
        case ZVMB::OKCancel:
            return ZVMB::IconWarning;
        case ZVMB::YesNoCancel:
        case ZVMB::YesNo:
            return ZVMB::IconQuestion;
        default:
            // Relies on the yes-to-all types having the highest numbers, 10 to 15; types 2 and 5
            // to 9 get no icon.
            return (type & ZVMB::TypeMask) >= ZVMB::YesAllNoNoAll ? ZVMB::IconQuestion : 0;
    }
}

int ZVMessageBoxes::BeepType(unsigned iconBits) {
    // Compares whole values, so the bits must come masked, as IconBits returns them: a full type
    // such as 0x14 would give -1.
    switch (iconBits) {
        case ZVMB::IconError:
        case ZVMB::IconQuestion:
        case ZVMB::IconWarning:
        case ZVMB::IconInformation:
            return int(iconBits);
        case ZVMB::IconApplication:
            return 0;
        default:
            return -1;
    }
}

int ZVMessageBoxes::DefaultAnswer(const ZVMessageBoxRequest& request) {
    if (request.buttons.empty()) return DefaultAnswer(request.type);
    // A defaultId that matches none of the buttons leads to the first one. The default-button bits
    // in the type play no part here.
    for (const ZVMessageBoxButton& b : request.buttons)
        if (b.id == request.defaultId) return b.id;
    return request.buttons.front().id;
}

int ZVMessageBoxes::DefaultAnswer(unsigned type) {
    // 0x303 asks for a fourth button among three, so the default is -1 and Cancel answers; type 7
    // has no buttons and gives OK.
    const ZVMessageBoxButtonSet set = ButtonSet(type);
    if (set.defaultId >= 0) return set.defaultId;
    if (set.cancelId >= 0) return set.cancelId;
    return set.buttons.empty() ? ZVID::OK : set.buttons.front().id;
}
