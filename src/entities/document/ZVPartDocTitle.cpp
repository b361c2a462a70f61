// The title of a part's windows.
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVLayout.h"

void ZVPartDoc::SetModifiedFlag(bool modified) {
    if (modified) ++changes_;
    if (modified_ == modified) return;
    modified_ = modified;
    SetTitle(fileTitle_);
}

void ZVPartDoc::SetTitle(const std::string& fileTitle) {
    fileTitle_ = fileTitle;
    std::string title = fileTitle + " [" + partName_ + "]";
    if (const ZVLayout* layout = GetActiveLayout()) title += " <" + layout->GetName() + ">";
    if (inContextEdit_) {
        // Each reference of the chain goes by the name of the part it shows, not its own.
        title += " {";
        bool first = true;
        for (const g_ptr<ZVPartRef>& ref : inContextRefs_) {
            if (!first) title += ':';
            first = false;
            const ZVPartRef* r = ref.get();
            if (r && r->GetPartRefDoc()) title += r->GetPartRefDoc()->GetPartName();
        }
        title += "}";
    }
    if (modified_) title += " *";
    title_ = std::move(title);
    // The part's windows show it; until a design file titled the part they keep the part's name.
    if (!fileTitle_.empty()) SetWindowTitle(title_);
}
