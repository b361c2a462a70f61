// The question through which long operations let the user stop them.
#include "modeller/ZVInterruptChecker.h"

#include <utility>

namespace {

ZVInterruptChecker::Question& Current() {
    static ZVInterruptChecker::Question question;
    return question;
}

}  // namespace

bool InterruptChecker(const char* name) {
    const ZVInterruptChecker::Question& ask = Current();
    return ask ? ask(name ? name : "") : false;
}

ZVInterruptChecker::Question ZVInterruptChecker::Install(Question question) {
    return std::exchange(Current(), std::move(question));
}
