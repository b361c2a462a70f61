/*
 * Swaps a dialog's placeholder widget for a live preview window, then sets up the view shown in
 * it. The widget half copies size rules, rectangle and name before the placeholder is deleted; the
 * display half runs after Create, because only then is there a view key to ask for.
 */
#include "dialog/controls/ZVDDXControl.h"

#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <QLayout>
#include <QWidget>

void DDX_Control(ZVDataExchange* pDX, QWidget* placeholder, ZVHoopsWnd& window) {
    if (!pDX || pDX->Failed() || window.IsWindow() || !placeholder) return;
    QWidget* parent = placeholder->parentWidget() ? placeholder->parentWidget() : pDX->Dialog();
    const QRect rect = placeholder->geometry();
    window.setSizePolicy(placeholder->sizePolicy());
    window.setMinimumSize(placeholder->minimumSize());
    window.setMaximumSize(placeholder->maximumSize());
    // In a layout the window takes the placeholder's place there, so the layout keeps placing it.
    if (parent && parent->layout()) delete parent->layout()->replaceWidget(placeholder, &window);
    const QString id = placeholder->objectName();
    delete placeholder;
    window.Create(parent, rect, id);

    const long view = window.GetViewKey();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Without a view segment the window stays in the dialog, just without the settings below.
    if (view == 0 || db.KindOf(view) != ZVGKeyKind::Segment) return;
    ZVOpenSegment open(view);
    // Starting from the view's own camera, where it has one, changes the projection and nothing
    // else.
    ZVGCamera camera;
    if (const ZVGAttributes* a = db.Attributes(view); a && a->camera) camera = *a->camera;
    camera.perspective = false;
    db.SetCamera(camera);
    db.SetWindowFrame("off");
    // Qt's channels run 0 to 255, the display's 0 to 1: 51 becomes 0.2.
    const QColor face = (parent ? parent : &window)->palette().color(QPalette::Button);
    db.SetColorByValue("windows", static_cast<float>(face.red() / 255.0),
                       static_cast<float>(face.green() / 255.0), static_cast<float>(face.blue() / 255.0));
}
