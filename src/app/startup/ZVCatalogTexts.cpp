/*
 * Builds, at the first call, the table of texts that take values; each text listed takes exactly
 * one.
 */
#include "app/startup/ZVCatalogTexts.h"

const std::map<unsigned, int>& ZVCatalogText::ValueCounts() {
    static const std::map<unsigned, int> counts = {
        {ModellerDebugFile, 1},
        {WormsEyeTitle, 1},
        {OpenDocumentFailed, 1},
        {CompanionModuleFailed, 1},
        {MacroModuleFailed, 1},
        {MacroEntryMissing, 1},
        {SettingsUnreadable, 1},
    };
    return counts;
}
