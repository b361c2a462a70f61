/*
 * Runs the attribute page in a sheet of its own so that the user can choose colour, pen, style and
 * width. Run copies the caller's choice into the page's values, shows the sheet and copies the
 * values back after OK. In between, Sheet::done makes the page take over its controls before the
 * sheet closes.
 */
#include "dialog/dialogs/ZVLevelAttribSheet.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "dialog/framework/ZVStickySheet.h"
#include "modify/ZVLevelCommands.h"

#include <QTabWidget>

namespace {

QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// OK applies the page (which reads its controls) before the sheet closes.
class Sheet final : public ZVStickySheet {
public:
    Sheet() : ZVStickySheet(ZVLevelAttribSheet::kTitle, "GenericEdit", MainWindow()) {}
    void done(int result) override {
        // Only OK applies the page; a refusal returns early and the sheet stays open. Cancel goes
        // straight to the base.
        if (result == QDialog::Accepted && !ZVPropertyPage::ApplyPages(*Pages())) return;
        ZVStickySheet::done(result);
    }
};

}  // namespace

bool ZVLevelAttribSheet::Run(ZVPartDoc& doc, ZVLevelChanges::AttribChoice& choice) {
    Sheet sheet;
    auto* page = new ZVAttrPage(0, &doc, "");
    page->SetLevelShown(false);
    page->SetFillShown(false);
    // A reference into the page, so these assignments fill the page itself; they are made before
    // the sheet is shown.
    ZVAttrValues& v = page->Values();
    v.setColor = choice.setColor, v.color = choice.colour;
    v.setPen = choice.setPen, v.pen = choice.pen;
    v.setStyle = choice.setStyle, v.style = choice.style;
    v.setWidth = choice.setWidth, v.width = choice.width;
    sheet.AddPage(page, page->Caption());
    // Leaving here on Cancel keeps the caller's choice exactly as it was.
    if (sheet.exec() != QDialog::Accepted) return false;
    const ZVAttrValues& out = page->Values();
    choice.setColor = out.setColor, choice.colour = out.color;
    choice.setPen = out.setPen, choice.pen = out.pen;
    choice.setStyle = out.setStyle, choice.style = out.style;
    choice.setWidth = out.setWidth, choice.width = out.width;
    return true;
}

void ZVLevelAttribSheet::Register() {
    ZVLevelCommands::SetAttribRunner(&ZVLevelAttribSheet::Run);
}
