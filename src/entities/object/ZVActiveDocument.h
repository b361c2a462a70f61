// The part the user is working in, for entity code that has no document of its own to ask (an
// entity not yet in a part, say). The program tells where it comes from when its main window
// starts; without that there is none.
#pragma once

class ZVDocumentContext;

namespace ZVActiveDocument {

using Source = ZVDocumentContext* (*)();
// Null: no active part from now on.
void SetSource(Source source);
// The active part, or null.
ZVDocumentContext* Get();

}  // namespace ZVActiveDocument
