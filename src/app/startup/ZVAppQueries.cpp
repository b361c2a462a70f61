/*
 * Answers two yes-or-no questions about the running program from its open documents and settings,
 * changing nothing.
 */
#include "app/startup/ZVAppQueries.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/locations/ZVLocation.h"
#include "services/ZVWinApp.h"

#include <typeinfo>

bool ZVAppQueries::ArePartsOpen(const ZVDFDocTemplate* docs) {
    if (!docs && ZVMainFrameCore::Get()) docs = ZVMainFrameCore::Get()->DesignFiles();
    if (!docs) return false;
    // One open part in one file is enough; files without parts are passed over.
    for (const auto& file : docs->GetDesignFiles())
        if (!file->GetOpenParts().empty()) return true;
    return false;
}

bool ZVAppQueries::IsBadLocation(const ZVLocation* location) {
    if (!location) return true;
    // Mode 2 accepts plain locations too.
    return ZVWinApp::s_nDimAssociativity != 2 && typeid(*location) == typeid(ZVLocation);
}
