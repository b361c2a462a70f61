#pragma once
// Where the solid modeller's own messages go: the application's session sends them to its private
// debug file for the length of the run. One destination at a time.
#include <cstdio>

class ZVModellerMessages {
public:
    // Messages from now on are written to `file`, one per line; the file is not owned and must stay
    // open until StopSending. A second call replaces the first destination.
    static void SendTo(std::FILE* file);
    static void StopSending();
};
