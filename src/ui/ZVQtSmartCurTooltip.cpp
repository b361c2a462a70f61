#include "ui/ZVQtSmartCurTooltip.h"

#include "app/ZVPartViewCore.h"

#include <QCursor>
#include <QToolTip>
#include <QWidget>

QWidget* ZVQtSmartCurTooltip::ViewWidget(ZVPartView* view) {
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    return core ? dynamic_cast<QWidget*>(core->GetWindow()) : nullptr;
}

void ZVQtSmartCurTooltip::Show(ZVPartView* view, int x, int y, const std::string& text) {
    if (text.empty()) return Hide();
    QWidget* window = ViewWidget(view);
    // Qt places the tip a little below and right of the point, as a tip under the cursor goes.
    const QPoint at = window ? window->mapToGlobal(QPoint(x, y)) : QCursor::pos();
    QToolTip::showText(at, QString::fromStdString(text), window, QRect(), kHideAfterMs);
}

void ZVQtSmartCurTooltip::Hide() {
    QToolTip::hideText();
}
