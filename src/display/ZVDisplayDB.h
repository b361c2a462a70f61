#pragma once
// The one graphics database of the process: every view, entity and output of the program draws
// into this tree. Display code reaches it here instead of passing it around, as the free insert
// and attribute helpers act on whatever segment is open in it.
#include "platform/graphics/ZVGraphicsDB.h"

class ZVDisplayDB {
public:
    // Created on first use; lives until Reset or the end of the process.
    static ZVGraphicsDB& Get();
    // Throws the tree away and starts an empty one (tests, and a restart of the graphics system).
    // Guards and keys of the old tree must not outlive this call.
    static void Reset();
};
