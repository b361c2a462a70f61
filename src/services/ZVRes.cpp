#include "services/ZVRes.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

namespace {
const ZVLanguageCatalog* g_current = nullptr;  // null: the language texts
int Version(int part) {
    return ZVWinApp::Catalog() ? ZVWinApp::Catalog()->Version(part) : -1;
}
}  // namespace

ZVRes::ZVRes() : previous_(g_current) {
    g_current = nullptr;
}
ZVRes::~ZVRes() {
    g_current = previous_;
}

const ZVLanguageCatalog* ZVRes::GetResHandle() {
    return ZVWinApp::Catalog();
}
const ZVLanguageCatalog* ZVRes::Current() {
    return g_current != nullptr ? g_current : ZVWinApp::Catalog();
}
void ZVRes::SetCurrent(const ZVLanguageCatalog* texts) {
    g_current = texts;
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
