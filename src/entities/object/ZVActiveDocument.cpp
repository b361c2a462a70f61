/*
 * Finds the active document by calling the registered function on each request, so no result is
 * cached.
 */
#include "entities/object/ZVActiveDocument.h"

namespace {
ZVActiveDocument::Source g_source = nullptr;
}  // namespace

namespace ZVActiveDocument {

void SetSource(Source source) {
    g_source = source;
}

ZVDocumentContext* Get() {
    return g_source != nullptr ? g_source() : nullptr;
}

}  // namespace ZVActiveDocument
