#pragma once
// Puts a font list of the test's own into the font manager (stroke fonts first, then TrueType
// fonts, with their character sets) and gives the one it found back when it goes.
#include "display/ZVFontManager.h"

#include <string>
#include <utility>
#include <vector>

class ZVTestFontList {
public:
    ZVTestFontList(std::vector<std::string> fonts, std::vector<unsigned char> charSets, int strokeFonts)
        : fonts_(std::exchange(ZVFontManager::m_FontList, std::move(fonts))),
          charSets_(std::exchange(ZVFontManager::m_CharSetList, std::move(charSets))),
          strokes_(std::exchange(ZVFontManager::m_nStrokeFont, strokeFonts)) {}
    ~ZVTestFontList() {
        ZVFontManager::m_FontList = std::move(fonts_);
        ZVFontManager::m_CharSetList = std::move(charSets_);
        ZVFontManager::m_nStrokeFont = strokes_;
    }
    ZVTestFontList(const ZVTestFontList&) = delete;
    ZVTestFontList& operator=(const ZVTestFontList&) = delete;

private:
    std::vector<std::string> fonts_;
    std::vector<unsigned char> charSets_;
    int strokes_;
};
