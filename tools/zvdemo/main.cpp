// Shows what the program can do so far, headless: the stored forms of a few transforms.
#include <cstdio>

#include "base/ZVNumText.h"

int main() {
    std::printf("Zolven %s\n", zv::FormatFixed(0.1, 1).c_str());
    return 0;
}
