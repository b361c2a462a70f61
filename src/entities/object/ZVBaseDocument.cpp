// ZVBase: the parts that ask the document and the level.
#include "entities/object/ZVBase.h"

#include "entities/object/ZVDocumentContext.h"
#include "services/ZVWinApp.h"

void ZVBase::OnDestroy() {
    // The whole display goes with a document that is being destroyed.
    if (document_ && document_->IsDestroying()) return;
    RemoveFromHDB(false);
    RemoveFromHDB(true);
}

void ZVBase::AppendLevelVerifyLine(std::string& text) const {
    std::string name, number;
    if (!GetLevelLabel(name, number)) return;
    const std::string suffix = number.empty() ? std::string() : " (" + number + ")";
    text += ZVWinApp::FormatString(527, {name, suffix});
    text += "\r\n";
}
