/*
 * Shows a message box request as a modal window and returns its answer, or leaves it to the
 * headless base class when no QApplication exists.
 */
#include "ui/ZVQtMessageBoxes.h"

#include "dialog/framework/ZVMessageBox.h"
#include "ui/ZVModalScope.h"

#include <QApplication>

#include <utility>

int ZVQtMessageBoxes::Show(const ZVMessageBoxRequest& request) {
    // The member is emptied before the action runs, so a box shown by the action itself does not
    // start it again.
    if (beforeFirst_) std::exchange(beforeFirst_, nullptr)();
    // Without an application object (a tool, a test) the box answers as a headless one does.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return ZVHeadlessMessageBoxes::Show(request);

    ZVMessageBox box(request.text, request.type, QApplication::activeWindow());
    box.SetCaption(request.caption);
    if (!request.buttons.empty()) {
        box.RemoveAllButtons();
        const int defaultId = ZVMessageBoxes::DefaultAnswer(request);
        for (const ZVMessageBoxButton& b : request.buttons)
            box.AddButton(b.id, b.id == defaultId, b.id == ZVID::Cancel, b.captionId);
    }
    ZVModalScope modal;
    return box.DoModal();
}
