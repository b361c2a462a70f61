#include "ui/ZVQtSmartCurTooltip.h"

#include "app/views/ZVPartViewCore.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

QWidget* ZVQtSmartCurTooltip::ViewWidget(ZVPartView* view) {
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    return core ? dynamic_cast<QWidget*>(core->GetWindow()) : nullptr;
}

void ZVQtSmartCurTooltip::Show(ZVPartView* view, int x, int y, const std::string& text) {
    if (text.empty()) return Hide();
    QWidget* window = ViewWidget(view);
    // Keys typed now belong to the snap (the toggle key): a field of the main window that holds the
    // focus gives it back to the window.
    if (window) {
        QWidget* top = window->window();
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != window && top != focus && top->isAncestorOf(focus)) top->setFocus();
    }
    // Qt places the tip a little below and right of the point, as a tip under the cursor goes.
    const QPoint at = window ? window->mapToGlobal(QPoint(x, y)) : QCursor::pos();
    QToolTip::showText(at, QString::fromStdString(text), window, QRect(), kHideAfterMs);
}

void ZVQtSmartCurTooltip::Hide() {
    QToolTip::hideText();
}

namespace {

// Qt's own tooltip look, taken once before the first change.
struct QtLook {
    QFont font;
    QPalette palette;
};
const QtLook& OriginalLook() {
    static const QtLook look{QToolTip::font(), QToolTip::palette()};
    return look;
}

unsigned long ToColorRef(const QColor& c) {
    return static_cast<unsigned long>(c.red()) | (static_cast<unsigned long>(c.green()) << 8) |
           (static_cast<unsigned long>(c.blue()) << 16);
}
QColor FromColorRef(unsigned long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

void ZVQtSmartCurTooltip::DefaultLook(ZVTooltipFont& font, unsigned long& background,
                                      unsigned long& text) const {
    const QtLook& look = OriginalLook();
    font = ZVTooltipFont{};
    background = ToColorRef(look.palette.color(QPalette::ToolTipBase));
    text = ToColorRef(look.palette.color(QPalette::ToolTipText));
}

void ZVQtSmartCurTooltip::SetLook(const ZVTooltipFont& font, unsigned long background, unsigned long text) {
    const QtLook& look = OriginalLook();
    QFont f = look.font;
    if (!font.face.empty()) f.setFamily(QString::fromStdString(font.face));
    // Heights are in pixels as the settings keep them; negative ones (character heights) alike.
    if (font.height != 0) f.setPixelSize(font.height < 0 ? -font.height : font.height);
    // Weights run 1-1000 as Qt's own weights do.
    if (font.weight > 0)
        f.setWeight(
            static_cast<QFont::Weight>(font.weight < 1 ? 1 : (font.weight > 1000 ? 1000 : font.weight)));
    f.setItalic(font.italic);
    QToolTip::setFont(f);
    QPalette p = look.palette;
    p.setColor(QPalette::ToolTipBase, FromColorRef(background));
    p.setColor(QPalette::ToolTipText, FromColorRef(text));
    QToolTip::setPalette(p);
}
