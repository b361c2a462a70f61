// ZVBase: the parts that ask the document and the level.
#include "entities/object/ZVBase.h"

#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

void ZVBase::OnDestroy() {
    // The whole display goes with a document that is being destroyed.
    if (document_ && document_->IsDestroying()) return;
    RemoveFromHDB(false);
    RemoveFromHDB(true);
}

void ZVBase::AppendLevelVerifyLine(std::string& text) const {
    const ZVLevel* level = GetLevel();
    if (!level) return;
    const std::string number = level->GetLevelNumberString();
    const std::string suffix = number.empty() ? std::string() : " (" + number + ")";
    text += ZVWinApp::FormatString(527, {level->GetDescriptor(), suffix});
    text += "\r\n";
}
