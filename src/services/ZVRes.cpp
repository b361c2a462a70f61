/*
 * Thin calls into the shared ZVHost: the constructor saves the current texts and sets null, which
 * Current reads as the language texts, and the destructor puts the saved pointer back. Nested
 * scopes therefore have to end in reverse order.
 */
#include "services/ZVRes.h"

#include "services/ZVHost.h"
#include "services/ZVLanguageCatalog.h"

namespace {
int Version(int part) {
    const ZVLanguageCatalog* texts = ZVHost::Get().LanguageTexts();
    // Without loaded language texts each version part reads as -1.
    return texts ? texts->Version(part) : -1;
}
}  // namespace

ZVRes::ZVRes() : previous_(ZVHost::Get().CurrentTexts()) {
    ZVHost::Get().SetCurrentTexts(nullptr);
}
ZVRes::~ZVRes() {
    ZVHost::Get().SetCurrentTexts(previous_);
}

const ZVLanguageCatalog* ZVRes::GetResHandle() {
    return ZVHost::Get().LanguageTexts();
}
const ZVLanguageCatalog* ZVRes::Current() {
    ZVHost& host = ZVHost::Get();
    return host.CurrentTexts() != nullptr ? host.CurrentTexts() : host.LanguageTexts();
}
void ZVRes::SetCurrent(const ZVLanguageCatalog* texts) {
    ZVHost::Get().SetCurrentTexts(texts);
}
int ZVRes::GetMajorVersion() {
    return Version(0);
}
int ZVRes::GetMinorVersion() {
    return Version(1);
}
int ZVRes::GetPointVersion() {
    return Version(2);
}
int ZVRes::GetBuildNumber() {
    return Version(3);
}
