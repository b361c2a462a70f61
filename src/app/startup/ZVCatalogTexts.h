#pragma once
// Numbers of the language texts that the application layer uses, and which texts take values.
// The catalog is checked against ValueCounts() when it is loaded, so a translated text that lost or
// gained a placeholder is refused instead of showing the wrong value.
#include <map>

namespace ZVCatalogText {
constexpr unsigned OleStartFailed = 100;
constexpr unsigned MacroFileFilter = 132;
constexpr unsigned RecordMacroTitle = 285;
constexpr unsigned RecordingStarted = 292, RecordingStopped = 293, RecordingPaused = 294,
                   RecordingResumed = 295;
constexpr unsigned FirstStandardViewName = 348;  // 348-355: Top, Front, Back, Bottom, Right, Left, ...
constexpr unsigned WormsEyeTitle = 850;          // %1 the zoom factor
constexpr unsigned ModellerDebugFile = 3576;     // %1 the path
constexpr unsigned ModellerAborted = 3920;
constexpr unsigned MacroModuleFailed = 10471;      // %1 the path
constexpr unsigned MacroEntryMissing = 10472;      // %1 the path
constexpr unsigned OpenDocumentFailed = 10531;     // %1 the path
constexpr unsigned CompanionModuleFailed = 10890;  // %1 the path
constexpr unsigned SettingsUnreadable = 29990;     // %1 what went wrong (a number of our own)
constexpr unsigned RecordingIndicator = 59141, RecordingPausedIndicator = 59145;

// Text number -> how many values (%1..%n) it takes.
const std::map<unsigned, int>& ValueCounts();
}  // namespace ZVCatalogText
