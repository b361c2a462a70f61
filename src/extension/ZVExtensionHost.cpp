/*
 * Holds the one host pointer of the program, not owned and null until Set is called.
 */
#include "extension/ZVExtensionHost.h"

namespace {
ZVExtensionHost* g_host = nullptr;
}

ZVExtensionHost* ZVExtensionHost::Get() { return g_host; }
void ZVExtensionHost::Set(ZVExtensionHost* host) { g_host = host; }
