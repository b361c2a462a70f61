#include "services/ZVMessageBoxes.h"

int ZVMessageBoxes::DefaultAnswer(unsigned type) {
    struct Buttons {
        int b[3];
        int count;
    };
    static const Buttons table[] = {
        {{ZVID::OK}, 1},
        {{ZVID::OK, ZVID::Cancel}, 2},
        {{ZVID::Abort, ZVID::Retry, ZVID::Ignore}, 3},
        {{ZVID::Yes, ZVID::No, ZVID::Cancel}, 3},
        {{ZVID::Yes, ZVID::No}, 2},
        {{ZVID::Retry, ZVID::Cancel}, 2},
        {{ZVID::Cancel, ZVID::TryAgain, ZVID::Continue}, 3},
    };
    const unsigned kind = type & ZVMB::TypeMask;
    const Buttons& buttons = table[kind < std::size(table) ? kind : 0];
    const int wanted = int((type & ZVMB::DefButtonMask) >> 8);
    return buttons.b[wanted < buttons.count ? wanted : 0];
}
